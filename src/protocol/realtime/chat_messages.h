#pragma once

// What the chat service and its clients say to each other. The order of the fields, and of the variants at
// the end, is the format: only ever append to a variant.

#include "protocol/realtime/host.h"
#include "protocol/realtime/room_messages.h"

namespace kestrun::chat {

using rooms::Audience;

// With these, every message fits into one datagram.
inline constexpr std::size_t MaxUserIdBytes = 64;
inline constexpr std::size_t MaxChannelNameBytes = 64;
inline constexpr std::size_t MaxChannelsPerConnection = 16;
/// Of a message as `wire` encodes it.
inline constexpr std::size_t MaxContentBytes = 960;
/// What the server takes from one connection.
inline constexpr float MaxPublishesPerSecond = 4;
inline constexpr float MaxPublishBurst = 20;
/// What a client sends at most: within the server's limits even when all it sent over 5 s, the most that a
/// stalled connection survives, arrives at once.
inline constexpr float ClientPublishesPerSecond = 2;
inline constexpr float ClientPublishBurst = 6;
static_assert(ClientPublishBurst + ClientPublishesPerSecond * 5 <= MaxPublishBurst);

/// Text keys with text values, in the order they were put in.
using Map = std::vector<std::pair<std::string, std::string>>;
/// The key of a map's sender, which the game shows in place of the one that the service names.
inline constexpr std::string_view SenderKey = "u";

/// The text form of a value that is not a map.
struct Text {
    std::string text;
    bool operator==(const Text&) const = default;
};
BOOST_DESCRIBE_STRUCT(Text, (), (text))

/// For a notice that may come without a message.
struct Nothing {
    bool operator==(const Nothing&) const = default;
};
BOOST_DESCRIBE_STRUCT(Nothing, (), ())

using Content = std::variant<Nothing, Map, Text>;

// From a client

/// The first message, and the only one until it has been answered.
struct Hello {
    Audience audience;
    std::string userId;
};
BOOST_DESCRIBE_STRUCT(Hello, (), (audience, userId))

struct SetStatus {
    std::int32_t status = 0;
};
BOOST_DESCRIBE_STRUCT(SetStatus, (), (status))

/// Past messages are not kept, so `historyCount` is answered with none.
struct Subscribe {
    std::vector<std::string> channels;
    std::int32_t historyCount = 0;
};
BOOST_DESCRIBE_STRUCT(Subscribe, (), (channels, historyCount))

struct Unsubscribe {
    std::vector<std::string> channels;
};
BOOST_DESCRIBE_STRUCT(Unsubscribe, (), (channels))

/// Only to a channel that the sender is subscribed to.
struct Publish {
    std::string channel;
    Content content;
};
BOOST_DESCRIBE_STRUCT(Publish, (), (channel, content))

/// Proves the sender's `userId` with a ticket from the HTTP API, as `rooms::Prove` does; until then a
/// publish under an id that has a key is not passed on. Never passed on itself.
struct Prove {
    std::string ticket;
};
BOOST_DESCRIBE_STRUCT(Prove, (), (ticket))

// From the server

/// The answer to `Hello`.
struct Welcome {
    std::string userId;
};
BOOST_DESCRIBE_STRUCT(Welcome, (), (userId))

/// `results[i]` answers `channels[i]`: false for a name that the service refuses.
struct Subscribed {
    std::vector<std::string> channels;
    std::vector<bool> results;
};
BOOST_DESCRIBE_STRUCT(Subscribed, (), (channels, results))

struct Unsubscribed {
    std::vector<std::string> channels;
};
BOOST_DESCRIBE_STRUCT(Unsubscribed, (), (channels))

/// To every subscriber, the sender included. The server names each sender, whatever it was sent.
struct ChannelMessages {
    std::string channel;
    std::vector<std::string> senders;
    std::vector<Content> messages;
};
BOOST_DESCRIBE_STRUCT(ChannelMessages, (), (channel, senders, messages))

struct PrivateMessage {
    std::string sender;
    Content message;
    std::string channel;
};
BOOST_DESCRIBE_STRUCT(PrivateMessage, (), (sender, message, channel))

struct StatusUpdate {
    std::string user;
    std::int32_t status = 0;
    bool gotMessage = false;
    Content message;
};
BOOST_DESCRIBE_STRUCT(StatusUpdate, (), (user, status, gotMessage, message))

struct UserSubscribed {
    std::string channel;
    std::string user;
};
BOOST_DESCRIBE_STRUCT(UserSubscribed, (), (channel, user))

struct UserUnsubscribed {
    std::string channel;
    std::string user;
};
BOOST_DESCRIBE_STRUCT(UserUnsubscribed, (), (channel, user))

using ClientMessage = std::variant<Hello, SetStatus, Subscribe, Unsubscribe, Publish, Prove>;
using ServerMessage = std::variant<Welcome, Subscribed, Unsubscribed, ChannelMessages, PrivateMessage,
                                   StatusUpdate, UserSubscribed, UserUnsubscribed>;

inline bool IsGoodName(std::string_view name, std::size_t maxBytes) {
    return !name.empty() && name.size() <= maxBytes;
}

inline bool Fits(const Content& content) {
    return wire::Encode(content).size() <= MaxContentBytes;
}

// The largest of each kind, as the bounds allow, fits.
static_assert(1 + 2 + MaxChannelNameBytes + 2 + 2 + MaxUserIdBytes + 2 + MaxContentBytes <= MaxMessageBytes);
static_assert(1 + 2 + MaxChannelsPerConnection * (2 + MaxChannelNameBytes) + 2 + MaxChannelsPerConnection <=
              MaxMessageBytes);

}  // namespace kestrun::chat
