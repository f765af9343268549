#include "server/rooms/room_service.h"

#include <algorithm>
#include <cstring>

#include "protocol/realtime/room_properties.h"

namespace kestrun {
namespace {

using rooms::FriendMatchType;
using rooms::MatchTypeProperty;
using rooms::StartTimeProperty;
using rooms::UidProperty;
using rooms::WinnerProperty;
constexpr std::string_view VoiceRoomSuffix = rooms::VoiceRoomSuffix;
/// The master's estimate of the server's clock may run a little ahead.
constexpr std::int32_t StartTimeSlackMilliseconds = 1000;
/// A guest gives up on its own bound, measured from a little later than the server's.
constexpr rooms::Clock GuestLeavingSlackMilliseconds = 3000;
constexpr std::size_t MaxShunned = 10'000;

}  // namespace

void RoomService::OnConnected(PeerId peer) {
    if (peer >= clients.size()) clients.resize(peer + 1);
    clients[peer] = std::make_unique<Client>();
    clients[peer]->peer = peer;
}

void RoomService::OnMessage(PeerId peer, std::string_view bytes) {
    // A host tells of a connection before its messages; one that did not would only lose it.
    if (peer >= clients.size() || !clients[peer]) return host.Drop(peer);
    Client& client = *clients[peer];
    auto message = wire::Decode<rooms::ClientMessage>(bytes);
    const bool isInTurn =
        message && std::holds_alternative<rooms::Hello>(*message) != client.audience.has_value();
    const auto handle = [&](auto& request) {
        // Most of the traffic: passed on as it came, with only the sender put in.
        if constexpr (std::is_same_v<std::decay_t<decltype(request)>, rooms::Event>) {
            Relay(client, request, bytes);
            return true;
        } else {
            return Handle(client, request);
        }
    };
    if (!isInTurn || !std::visit(handle, *message)) host.Drop(peer);
}

void RoomService::OnDisconnected(PeerId peer, DisconnectCause /*cause*/) {
    if (peer >= clients.size() || !clients[peer]) return;
    RemoveFromRoom(*clients[peer]);
    clients[peer].reset();
}

bool RoomService::Handle(Client& client, rooms::Hello& hello) {
    client.audience = std::move(hello.audience);
    Tell(client, rooms::Time{hello.clientTime, clock()});
    return true;
}

bool RoomService::Handle(Client& client, rooms::AskTime& ask) {
    Tell(client, rooms::Time{ask.clientTime, clock()}, Delivery::Unreliable);
    return true;
}

bool RoomService::Handle(Client& client, rooms::Enter& enter) {
    if (client.room || enter.how > rooms::Entry::Join || enter.nickName.size() > rooms::MaxNameBytes)
        return false;
    client.player = {0, enter.nickName, {}};
    if (const auto failure = TryEnter(client, enter)) Tell(client, rooms::EntryFailed{enter.how, *failure});
    return true;
}

std::optional<rooms::Failure> RoomService::TryEnter(Client& client, const rooms::Enter& enter) {
    using rooms::Entry, rooms::Failure;
    const rooms::Audience& audience = *client.audience;

    if (enter.how == Entry::Join) return TryJoin(client, enter);
    // A voice room is named after its game room.
    if (kind == Kind::Voice && enter.how != Entry::Create) return Failure::BadOptions;

    rooms::RoomOptions options = enter.options;
    std::string name = enter.how == Entry::Create ? enter.roomName : "r" + std::to_string(nameSource());
    if (options.maxPlayers < 1 || options.maxPlayers > rooms::MaxPlayersPerRoom ||
        !rooms::Fits(options.properties) || name.empty() || name.size() > rooms::MaxNameBytes) {
        return Failure::BadOptions;
    }
    if (kind == Kind::Voice) {
        // Only a player of the game room gets this far, and such an entry is never a probe.
        if (const auto failure = CheckVoiceRoom(client, name, &options)) {
            ChargeProbe(client);
            return failure;
        }
        const auto [created, isNew] =
            roomsByName.try_emplace({audience, name}, Room{name, options, ++lastSerial});
        if (!isNew) return Failure::NameTaken;
        Admit(client, created->second);
        return std::nullopt;
    }

    Room* room = enter.how == Entry::JoinRandomOrCreate ? FindRandomRoom(client, enter) : nullptr;
    if (!room) {
        // A friend room's number is the server's to draw, as a free one of the same form, which the answer
        // carries: otherwise making rooms, or the number a room was given, would tell which are taken.
        if (enter.how == Entry::Create && IsRoomNumber(name)) {
            const auto free = FreeNumberLike(audience, name);
            if (!free) return Failure::NameTaken;
            name = *free;
        } else if (enter.how == Entry::Create && roomsByName.contains({audience, name})) {
            return Failure::NameTaken;
        }
        room = &roomsByName.try_emplace({audience, name}, Room{name, options, ++lastSerial}).first->second;
        room->isQuick = enter.how == Entry::JoinRandomOrCreate;
        room->makerUid = client.provenUid;
        // One player waits in one quick room at a time; its other connections' rooms are not found.
        if (room->isQuick && !room->makerUid.empty()) newestQuickRoom[room->makerUid] = room->serial;
    }
    Admit(client, *room);
    return std::nullopt;
}

bool RoomService::IsRoomNumber(const std::string& name) {
    return !name.empty() && name[0] != '0' &&
           std::ranges::all_of(name, [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::string> RoomService::FreeNumberLike(const rooms::Audience& audience,
                                                       const std::string& number) {
    const std::string& name = number;
    std::uniform_int_distribution<int> digit(0, 9), leading(1, 9);
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string drawn(name.size(), '0');
        for (char& c : drawn) c = static_cast<char>('0' + (&c == drawn.data() ? leading : digit)(nameSource));
        if (!roomsByName.contains({audience, drawn})) return drawn;
    }
    return std::nullopt;
}

std::optional<rooms::Failure> RoomService::TryJoin(Client& client, const rooms::Enter& enter) {
    using rooms::Failure;
    // A player of the game room who is early or late for its voice room probes nothing.
    const bool isProbe = kind == Kind::Game || !IsGamePlayer(client, enter.roomName);
    // Spent, it finds nothing, so that what it tries meanwhile tells it nothing either.
    if (isProbe && !MayProbe(client)) return Failure::NoSuchRoom;

    const auto found = roomsByName.find({*client.audience, enter.roomName});
    const auto failure = [&]() -> std::optional<Failure> {
        if (found == roomsByName.end()) return Failure::NoSuchRoom;
        Room& room = found->second;
        if (kind == Kind::Voice) {
            if (const auto refused = CheckVoiceRoom(client, room.name, nullptr)) return refused;
        }
        if (!room.options.isOpen) return Failure::RoomClosed;
        if (room.members.size() >= room.options.maxPlayers) return Failure::RoomFull;
        return std::nullopt;
    }();
    if (failure && isProbe) ChargeProbe(client);
    if (!failure) Admit(client, found->second);
    return failure;
}

bool RoomService::MayProbe(const Client& client) {
    const rooms::Clock now = clock();
    return addressProbes.Of(host.Origin(client.peer), now).Has(now) &&
           playerProbes.Of(PlayerKeyOf(client), now).Has(now);
}

void RoomService::ChargeProbe(const Client& client) {
    const rooms::Clock now = clock();
    addressProbes.Of(host.Origin(client.peer), now).Take(now);
    playerProbes.Of(PlayerKeyOf(client), now).Take(now);
}

std::string RoomService::ShunKeyOf(const Client& client) {
    // Not its address's: that would be everybody's there who proved nothing.
    return client.provenUid.empty() ? "#" + std::to_string(client.peer) : client.provenUid;
}

std::string RoomService::PlayerKeyOf(const Client& client) const {
    // Those who proved nothing share one player's part of their address, or one would spend all of it.
    return client.provenUid.empty() ? "@" + std::to_string(host.Origin(client.peer)) : client.provenUid;
}

std::pair<int, int> RoomService::GameRoomMembers(const Client& client, const std::string& voiceRoom) const {
    if (!records || !voiceRoom.ends_with(VoiceRoomSuffix)) return {0, 0};
    return records->Members(KeyOf(client, voiceRoom.substr(0, voiceRoom.size() - VoiceRoomSuffix.size())),
                            host.Origin(client.peer), client.provenUid);
}

std::optional<rooms::Failure> RoomService::CheckVoiceRoom(const Client& client, const std::string& name,
                                                          rooms::RoomOptions* options) const {
    using rooms::Failure;
    const auto [known, size] = GameRoomMembers(client, name);
    // Only a player of the game room, and no more peers known as it is than it has such players there.
    if (known == 0) return Failure::NoSuchRoom;
    if (options) {
        options->maxPlayers = static_cast<std::uint8_t>(std::min<int>(options->maxPlayers, size));
        return std::nullopt;
    }
    const std::uint32_t origin = host.Origin(client.peer);
    const auto found = roomsByName.find({*client.audience, name});
    const auto present = found == roomsByName.end()
                             ? 0
                             : std::ranges::count_if(found->second.members, [&](const Client* member) {
                                   return IsKnownAs(*member, client.provenUid, origin);
                               });
    return present >= known ? std::optional(Failure::RoomFull) : std::nullopt;
}

bool RoomService::IsKnownAs(const Client& client, const std::string& provenUid, std::uint32_t origin) const {
    return client.provenUid == provenUid && (!provenUid.empty() || host.Origin(client.peer) == origin);
}

RoomRecords::RoomKey RoomService::KeyOf(const Client& client, const std::string& roomName) const {
    return client.audience->region + '\n' + client.audience->version + '\n' + roomName;
}

RoomService::Room* RoomService::FindRandomRoom(const Client& client, const rooms::Enter& enter) {
    // One whose rooms never started waits alone for a while, neither found nor finding.
    if (IsShunned(client)) return nullptr;
    const rooms::Audience& audience = *client.audience;
    Room* oldest = nullptr;
    for (auto at = roomsByName.lower_bound({audience, ""});
         at != roomsByName.end() && at->first.first == audience; ++at) {
        Room& room = at->second;
        const rooms::RoomOptions& options = room.options;
        if (options.isOpen && options.isVisible && options.maxPlayers == enter.options.maxPlayers &&
            room.members.size() < options.maxPlayers && options.properties.Holds(enter.filter) &&
            (!oldest || room.serial < oldest->serial) && IsMatchable(client, room)) {
            oldest = &room;
        }
    }
    return oldest;
}

bool RoomService::IsMatchable(const Client& client, const Room& room) {
    if (!room.makerUid.empty()) {
        const auto newest = newestQuickRoom.find(room.makerUid);
        if (newest == newestQuickRoom.end() || newest->second != room.serial ||
            guestWaitingIn.contains(room.makerUid)) {
            return false;
        }
    }
    // Nobody plays against themselves.
    const bool isOwn =
        !client.provenUid.empty() && std::ranges::any_of(room.members, [&](const Client* member) {
            return member->provenUid == client.provenUid;
        });
    return !isOwn && !IsShunned(*room.members.front());
}

bool RoomService::IsShunned(const Client& client) {
    const auto found = shunned.find(ShunKeyOf(client));
    if (found == shunned.end()) return false;
    if (static_cast<std::int32_t>(found->second - clock()) > 0) return true;
    shunned.erase(found);
    return false;
}

void RoomService::Admit(Client& client, Room& room) {
    client.room = &room;
    client.player.actor = ++room.lastActor;
    if (records && kind == Kind::Game) {
        records->Enter(KeyOf(client, room.name), host.Origin(client.peer), client.provenUid,
                       room.options.maxPlayers);
    }
    for (const Client* member : room.members) Tell(client, rooms::PlayerEntered{member->player});
    room.members.push_back(&client);
    if (room.members.size() == room.options.maxPlayers && !room.fullSince) room.fullSince = clock();
    if (room.isQuick && !room.makerUid.empty() && room.members.size() == room.options.maxPlayers &&
        !room.options.properties.Find(StartTimeProperty)) {
        guestWaitingIn[room.makerUid] = room.serial;
    }
    TellRoom(room, rooms::PlayerEntered{client.player});
    Tell(client, rooms::Entered{room.name, room.lastActor == 1, room.options.maxPlayers, client.player.actor,
                                room.options.properties});
}

void RoomService::RemoveFromRoom(Client& client) {
    Room* room = std::exchange(client.room, nullptr);
    if (!room) return;
    if (records && kind == Kind::Game)
        records->Leave(KeyOf(client, room->name), host.Origin(client.peer), client.provenUid);
    // A full quick room left before its start: by a guest who gave up on it, whose master is then not
    // matched for a while; or early, which a player whose opponent was taken does only by quitting.
    const rooms::Clock now = clock();
    if (room->isQuick && room->fullSince && room->members.size() == room->options.maxPlayers &&
        !room->options.properties.Find(StartTimeProperty)) {
        Forget(guestWaitingIn, *room);
        if (room->members.front() != &client &&
            now - *room->fullSince >= QuickStartBoundMilliseconds - GuestLeavingSlackMilliseconds) {
            Shun(ShunKeyOf(*room->members.front()), now);
        } else {
            NoteEarlyLeave(client, now);
        }
    }
    TellRoom(*room, rooms::PlayerLeft{client.player.actor});
    std::erase(room->members, &client);
    if (!room->members.empty()) return;
    Forget(newestQuickRoom, *room);
    roomsByName.erase({*client.audience, room->name});
}

void RoomService::Forget(std::unordered_map<std::string, std::uint64_t>& rooms, const Room& room) {
    const auto found = rooms.find(room.makerUid);
    if (found != rooms.end() && found->second == room.serial) rooms.erase(found);
}

void RoomService::NoteEarlyLeave(const Client& client, rooms::Clock now) {
    const std::string key = ShunKeyOf(client);
    if (leftEarly.size() >= MaxShunned && !leftEarly.contains(key)) leftEarly.clear();
    std::deque<rooms::Clock>& times = leftEarly[key];
    while (!times.empty() && now - times.front() >= EarlyLeavesWithinMilliseconds) times.pop_front();
    times.push_back(now);
    if (times.size() < EarlyLeavesOfAGriefer) return;
    leftEarly.erase(key);
    Shun(key, now);
}

void RoomService::Shun(const std::string& key, rooms::Clock now) {
    if (shunned.size() >= MaxShunned) shunned.clear();
    shunned[key] = now + ShunMilliseconds;
}

bool RoomService::Handle(Client& client, rooms::Leave& /*leave*/) {
    RemoveFromRoom(client);
    return true;
}

bool RoomService::Handle(Client& client, rooms::SetAccess& access) {
    if (!client.room) return false;
    // The master's alone, as everything that decides the battle is; another's is ignored like a failed write.
    if (!IsMaster(client)) return true;
    client.room->options.isOpen = access.isOpen;
    client.room->options.isVisible = access.isVisible;
    return true;
}

bool RoomService::Handle(Client& client, rooms::RoomProperties& write) {
    if (!client.room || !rooms::Fits(write.changes)) return false;
    Properties& stored = client.room->options.properties;
    Properties merged = stored;
    merged.Merge(write.changes);
    // A table that is full may be another player's doing, so that only fails the write.
    if (stored.Holds(write.expected) && rooms::Fits(merged) && MayWrite(client, write)) {
        const bool isDecided = stored.FindInt(WinnerProperty).value_or(0) != 0;
        stored = std::move(merged);
        if (write.changes.Find(StartTimeProperty)) {
            NoteStart(*client.room);
            Forget(guestWaitingIn, *client.room);
        }
        TellRoom(*client.room, rooms::RoomProperties{write.changes});
        if (!isDecided && stored.FindInt(WinnerProperty).value_or(0) != 0) NoteBattle(*client.room);
    }
    return true;
}

bool RoomService::MayWrite(const Client& client, const rooms::RoomProperties& write) const {
    const Room& room = *client.room;
    const Properties& stored = room.options.properties;
    const bool isMaster = IsMaster(client);
    if (!isMaster && write.changes.Find(StartTimeProperty)) return false;
    if (!write.changes.Find(WinnerProperty)) return true;

    // Once agreed on, the winner stays; till then it is the actor of a player who has been in the room,
    // written by any player against the value 0, or 0 itself from the master as the battle starts.
    if (stored.FindInt(WinnerProperty).value_or(0) != 0) return false;
    const auto winner = write.changes.FindInt(WinnerProperty);
    if (!winner || *winner < 0 || *winner > room.lastActor || (*winner == 0 && !isMaster)) return false;
    return isMaster || !stored.Find(WinnerProperty) || write.expected.FindInt(WinnerProperty) == 0;
}

void RoomService::NoteStart(Room& room) const {
    room.startedWith.clear();
    for (const Client* member : room.members) {
        if (const std::string* uid = member->player.properties.FindString(UidProperty)) {
            room.startedWith[member->player.actor] =
                *uid == member->provenUid ? *uid : RoomRecords::Unproven(*uid);
        }
    }
}

void RoomService::NoteBattle(const Room& room) {
    if (!records || kind != Kind::Game) return;
    const Properties& stored = room.options.properties;
    const std::string* matchType = stored.FindString(MatchTypeProperty);
    const auto startTime = stored.FindInt(StartTimeProperty);
    // A friend battle changes no points; and a battle ends after it has started.
    if ((matchType && *matchType == FriendMatchType) || !startTime ||
        static_cast<std::int32_t>(clock() - static_cast<rooms::Clock>(*startTime)) <
            -StartTimeSlackMilliseconds) {
        return;
    }
    // Both were there at the start; the loser may have left since, which forfeits the battle.
    const auto& players = room.startedWith;
    if (players.size() != 2) return;
    const auto winner = players.find(*stored.FindInt(WinnerProperty));
    if (winner == players.end()) return;
    const auto& loser = players.begin() == winner ? *std::next(winner) : *players.begin();
    if (winner->second != loser.second) records->RecordBattle(winner->second, loser.second);
}

bool RoomService::Handle(Client& client, rooms::PlayerProperties& write) {
    if (!client.room || !rooms::Fits(write.changes)) return false;
    Properties merged = client.player.properties;
    merged.Merge(write.changes);
    // The client checks only what it writes, as it does for the room: a full table fails the write alone.
    if (!rooms::Fits(merged)) return true;
    client.player.properties = std::move(merged);
    write.actor = client.player.actor;
    TellRoom(*client.room, write);
    return true;
}

void RoomService::Relay(const Client& client, const rooms::Event& event, std::string_view received) {
    // An unreliable one may well arrive after its sender has left.
    if (!client.room) return;
    // Decoded whole, the bytes are the event's index and then its fields, the actor last; the index is the
    // same in both directions.
    constexpr std::size_t EventIndex = 7;
    static_assert(boost::mp11::mp_find<rooms::ClientMessage, rooms::Event>::value == EventIndex);
    static_assert(boost::mp11::mp_find<rooms::ServerMessage, rooms::Event>::value == EventIndex);
    std::string bytes(received);
    const std::int32_t actor = client.player.actor;
    std::memcpy(bytes.data() + bytes.size() - sizeof actor, &actor, sizeof actor);
    const Delivery delivery = event.isReliable ? Delivery::Reliable : Delivery::Unreliable;
    TellRoomBytes(*client.room, bytes, &client, delivery);
}

bool RoomService::Handle(Client& client, rooms::Prove& proof) {
    // A ticket that fails proves nothing, and costs nothing more: it may just be old.
    if (records && proof.ticket.size() <= rooms::MaxNameBytes) {
        if (auto uid = records->tickets.Check(proof.ticket, records->clock())) {
            // A player already in a game room is known by its new name there from now on.
            const bool isMember = kind == Kind::Game && client.room;
            if (isMember)
                records->Leave(KeyOf(client, client.room->name), host.Origin(client.peer), client.provenUid);
            client.provenUid = std::move(*uid);
            if (isMember) {
                records->Enter(KeyOf(client, client.room->name), host.Origin(client.peer), client.provenUid,
                               client.room->options.maxPlayers);
            }
        }
    }
    return true;
}

bool RoomService::Handle(Client& client, rooms::LoadScene& load) {
    if (!client.room || client.room->members.front() != &client) return false;
    TellRoom(*client.room, load, &client);
    return true;
}

void RoomService::Tell(const Client& client, const rooms::ServerMessage& message, Delivery delivery) {
    host.Send(client.peer, wire::Encode(message), delivery);
}

void RoomService::TellRoom(const Room& room, const rooms::ServerMessage& message, const Client* except,
                           Delivery delivery) {
    TellRoomBytes(room, wire::Encode(message), except, delivery);
}

void RoomService::TellRoomBytes(const Room& room, std::string_view bytes, const Client* except,
                                Delivery delivery) {
    for (const Client* member : room.members) {
        if (member != except) host.Send(member->peer, bytes, delivery);
    }
}

}  // namespace kestrun
