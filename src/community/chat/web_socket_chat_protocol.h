#pragma once

#include <variant>

#include "community/chat/chat_message.h"
#include "engine/json.h"
#include "protocol/chat/web_socket_chat_envelope.h"

namespace kestrun {

using WebSocketChatEnvelope = chat::WebSocketChatEnvelope<QString>;

/// The current UTC time as envelopes carry it: ISO 8601, seven fractional digits, "Z".
QString WebSocketChatNow();

/// The frame for a published message, or nothing when it would carry no text. `now` stamps what the
/// message does not.
std::optional<WebSocketChatEnvelope> TryBuildEnvelope(const QString& channel, const ChatMessage& message,
                                                      const QString& now);

/// "subscribe" or "unsubscribe" for one channel.
QString WriteSubscriptionEnvelope(const QString& type, const QString& channel);

/// What one received text frame comes to.
struct WebSocketChatDelivery {
    QString channel;
    QString sender;
    ChatPayloadMap payload;
};
struct WebSocketChatServerError {
    QString text;
};
struct WebSocketChatParseFailure {
    QString message;
};
/// Nothing (`monostate`) for a blank text, an acknowledgement or a chat frame without text.
using WebSocketChatIncoming =
    std::variant<std::monostate, WebSocketChatDelivery, WebSocketChatServerError, WebSocketChatParseFailure>;

WebSocketChatIncoming ReadSocketMessage(const QString& text, const QString& now);

}  // namespace kestrun
