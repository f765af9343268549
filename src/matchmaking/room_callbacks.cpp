/*
 * Connects the room client's events to the virtual handlers of RoomCallbacks. Pointers to virtual
 * members still dispatch virtually, so an event reaches the override in the derived matchmaker, or
 * an empty base body where there is none. A derived class that overrides OnEnable has to call this
 * one, or these connections are not made.
 */
#include "matchmaking/room_callbacks.h"

namespace kestrun {

void RoomCallbacks::OnEnable() {
    GameRooms* rooms = &Rooms();
    ListenWhileEnabled(rooms, &RoomClient::ConnectedToMaster, &RoomCallbacks::OnConnectedToMaster);
    ListenWhileEnabled(rooms, &RoomClient::Disconnected, &RoomCallbacks::OnDisconnected);
    ListenWhileEnabled(rooms, &RoomClient::CreatedRoom, &RoomCallbacks::OnCreatedRoom);
    ListenWhileEnabled(rooms, &RoomClient::JoinedRoom, &RoomCallbacks::OnJoinedRoom);
    ListenWhileEnabled(rooms, &RoomClient::LeftRoom, &RoomCallbacks::OnLeftRoom);
    ListenWhileEnabled(rooms, &RoomClient::JoinRandomFailed, &RoomCallbacks::OnJoinRandomFailed);
    ListenWhileEnabled(rooms, &RoomClient::CreateRoomFailed, &RoomCallbacks::OnCreateRoomFailed);
    ListenWhileEnabled(rooms, &RoomClient::JoinRoomFailed, &RoomCallbacks::OnJoinRoomFailed);
    ListenWhileEnabled(rooms, &RoomClient::PlayerEnteredRoom, &RoomCallbacks::OnPlayerEnteredRoom);
    ListenWhileEnabled(rooms, &RoomClient::PlayerLeftRoom, &RoomCallbacks::OnPlayerLeftRoom);
    ListenWhileEnabled(rooms, &RoomClient::MasterClientSwitched, &RoomCallbacks::OnMasterClientSwitched);
    // A lambda is needed because the handler takes only the actor number; the Properties argument
    // is dropped.
    ListenWhileEnabled(rooms, &RoomClient::PlayerPropertiesChanged,
                       [this](int actorNumber, const Properties&) { OnPlayerPropertiesUpdate(actorNumber); });
}

}  // namespace kestrun
