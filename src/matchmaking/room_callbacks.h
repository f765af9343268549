#pragma once

#include "engine/behaviour.h"
#include "services/rooms/game_rooms.h"

namespace kestrun {

/// Hears every event of the game's room client while it is enabled. Both lobby matchmakers hear all of
/// them, and each acts only on what its own flags say is its business.
class RoomCallbacks : public Behaviour {
    Q_OBJECT
    QML_ANONYMOUS

protected:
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
