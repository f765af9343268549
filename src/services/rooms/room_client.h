#pragma once

#include <QObject>

#include <deque>
#include <span>

#include "protocol/realtime/room_messages.h"
#include "services/realtime/realtime_network.h"
#include "services/realtime/server_clock.h"
#include "services/rooms/room.h"

namespace kestrun {

/// A client of the room service. Signals come from `Service` alone, never from the call that asked, and
/// the room is up to date before each. An operation that gives false has sent nothing and has no answer.
class RoomClient : public QObject, private HostListener {
    Q_OBJECT

public:
    enum class State {
        NeverConnected,
        Connecting,
        /// Connected and in no room: only here can one be entered.
        OnMasterServer,
        Joining,
        InRoom,
        Leaving,
        Disconnecting,
        Disconnected
    };
    Q_ENUM(State)

    RoomClient(RealtimeNetwork& network, RealtimeService service) : network(network), service(service) {}

    /// Sends, receives and signals. The server drops a client that goes 5 s without it.
    void Service();

    State CurrentState() const { return state; }
    /// From `Connect` until `Disconnected`.
    bool IsConnected() const { return state != State::NeverConnected && state != State::Disconnected; }
    bool IsConnectedAndReady() const { return state == State::OnMasterServer || state == State::InRoom; }
    bool InRoom() const { return state == State::InRoom; }
    /// Null outside a room, and from the moment that leaving it was asked for.
    const Room* CurrentRoom() const { return InRoom() ? &*room : nullptr; }
    bool IsMasterClient() const { return InRoom() && room->IsMasterClient(); }
    QString Region() const { return QString::fromStdString(audience.region); }
    /// Milliseconds; see `MillisecondsBetween`.
    std::int32_t ServerTime() const { return clock.At(network.Now()); }

    /// Goes with the player into the next room.
    QString nickName;
    /// Proves the player's id to the service from the next connection on; empty proves nothing.
    void SetTicket(std::string newTicket) { ticket = std::move(newTicket); }
    const std::string& Ticket() const { return ticket; }

    /// Ends in `ConnectedToMaster` or `Disconnected`.
    bool Connect(const rooms::Audience& newAudience);
    void Disconnect() { Close(DisconnectCause::ClosedByClient); }

    bool JoinRandomOrCreateRoom(const Properties& filter, const rooms::RoomOptions& options);
    bool CreateRoom(const QString& name, const rooms::RoomOptions& options);
    bool JoinRoom(const QString& name);
    /// Gives `LeftRoom`, then `ConnectedToMaster` unless a listener has disconnected.
    bool LeaveRoom();

    /// Neither open nor visible from now on.
    bool CloseRoom() { return SendInRoom(rooms::SetAccess{false, false}); }
    /// An accepted write comes back as a change; one that did not find `expected` gets no answer.
    bool SetRoomProperties(const Properties& changes, const Properties& expected = {});
    bool SetLocalPlayerProperties(const Properties& changes);
    /// To the other players.
    bool RaiseEvent(std::uint8_t code, std::vector<Value> content, Delivery delivery);

signals:
    void ConnectedToMaster();
    /// Exactly once for each `Connect`; after `LeftRoom` when the client was in one.
    void Disconnected(kestrun::DisconnectCause cause);

    void CreatedRoom();
    void JoinedRoom();
    void LeftRoom();
    void JoinRandomFailed(int code, const QString& message);
    void CreateRoomFailed(int code, const QString& message);
    void JoinRoomFailed(int code, const QString& message);

    void PlayerEnteredRoom(int actorNumber);
    void PlayerLeftRoom(int actorNumber);
    void MasterClientSwitched(int actorNumber);
    void RoomPropertiesChanged(const kestrun::Properties& changes);
    void PlayerPropertiesChanged(int actorNumber, const kestrun::Properties& changes);
    void EventReceived(std::uint8_t code, std::span<const kestrun::Value> content, int senderActorNumber);

protected:
    bool SendInRoom(const rooms::ClientMessage& message, Delivery delivery = Delivery::Reliable);
    virtual void OnMasterLoadsScene(const QString& /*name*/) {}
    /// While true the connection is kept up, signals wait, and unreliable events are lost.
    virtual bool IsHoldingEvents() const { return false; }

private:
    void OnConnected(PeerId peer) override;
    void OnMessage(PeerId peer, std::string_view bytes) override;
    void OnDisconnected(PeerId peer, DisconnectCause cause) override;

    void Handle(const rooms::Time& time);
    void Handle(const rooms::PlayerEntered& entered);
    void Handle(const rooms::Entered& entered);
    void Handle(const rooms::EntryFailed& failed);
    void Handle(const rooms::PlayerLeft& left);
    void Handle(const rooms::RoomProperties& write);
    void Handle(const rooms::PlayerProperties& write);
    void Handle(const rooms::Event& event);
    void Handle(const rooms::LoadScene& load);

    bool Send(const rooms::ClientMessage& message, Delivery delivery = Delivery::Reliable);
    bool Enter(rooms::Enter request);
    void KeepUpConnection();
    void Close(DisconnectCause cause);
    void ReportDisconnect();

    RealtimeNetwork& network;
    RealtimeService service;
    rooms::Audience audience;
    std::string ticket;
    State state = State::NeverConnected;
    std::unique_ptr<Host> connection;
    /// Why the connection has ended, until that has been reported.
    std::optional<DisconnectCause> endedBy;
    std::deque<rooms::ServerMessage> inbox;
    /// Until `LeftRoom` has been signalled.
    std::optional<Room> room;
    /// Those that a room has announced while we join it.
    std::vector<RoomPlayer> arrivals;
    ServerClock clock;
    std::uint32_t connectStartedAt = 0;
    std::uint32_t timeAskedAt = 0;
};

QString ToString(RoomClient::State state);
QString ToString(DisconnectCause cause);
/// One process plays both parts, but what a client can ask of it differs inside and outside a room.
QString ServerName(RoomClient::State state);

}  // namespace kestrun
