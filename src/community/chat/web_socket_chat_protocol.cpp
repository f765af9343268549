/*
 * Translates between the game's chat messages and the JSON text frames of the WebSocket server,
 * keeping no state. On the way out, the short keys of a message's map are spread over the
 * envelope's named fields; on the way in, the alternative spellings of each field are folded back
 * into those short keys. The caller supplies the time, which fills in where a chat message has
 * none.
 */
#include "community/chat/web_socket_chat_protocol.h"

#include <QDateTime>

#include "engine/text.h"

namespace kestrun {
namespace {

/// The first of `texts` that is not blank, else the last, which is the fallback.
QString FirstNotBlank(std::initializer_list<QString> texts) {
    for (const QString& text : texts) {
        if (!IsBlank(text)) return text;
    }
    // The list must not be empty, or this index would wrap round. The last text is returned even
    // if blank, which is how a closing `{}` gives an empty string.
    return std::data(texts)[texts.size() - 1];
}

/// A map's value, or `fallback` when it is absent or blank.
QString ValueOr(const ChatPayloadMap& map, const QString& key, const QString& fallback = {}) {
    return OrIfBlank(map.Text(key), fallback);
}

// Types that call for no action, in any letter case. A type that is neither here nor "error" or
// "battle_win" is read as chat.
bool IsIgnoredType(const QString& type) {
    for (const char* ignored : {"presence", "connected", "subscribed", "unsubscribed", "pong"}) {
        if (type.compare(ignored, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

}  // namespace

QString WebSocketChatNow() {
    // The clock gives three fractional digits and the literal zeros make up seven: 42 ms past
    // 12:30:05 ends in "12:30:05.0420000Z".
    return QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd'T'HH:mm:ss.zzz'0000Z'");
}

std::optional<WebSocketChatEnvelope> TryBuildEnvelope(const QString& channel, const ChatMessage& message,
                                                      const QString& now) {
    WebSocketChatEnvelope envelope{.channel = channel.trimmed()};
    const ChatPayloadMap* map = message.Map();
    if (map && map->Text("type") == "battle_win") {
        // An announcement goes out even without a text.
        envelope.type = "battle_win";
        envelope.id = ValueOr(*map, "id");
        envelope.templateKey = ValueOr(*map, "tk");
        envelope.winnerName = ValueOr(*map, "w");
        envelope.loserName = ValueOr(*map, "l");
        envelope.message = ValueOr(*map, "m");
        envelope.createdAt = now;
        return envelope;
    }
    envelope.type = "chat";
    // A map with only "m" set to "hi", sent to "global", goes out as from "Player" with
    // "avatar_01", stamped `now`, with "global" as its `chat_channel`.
    if (map) {
        envelope.messageId = ValueOr(*map, "id");
        envelope.message = ValueOr(*map, "m");
        envelope.playerName = ValueOr(*map, "n", "Player");
        envelope.avatarId = ValueOr(*map, "a", "avatar_01");
        envelope.playerUid = ValueOr(*map, "u");
        envelope.createdAt = ValueOr(*map, "t", now);
        envelope.chat_channel = ValueOr(*map, "c", envelope.channel);
    } else {
        envelope.message = message.Text();
        envelope.createdAt = now;
    }
    // Stops a text of spaces as well as an empty one; `PublishInternal` then returns false.
    if (IsBlank(envelope.message)) return std::nullopt;
    return envelope;
}

QString WriteSubscriptionEnvelope(const QString& type, const QString& channel) {
    return QString::fromStdString(
        WriteJson(chat::WebSocketSubscriptionEnvelope<QString>{type, channel.trimmed()}));
}

WebSocketChatIncoming ReadSocketMessage(const QString& text, const QString& now) {
    if (IsBlank(text)) return {};
    const auto parsed = ReadJson<WebSocketChatEnvelope>(text.toStdString());
    if (!parsed.error.empty()) return WebSocketChatParseFailure{QString::fromStdString(parsed.error)};
    if (!parsed.record) return {};
    const WebSocketChatEnvelope& in = *parsed.record;

    if (in.type.compare("error", Qt::CaseInsensitive) == 0) {
        // An error without a text still yields one, so listeners have something to show.
        return WebSocketChatServerError{FirstNotBlank({in.message, in.m, "websocket_error"})};
    }
    if (IsIgnoredType(in.type)) return {};

    WebSocketChatDelivery delivery;
    // A frame that names no channel in any spelling counts as one for "global".
    delivery.channel = FirstNotBlank({in.channel, in.chat_channel, in.c, "global"}).trimmed();
    if (in.type.compare("battle_win", Qt::CaseInsensitive) == 0) {
        delivery.payload = {
            {"type", "battle_win"},
            {"id", FirstNotBlank({in.id, in.messageId, {}})},
            {"tk", FirstNotBlank({in.templateKey, in.tk, {}})},
            {"w", FirstNotBlank({in.winnerName, in.w, {}})},
            {"l", FirstNotBlank({in.loserName, in.l, {}})},
            {"m", FirstNotBlank({in.message, in.m, {}})},
        };
    } else {
        const QString line = FirstNotBlank({in.message, in.m, {}});
        // Chat needs a text, whereas the announcement above is delivered without one.
        if (IsBlank(line)) return {};
        delivery.payload = {
            {"id", FirstNotBlank({in.messageId, in.id, {}})},
            {"m", line},
            {"n", FirstNotBlank({in.playerName, in.player_name, in.n, "Player"})},
            {"a", FirstNotBlank({in.avatarId, in.avatar_id, in.a, "avatar_01"})},
            {"u", FirstNotBlank({in.playerUid, in.player_uid, in.u, "websocket"})},
            {"t", FirstNotBlank({in.createdAt, in.created_at, in.t, now})},
            {"c", FirstNotBlank({in.chat_channel, in.c, delivery.channel})},
        };
    }
    // The winner's name stands in when there is no player id: an announcement with only
    // `winnerName` "Player7" has "Player7" as its sender.
    delivery.sender = FirstNotBlank({in.playerUid, in.player_uid, in.u, in.winnerName, in.w, "websocket"});
    return delivery;
}

}  // namespace kestrun
