#include "server/rooms/room_service.h"

namespace kestrun {

void RoomService::OnMessage(PeerId peer, std::string_view bytes) {
    // A host tells of a connection before its messages; one that did not would only lose it.
    const auto found = clients.find(peer);
    if (found == clients.end()) return host.Drop(peer);
    Client& client = found->second;
    auto message = wire::Decode<rooms::ClientMessage>(bytes);
    const bool isInTurn =
        message && std::holds_alternative<rooms::Hello>(*message) != client.audience.has_value();
    if (!isInTurn || !std::visit([&](auto& request) { return Handle(client, request); }, *message))
        host.Drop(peer);
}

void RoomService::OnDisconnected(PeerId peer, DisconnectCause /*cause*/) {
    const auto found = clients.find(peer);
    if (found == clients.end()) return;
    RemoveFromRoom(found->second);
    clients.erase(found);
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

    if (enter.how == Entry::Join) {
        const auto found = roomsByName.find({audience, enter.roomName});
        if (found == roomsByName.end()) return Failure::NoSuchRoom;
        Room& room = found->second;
        if (!room.options.isOpen) return Failure::RoomClosed;
        if (room.members.size() >= room.options.maxPlayers) return Failure::RoomFull;
        Admit(client, room);
        return std::nullopt;
    }

    const rooms::RoomOptions& options = enter.options;
    const std::string name = enter.how == Entry::Create ? enter.roomName : "r" + std::to_string(nameSource());
    if (options.maxPlayers < 1 || options.maxPlayers > rooms::MaxPlayersPerRoom ||
        !rooms::Fits(options.properties) || name.empty() || name.size() > rooms::MaxNameBytes) {
        return Failure::BadOptions;
    }
    Room* room = enter.how == Entry::JoinRandomOrCreate ? FindRandomRoom(audience, enter) : nullptr;
    if (!room) {
        const auto [created, isNew] =
            roomsByName.try_emplace({audience, name}, Room{name, options, ++lastSerial});
        if (!isNew) return Failure::NameTaken;
        room = &created->second;
    }
    Admit(client, *room);
    return std::nullopt;
}

RoomService::Room* RoomService::FindRandomRoom(const rooms::Audience& audience, const rooms::Enter& enter) {
    Room* oldest = nullptr;
    for (auto at = roomsByName.lower_bound({audience, ""});
         at != roomsByName.end() && at->first.first == audience; ++at) {
        Room& room = at->second;
        const rooms::RoomOptions& options = room.options;
        if (options.isOpen && options.isVisible && options.maxPlayers == enter.options.maxPlayers &&
            room.members.size() < options.maxPlayers && options.properties.Holds(enter.filter) &&
            (!oldest || room.serial < oldest->serial)) {
            oldest = &room;
        }
    }
    return oldest;
}

void RoomService::Admit(Client& client, Room& room) {
    client.room = &room;
    client.player.actor = ++room.lastActor;
    for (const Client* member : room.members) Tell(client, rooms::PlayerEntered{member->player});
    room.members.push_back(&client);
    TellRoom(room, rooms::PlayerEntered{client.player});
    Tell(client, rooms::Entered{room.name, room.lastActor == 1, room.options.maxPlayers, client.player.actor,
                                room.options.properties});
}

void RoomService::RemoveFromRoom(Client& client) {
    Room* room = std::exchange(client.room, nullptr);
    if (!room) return;
    TellRoom(*room, rooms::PlayerLeft{client.player.actor});
    std::erase(room->members, &client);
    if (room->members.empty()) roomsByName.erase({*client.audience, room->name});
}

bool RoomService::Handle(Client& client, rooms::Leave& /*leave*/) {
    RemoveFromRoom(client);
    return true;
}

bool RoomService::Handle(Client& client, rooms::SetAccess& access) {
    if (!client.room) return false;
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
    if (stored.Holds(write.expected) && rooms::Fits(merged)) {
        stored = std::move(merged);
        TellRoom(*client.room, rooms::RoomProperties{write.changes});
    }
    return true;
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

bool RoomService::Handle(Client& client, rooms::Event& event) {
    // An unreliable one may well arrive after its sender has left.
    if (!client.room) return true;
    event.actor = client.player.actor;
    const Delivery delivery = event.isReliable ? Delivery::Reliable : Delivery::Unreliable;
    TellRoom(*client.room, std::move(event), &client, delivery);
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
    const std::string bytes = wire::Encode(message);
    for (const Client* member : room.members) {
        if (member != except) host.Send(member->peer, bytes, delivery);
    }
}

}  // namespace kestrun
