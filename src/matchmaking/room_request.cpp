/*
 * Brings the client to where a room request can be sent, and guards that request while it is in
 * flight. ConnectOrRun takes one step per call, so after a leave or disconnect the caller has to
 * call again once the matching event arrives. Begin raises isBusy and starts the watchdog, and End
 * undoes both. If End has not come within TimeoutSeconds, the watchdog frees the request itself
 * and picks a callback by whether the client is in a room.
 */
#include "matchmaking/room_request.h"

#include "core/player/match_player_data.h"
#include "core/realtime/photon_debug_log.h"
#include "core/realtime/photon_runtime_config_loader.h"
#include "matchmaking/room_callbacks.h"
#include "services/rooms/game_rooms.h"

namespace kestrun {

void RoomRequest::ConnectOrRun(const std::function<void()>& beforeLeaving, const std::function<void()>& run) {
    GameRooms& rooms = Rooms();
    rooms.nickName = MatchPlayerData::PlayerName();
    if (rooms.InRoom()) {
        PhotonDebugLog::Log(texts.alreadyInRoom + rooms.CurrentRoom()->name + texts.alreadyInRoomEnd);
        // Called before LeaveRoom, so the callback still finds the client in the room.
        if (beforeLeaving) beforeLeaving();
        rooms.LeaveRoom();
    } else if (RoomCallbacks::IsReadyOnMasterServer()) {
        PhotonDebugLog::Log(texts.readyOnMaster);
        run();
    } else if (rooms.CurrentState() == RoomClient::State::Connecting ||
               rooms.CurrentState() == RoomClient::State::Leaving) {
        // On its way to the master server, where the reached-master event continues.
        PhotonDebugLog::Log(texts.waitingForMaster + PhotonDebugLog::Connection());
    } else if (!rooms.IsConnected()) {
        PhotonDebugLog::Log(texts.loadingConfig);
        Connect();
    } else {
        PhotonDebugLog::Log(texts.disconnecting.arg(ServerName(rooms.CurrentState())));
        rooms.Disconnect();
    }
}

void RoomRequest::Connect() {
    PhotonRuntimeConfigLoader::ConnectUsingSettingsAfterConfig(&owner, canConnect);
}

bool RoomRequest::Begin(std::function<void()> onRecoveredInRoom, std::function<void()> onTimeoutOutsideRoom) {
    if (isBusy) return false;
    isBusy = true;
    watchdog.Stop();
    watchdog = owner.StartRoutine(Watchdog(std::move(onRecoveredInRoom), std::move(onTimeoutOutsideRoom)));
    return true;
}

void RoomRequest::End() {
    isBusy = false;
    watchdog.Stop();
}

Routine RoomRequest::Watchdog(std::function<void()> onRecoveredInRoom,
                              std::function<void()> onTimeoutOutsideRoom) {
    co_await RealSeconds(TimeoutSeconds);
    if (!isBusy) co_return;
    PhotonDebugLog::Log(texts.timeout + PhotonDebugLog::Connection());
    // Cleared before either callback runs, since a Begin called from one would return false while
    // it is still set.
    isBusy = false;
    GameRooms& rooms = Rooms();
    // The client can be in a room although nobody called End, so the local player's properties are
    // set here before the caller carries on.
    if (const Room* room = rooms.CurrentRoom()) {
        PhotonDebugLog::Log(texts.recovered.arg(room->name, PhotonDebugLog::Players()));
        rooms.SetLocalPlayerProperties(MatchPlayerData::CreateLocalPlayerProperties());
        if (onRecoveredInRoom) onRecoveredInRoom();
    } else if (onTimeoutOutsideRoom) {
        onTimeoutOutsideRoom();
    }
}

}  // namespace kestrun
