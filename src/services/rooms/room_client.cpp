/*
 * Turns calls into messages for the server, and the server's answers into signals. `Service` polls
 * the host, whose callbacks leave messages in `inbox` and the end of a connection in `endedBy`. It
 * then empties the inbox through the `Handle` overloads, which check `state`, update `room` and
 * emit, and it reports the end last. Since a listener may leave, disconnect or load a scene from
 * inside a signal, several handlers look at `state` again before they go on.
 */
#include "services/rooms/room_client.h"

#include <QMetaEnum>

namespace kestrun {
namespace {

constexpr int TimeSyncMilliseconds = 500;
/// Listeners try again at once, so a failure that took no time would have them hammer the server.
constexpr int MinFailedConnectMilliseconds = 1000;
// Bounds the inbox while a scene load holds it: a peer whose message comes when 4096 are waiting
// is dropped.
constexpr std::size_t MaxHeldMessages = 4096;

QString Describe(rooms::Failure failure) {
    switch (failure) {
        case rooms::Failure::BadOptions: return "Bad room options";
        case rooms::Failure::NameTaken: return "A room of that name exists";
        case rooms::Failure::NoSuchRoom: return "No such room";
        case rooms::Failure::RoomClosed: return "The room is closed";
        case rooms::Failure::RoomFull: return "The room is full";
    }
    return "Refused";
}

}  // namespace

bool RoomClient::Connect(const rooms::Audience& newAudience) {
    if (IsConnected()) return false;
    audience = newAudience;
    state = State::Connecting;
    connectStartedAt = network.Now();
    // With the record at its maximum, the first answer of this connection sets the offset,
    // whatever its round trip.
    clock.Distrust();
    connection = network.Connect(service);
    return true;
}

// Ends the connection but signals nothing: the cause waits in `endedBy` for `Service`. Until that
// reports it the state stays Disconnecting, in which `Connect` refuses. A second call changes
// nothing, so the first cause stands.
void RoomClient::Close(DisconnectCause cause) {
    if (!IsConnected() || state == State::Disconnecting) return;
    state = State::Disconnecting;
    connection.reset();
    inbox.clear();
    endedBy = cause;
}

void RoomClient::Service() {
    if (connection) KeepUpConnection();
    // The hold is asked about before each message, since handling one may load a scene and so
    // start it.
    while (!inbox.empty() && !IsHoldingEvents()) {
        const rooms::ServerMessage message = std::move(inbox.front());
        // Off the queue before it is handled, because a listener that disconnects clears the
        // inbox.
        inbox.pop_front();
        std::visit([this](const auto& content) { Handle(content); }, message);
    }
    // A connection that fails 200 ms after `Connect` is reported once 1000 ms have passed; one
    // that got beyond Connecting is reported without this wait.
    const bool isTooSoon =
        state == State::Connecting &&
        MillisecondsBetween(connectStartedAt, network.Now()) < MinFailedConnectMilliseconds;
    if (endedBy && !IsHoldingEvents() && !isTooSoon) ReportDisconnect();
}

void RoomClient::KeepUpConnection() {
    connection->Poll(*this);
    const std::uint32_t now = network.Now();
    if (state != State::Connecting) {
        if (now - timeAskedAt >= TimeSyncMilliseconds)
            Send(rooms::AskTime{timeAskedAt = now}, Delivery::Unreliable);
    } else if (inbox.empty() && !endedBy &&
               MillisecondsBetween(connectStartedAt, now) > SilenceLimit.count()) {
        // An answer still waiting in the inbox during a hold keeps this from being reached,
        // although the state is Connecting.
        endedBy = DisconnectCause::Timeout;
    }
    // Destroyed here, after `Poll` has returned, and not in the callback that `Poll` runs. The
    // inbox is kept, so what arrived before the end is still handled first.
    if (endedBy) connection.reset();
}

void RoomClient::ReportDisconnect() {
    // Emptied before any signal, so a `Connect` made by a `Disconnected` listener starts without
    // an old cause.
    const DisconnectCause cause = *std::exchange(endedBy, std::nullopt);
    // While `LeftRoom` is out the client still counts as connected, so its listeners cannot start
    // a new connection before `Disconnected`.
    state = State::Disconnecting;
    if (std::exchange(room, std::nullopt)) emit LeftRoom();
    state = State::Disconnected;
    emit Disconnected(cause);
}

// The state stays Connecting: only a time answer, once handled, makes it OnMasterServer.
void RoomClient::OnConnected(PeerId /*peer*/) {
    Send(rooms::Hello{audience, timeAskedAt = network.Now()});
    if (!ticket.empty()) Send(rooms::Prove{ticket});
}

void RoomClient::OnMessage(PeerId peer, std::string_view bytes) {
    auto message = wire::Decode<rooms::ServerMessage>(bytes);
    if (!message || inbox.size() >= MaxHeldMessages) return connection->Drop(peer);

    if (const auto* time = std::get_if<rooms::Time>(&*message)) {
        // Here, because time spent in the inbox would count as travel.
        clock.TakeAnswer(time->clientTime, time->serverTime, network.Now());
        // After connecting, a time answer serves the clock alone; before, it is queued to complete
        // the connection.
        if (state != State::Connecting) return;
    }
    const auto* event = std::get_if<rooms::Event>(&*message);
    if (!event || event->isReliable || !IsHoldingEvents()) inbox.push_back(std::move(*message));
}

void RoomClient::OnDisconnected(PeerId /*peer*/, DisconnectCause cause) {
    endedBy = cause;
}

bool RoomClient::Send(const rooms::ClientMessage& message, Delivery delivery) {
    return connection && connection->Send(0, wire::Encode(message), delivery);
}

bool RoomClient::SendInRoom(const rooms::ClientMessage& message, Delivery delivery) {
    return InRoom() && Send(message, delivery);
}

bool RoomClient::JoinRandomOrCreateRoom(const Properties& filter, const rooms::RoomOptions& options) {
    return Enter({.how = rooms::Entry::JoinRandomOrCreate, .options = options, .filter = filter});
}

bool RoomClient::CreateRoom(const QString& name, const rooms::RoomOptions& options) {
    return Enter({.how = rooms::Entry::Create, .roomName = name.toStdString(), .options = options});
}

bool RoomClient::JoinRoom(const QString& name) {
    return Enter({.how = rooms::Entry::Join, .roomName = name.toStdString()});
}

bool RoomClient::Enter(rooms::Enter request) {
    // A 16-bit unit takes three bytes at most.
    request.nickName = nickName.left(rooms::MaxNameBytes / 3).toStdString();
    if (state != State::OnMasterServer || !Send(request)) return false;
    state = State::Joining;
    // Players announced for an entry that failed must not turn up in the next room.
    arrivals.clear();
    return true;
}

bool RoomClient::LeaveRoom() {
    if (!InRoom()) return false;
    // If this cannot be sent the connection has ended, which leaves the room as well.
    Send(rooms::Leave{});
    // `room` stays until the server confirms, since its local actor number is what identifies the
    // confirmation.
    state = State::Leaving;
    return true;
}

bool RoomClient::SetRoomProperties(const Properties& changes, const Properties& expected) {
    return rooms::Fits(changes) && SendInRoom(rooms::RoomProperties{changes, expected});
}

bool RoomClient::SetLocalPlayerProperties(const Properties& changes) {
    return rooms::Fits(changes) && SendInRoom(rooms::PlayerProperties{changes});
}

bool RoomClient::RaiseEvent(std::uint8_t code, std::vector<Value> content, Delivery delivery) {
    return SendInRoom(rooms::Event{code, delivery == Delivery::Reliable, std::move(content)}, delivery);
}

void RoomClient::Handle(const rooms::Time& /*time*/) {
    if (state != State::Connecting) return;
    state = State::OnMasterServer;
    emit ConnectedToMaster();
}

void RoomClient::Handle(const rooms::PlayerEntered& entered) {
    // Players announced before `Entered` are collected without a signal, and that message moves
    // them into the room together.
    std::vector<RoomPlayer>& players = InRoom() ? room->players : arrivals;
    if (players.size() >= rooms::MaxPlayersPerRoom) return;
    const rooms::Player& player = entered.player;
    players.push_back({QString::fromStdString(player.nickName), player.properties, player.actor});
    if (InRoom()) emit PlayerEnteredRoom(player.actor);
}

void RoomClient::Handle(const rooms::Entered& entered) {
    if (state != State::Joining) return;
    room = Room{QString::fromStdString(entered.roomName), entered.maxPlayers, entered.properties,
                std::exchange(arrivals, {}), entered.actor};
    state = State::InRoom;
    if (entered.wasCreated) emit CreatedRoom();
    // A `CreatedRoom` listener may have left already.
    if (InRoom()) emit JoinedRoom();
}

void RoomClient::Handle(const rooms::EntryFailed& failed) {
    if (state != State::Joining) return;
    state = State::OnMasterServer;
    const auto signal = failed.how == rooms::Entry::Create ? &RoomClient::CreateRoomFailed
                        : failed.how == rooms::Entry::Join ? &RoomClient::JoinRoomFailed
                                                           : &RoomClient::JoinRandomFailed;
    emit(this->*signal)(static_cast<int>(failed.failure), Describe(failed.failure));
}

void RoomClient::Handle(const rooms::PlayerLeft& left) {
    if (state == State::Leaving && left.actor == room->localActorNumber) {
        room.reset();
        emit LeftRoom();
        // A `LeftRoom` listener may have disconnected, and setting OnMasterServer would then undo
        // that.
        if (state != State::Leaving) return;
        state = State::OnMasterServer;
        emit ConnectedToMaster();
    } else if (InRoom()) {
        const auto player = std::ranges::find(room->players, left.actor, &RoomPlayer::actorNumber);
        if (player == room->players.end() || left.actor == room->localActorNumber) return;
        // Found before the erase, which invalidates the iterator. With actors 3, 5 and 7, losing 3
        // makes 5 the front and so the master, while losing 5 switches nothing.
        const bool wasMaster = player == room->players.begin();
        room->players.erase(player);
        if (wasMaster && !room->players.empty()) emit MasterClientSwitched(room->players.front().actorNumber);
        if (InRoom()) emit PlayerLeftRoom(left.actor);
    }
}

void RoomClient::Handle(const rooms::RoomProperties& write) {
    if (!InRoom()) return;
    room->properties.Merge(write.changes);
    emit RoomPropertiesChanged(write.changes);
}

void RoomClient::Handle(const rooms::PlayerProperties& write) {
    if (!InRoom()) return;
    const auto player = std::ranges::find(room->players, write.actor, &RoomPlayer::actorNumber);
    if (player == room->players.end()) return;
    player->properties.Merge(write.changes);
    emit PlayerPropertiesChanged(write.actor, write.changes);
}

void RoomClient::Handle(const rooms::Event& event) {
    if (InRoom()) emit EventReceived(event.code, event.content, event.actor);
}

void RoomClient::Handle(const rooms::LoadScene& load) {
    if (InRoom()) OnMasterLoadsScene(QString::fromStdString(load.name));
}

QString ToString(RoomClient::State state) {
    return QMetaEnum::fromType<RoomClient::State>().valueToKey(static_cast<int>(state));
}

QString ToString(DisconnectCause cause) {
    constexpr const char* Names[] = {"Timeout",    "ClosedByClient", "ClosedByServer",
                                     "ServerFull", "BrokeRules",     "NoAddress"};
    // Indexed by the cause's number, so the names must keep the order of the enum.
    return Names[static_cast<int>(cause)];
}

QString ServerName(RoomClient::State state) {
    using enum RoomClient::State;
    return state == Joining || state == InRoom || state == Leaving ? "GameServer" : "MasterServer";
}

}  // namespace kestrun
