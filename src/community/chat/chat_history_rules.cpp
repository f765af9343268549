/*
 * Converts chat messages between the server's stored form and the chat's own, builds the address
 * of a history load, and limits how often each language may be loaded. A loaded history goes
 * through ToMessageData row by row, is then sorted, and last has its channels normalized. The only
 * state is the cooldown table, keyed by lower-case language; the conversions are static and need
 * no order of calls.
 */
#include "community/chat/chat_history_rules.h"

#include <algorithm>

#include "community/chat/chat_languages.h"
#include "community/chat/chat_message_cache.h"
#include "community/chat/chat_time.h"
#include "core/player/match_player_data.h"
#include "core/text/chat_bad_words_filter.h"
#include "core/text/kestrun_localized_text.h"
#include "engine/net/http_client.h"
#include "engine/text.h"

namespace kestrun {
namespace {

// Only the end of the trimmed address is compared, without regard to case, so an address with a
// query after the old file name is kept.
QString ReplaceOldEndpoint(const QString& address, const QString& oldFile, const QString& current) {
    if (IsBlank(address)) return current;
    const QString trimmed = address.trimmed();
    return trimmed.endsWith(oldFile, Qt::CaseInsensitive) ? current : trimmed;
}

}  // namespace

QString ChatHistoryRules::NormalizeSerializedServerUrls(const QString& chatHistoryUrl,
                                                        const QString& current) {
    // Two passes are needed because an address ending in "chat_messages_v2.php" does not end in
    // "chat_messages.php". What the first pass replaced goes through the second as well, which
    // gives `current` again or its trimmed form.
    return ReplaceOldEndpoint(ReplaceOldEndpoint(chatHistoryUrl, "chat_messages.php", current),
                              "chat_messages_v2.php", current);
}

QString ChatHistoryRules::HistoryAddress(const QString& chatHistoryUrl, int serverHistoryLimit,
                                         const QString& key) {
    // The limit is held to 1 through 100, so 0 asks for 1 and 500 for 100. The "?" is added here,
    // so `chatHistoryUrl` must not carry a query of its own.
    return chatHistoryUrl + "?limit=" + QString::number(std::clamp(serverHistoryLimit, 1, MaxHistoryLimit)) +
           "&channel=" + EscapeUrl(key);
}

std::optional<LobbyChatMessageData> ChatHistoryRules::ToMessageData(const ChatServerMessage& stored) {
    const QString message = PlainText(stored.message);
    // Judged after PlainText, so a message that this leaves blank is dropped too.
    if (IsBlank(message)) return std::nullopt;
    return LobbyChatMessageData{
        .MessageId = stored.message_id,
        .SenderUid = OrIfBlank(stored.player_uid, "unknown"),
        .SenderName = IsBlank(stored.player_name) ? KestrunLocalizedText::Get("player.default", "Player")
                                                  : MatchPlayerData::FilterPlayerName(stored.player_name),
        .AvatarId = OrIfBlank(stored.avatar_id, MatchPlayerData::DefaultAvatarId),
        .Message = ChatBadWordsFilter::Mask(message),
        .Channel = OrIfBlank(stored.chat_channel, OrIfBlank(stored.channel, ChatLanguages::GlobalKey)),
        .SentAt = ChatTime::ParseServerTime(stored),
        .DisplayTimeText = {},
    };
}

std::vector<LobbyChatMessageData> ChatHistoryRules::ProcessServerHistoryMessages(
    const std::vector<ChatServerMessage>& stored) {
    std::vector<LobbyChatMessageData> messages;
    for (const ChatServerMessage& each : stored) {
        if (auto message = ToMessageData(each)) messages.push_back(std::move(*message));
    }
    std::ranges::sort(messages, ChatMessageCache::CompareChatMessages);
    for (auto& message : messages) message.Channel = ChatLanguages::NormalizeMessageChannel(message.Channel);
    return messages;
}

ChatSubmitRequest ChatHistoryRules::SubmitRequestOf(const LobbyChatMessageData& message) {
    return {
        .message_id = message.MessageId,
        .player_uid = message.SenderUid,
        .player_name = message.SenderName,
        .avatar_id = message.AvatarId,
        .chat_channel = ChatLanguages::NormalizeMessageChannel(message.Channel),
        .message = message.Message,
    };
}

// A `band` of 0 or more decides alone, so band 0 with can_chat 0 gives false. Below 0 it counts as
// not given: can_chat 0 then means banned, and any other value gives no answer rather than "not
// banned".
std::optional<bool> ChatHistoryRules::BanFromSubmitResponse(const ChatSubmitResponse& reply) {
    if (reply.band >= 0) return reply.band != 0;
    if (reply.can_chat == 0) return true;
    return std::nullopt;
}

// A cooldown of 5 started at 100 refuses loads before 105 and allows one at 105. A refused call
// does not extend the wait, and a cooldown under one second counts as one. `now` must come from
// the same clock in each call.
bool ChatHistoryRules::TryStartCooldown(const QString& key, double now, float cooldownSeconds) {
    const QString language = key.toLower();
    const auto found = nextAllowedServerHistoryLoadTimeByLanguage.constFind(language);
    if (found != nextAllowedServerHistoryLoadTimeByLanguage.constEnd() && now < *found) return false;
    nextAllowedServerHistoryLoadTimeByLanguage[language] = now + std::max(cooldownSeconds, 1.0f);
    return true;
}

void ChatHistoryRules::ClearCooldown(const QString& key) {
    nextAllowedServerHistoryLoadTimeByLanguage.remove(key.toLower());
}

}  // namespace kestrun
