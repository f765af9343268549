#pragma once

#include "engine/behaviour.h"
#include "services/rooms/game_rooms.h"

namespace kestrun {

/// Hears every event of the game's room client while it is enabled. Both lobby matchmakers hear all of
/// them, and each acts only on what its own flags say is its business.
class RoomCallbacks : public Behaviour {
    Q_OBJECT
    QML_ANONYMOUS

public:
    /// Connected, and on the server where rooms are found.
    static bool IsReadyOnMasterServer() {
        return Rooms().CurrentState() == RoomClient::State::OnMasterServer;
    }
    /// The first other player of the current room, if any.
    static const RoomPlayer* GetOpponentPlayer() {
        const Room* room = Rooms().CurrentRoom();
        return room ? room->Opponent() : nullptr;
    }

protected:
    /// Both matchmakers hand their players to the battle through the room's scene loads.
    void Awake() override { Rooms().automaticallySyncScene = true; }
    void OnEnable() override;

    virtual void OnConnectedToMaster() {}
    virtual void OnDisconnected(DisconnectCause /*cause*/) {}
    virtual void OnCreatedRoom() {}
    virtual void OnJoinedRoom() {}
    virtual void OnLeftRoom() {}
    virtual void OnJoinRandomFailed(int /*code*/, const QString& /*message*/) {}
    virtual void OnCreateRoomFailed(int /*code*/, const QString& /*message*/) {}
    virtual void OnJoinRoomFailed(int /*code*/, const QString& /*message*/) {}
    virtual void OnPlayerEnteredRoom(int /*actorNumber*/) {}
    virtual void OnPlayerLeftRoom(int /*actorNumber*/) {}
    virtual void OnMasterClientSwitched(int /*actorNumber*/) {}
    virtual void OnPlayerPropertiesUpdate(int /*actorNumber*/) {}
};

}  // namespace kestrun
