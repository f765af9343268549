#pragma once

// What the room service and its clients say to each other. The order of the fields, and of the variants at
// the end, is the format: only ever append to a variant.

#include "protocol/realtime/wire.h"

namespace kestrun::rooms {

// With these, every message fits into one datagram.
inline constexpr std::size_t MaxPropertiesBytes = 800;
inline constexpr std::size_t MaxNameBytes = 192;
inline constexpr int MaxPlayersPerRoom = 8;

/// Milliseconds, wrapping round.
using Clock = std::uint32_t;

/// Only clients that agree in all three ever meet.
struct Audience {
    std::string appId;
    std::string region;
    std::string version;

    auto operator<=>(const Audience&) const = default;  // NOLINT(modernize-use-nullptr): a false alarm
};
BOOST_DESCRIBE_STRUCT(Audience, (), (appId, region, version))

struct RoomOptions {
    std::uint8_t maxPlayers = MaxPlayersPerRoom;
    /// To random joins.
    bool isVisible = true;
    bool isOpen = true;
    Properties properties{};
};
BOOST_DESCRIBE_STRUCT(RoomOptions, (), (maxPlayers, isVisible, isOpen, properties))

struct Player {
    /// Counts from 1 in each room. The lowest one present is the master client.
    std::int32_t actor = 0;
    std::string nickName;
    Properties properties;
};
BOOST_DESCRIBE_STRUCT(Player, (), (actor, nickName, properties))

enum class Entry : std::uint8_t { JoinRandomOrCreate, Create, Join };

enum class Failure : std::uint8_t { BadOptions = 1, NameTaken, NoSuchRoom, RoomClosed, RoomFull };

// From a client

struct Hello {
    Audience audience;
    Clock clientTime = 0;
};
BOOST_DESCRIBE_STRUCT(Hello, (), (audience, clientTime))

struct AskTime {
    Clock clientTime = 0;
};
BOOST_DESCRIBE_STRUCT(AskTime, (), (clientTime))

struct Enter {
    Entry how = Entry::Join;
    std::string nickName{};
    std::string roomName{};
    /// For a room that is created. A random join also wants a room of this size.
    RoomOptions options{};
    /// What a random join wants among the room's properties.
    Properties filter{};
};
BOOST_DESCRIBE_STRUCT(Enter, (), (how, nickName, roomName, options, filter))

struct Leave {};
BOOST_DESCRIBE_STRUCT(Leave, (), ())

struct SetAccess {
    bool isOpen = false;
    bool isVisible = false;
};
BOOST_DESCRIBE_STRUCT(SetAccess, (), (isOpen, isVisible))

// Either way: the server passes on what it accepts

/// Stored, and told to the whole room, only while the room holds `expected`.
struct RoomProperties {
    Properties changes;
    Properties expected{};
};
BOOST_DESCRIBE_STRUCT(RoomProperties, (), (changes, expected))

/// Told to the whole room.
struct PlayerProperties {
    Properties changes;
    /// The server puts the sender here, whatever it was sent.
    std::int32_t actor = 0;
};
BOOST_DESCRIBE_STRUCT(PlayerProperties, (), (changes, actor))

/// Told to the others.
struct Event {
    std::uint8_t code = 0;
    bool isReliable = false;
    std::vector<Value> content;
    /// The server puts the sender here, whatever it was sent.
    std::int32_t actor = 0;
};
BOOST_DESCRIBE_STRUCT(Event, (), (code, isReliable, content, actor))

/// From the master client, to the others.
struct LoadScene {
    std::string name;
};
BOOST_DESCRIBE_STRUCT(LoadScene, (), (name))

/// Proves the player id that the client publishes as "uid", with a ticket from the HTTP API; until then
/// its id counts in no battle of a player who has a key. Never passed on.
struct Prove {
    std::string ticket;
};
BOOST_DESCRIBE_STRUCT(Prove, (), (ticket))

// From the server

/// The answer to `Hello` and to `AskTime`.
struct Time {
    Clock clientTime = 0;
    Clock serverTime = 0;
};
BOOST_DESCRIBE_STRUCT(Time, (), (clientTime, serverTime))

/// A newcomer gets one for each player, itself included, before `Entered`.
struct PlayerEntered {
    Player player;
};
BOOST_DESCRIBE_STRUCT(PlayerEntered, (), (player))

struct Entered {
    std::string roomName;
    bool wasCreated = false;
    std::uint8_t maxPlayers = 0;
    std::int32_t actor = 0;
    Properties properties;
};
BOOST_DESCRIBE_STRUCT(Entered, (), (roomName, wasCreated, maxPlayers, actor, properties))

struct EntryFailed {
    Entry how = Entry::Join;
    Failure failure = Failure::NoSuchRoom;
};
BOOST_DESCRIBE_STRUCT(EntryFailed, (), (how, failure))

/// The one who left gets it too, as its last word from the room.
struct PlayerLeft {
    std::int32_t actor = 0;
};
BOOST_DESCRIBE_STRUCT(PlayerLeft, (), (actor))

using ClientMessage = std::variant<Hello, AskTime, Enter, Leave, SetAccess, RoomProperties, PlayerProperties,
                                   Event, LoadScene, Prove>;
using ServerMessage = std::variant<Time, PlayerEntered, Entered, EntryFailed, PlayerLeft, RoomProperties,
                                   PlayerProperties, Event, LoadScene>;

inline bool Fits(const Properties& properties) {
    return wire::Encode(properties).size() <= MaxPropertiesBytes;
}

}  // namespace kestrun::rooms
