#pragma once

// The frames of the WebSocket chat, both ends. Every member is text; a reader takes what it finds.

#include "protocol/json_record.h"

namespace kestrun::chat {

/// Client to server: "subscribe" or "unsubscribe".
template <class Text = std::string>
struct WebSocketSubscriptionEnvelope {
    Text type{};
    Text channel{};

    JSON_FIELDS(WebSocketSubscriptionEnvelope, type, channel)
};

/// Client to server: "prove", with a ticket from the HTTP API that proves the player id that the client
/// sends as its chat's sender. Never passed on.
template <class Text = std::string>
struct WebSocketProofEnvelope {
    Text type{};
    Text ticket{};

    JSON_FIELDS(WebSocketProofEnvelope, type, ticket)
};

/// A chat line or an announcement, both ways. Old clients wrote the same datum under a long, a snake-case
/// or a short name, so a reader takes the first that is not blank.
template <class Text = std::string>
struct WebSocketChatEnvelope {
    Text type{};
    Text channel{};
    Text chat_channel{};
    Text c{};
    Text messageId{};
    Text id{};
    Text message{};
    Text m{};
    Text playerUid{};
    Text player_uid{};
    Text u{};
    Text playerName{};
    Text player_name{};
    Text n{};
    Text avatarId{};
    Text avatar_id{};
    Text a{};
    Text createdAt{};
    Text created_at{};
    Text t{};
    Text templateKey{};
    Text tk{};
    Text winnerName{};
    Text w{};
    Text loserName{};
    Text l{};

    JSON_FIELDS(WebSocketChatEnvelope, type, channel, chat_channel, c, messageId, id, message, m, playerUid,
                player_uid, u, playerName, player_name, n, avatarId, avatar_id, a, createdAt, created_at, t,
                templateKey, tk, winnerName, w, loserName, l)
};

/// Server to client: "error" with its text, or an acknowledgement that clients may ignore.
template <class Text = std::string>
struct WebSocketServerNotice {
    Text type{};
    Text channel{};
    Text message{};

    JSON_FIELDS(WebSocketServerNotice, type, channel, message)
};

}  // namespace kestrun::chat
