/*
 * Keeps the latest prefixed line whether or not the console and toast switches let it out, and
 * words the room client's state as short texts.
 */
#include "core/realtime/photon_debug_log.h"

#include "core/ui/toast_manager.h"
#include "engine/log.h"
#include "services/rooms/game_rooms.h"

namespace kestrun {

void PhotonDebugLog::Log(const QString& message) {
    const QString line = State().lastMessage = "[Photon] " + message;
    // Qualified, because the plain name would find this class's own Log and call it again without
    // end.
    if (EnableConsole()) kestrun::Log(line);
    if (EnableToast()) ToastManager::Show(line);
}

QString PhotonDebugLog::Connection() {
    return "Server=" + ServerName(Rooms().CurrentState()) + " State=" + ToString(Rooms().CurrentState());
}

QString PhotonDebugLog::Players() {
    const Room* room = Rooms().CurrentRoom();
    return room ? QString("%1/%2").arg(room->players.size()).arg(room->maxPlayers) : "-";
}

QString PhotonDebugLog::RoomName() {
    return Rooms().InRoom() ? Rooms().CurrentRoom()->name : "-";
}

}  // namespace kestrun
