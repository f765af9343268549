/*
 * Closes a room connection that is up but in no room, when the lobby scene loads or when a caller
 * asks. Both paths go through TryDisconnectIfIdle on the one shared object, which also holds the
 * lobby's name.
 */
#include "core/realtime/photon_pun_idle_disconnect.h"

#include "core/realtime/photon_debug_log.h"
#include "engine/text.h"
#include "services/rooms/game_rooms.h"

namespace kestrun {

void PhotonPunIdleDisconnect::Bootstrap() {
    // The unique connection keeps a repeated call from adding a second check for each load.
    connect(&App().scenes, &Scenes::SceneLoaded, &App().State<PhotonPunIdleDisconnect>(),
            &PhotonPunIdleDisconnect::TryDisconnectIfIdle, Qt::UniqueConnection);
}

void PhotonPunIdleDisconnect::DisconnectIfIdleInLobby(const QString& sceneName) {
    auto& self = App().State<PhotonPunIdleDisconnect>();
    self.lobbySceneName = OrIfBlank(sceneName, DefaultLobbySceneName);
    self.TryDisconnectIfIdle(App().scenes.ActiveName());
}

bool PhotonPunIdleDisconnect::IsLobbyScene(const QString& sceneName) const {
    return sceneName.compare(lobbySceneName, Qt::CaseInsensitive) == 0;
}

void PhotonPunIdleDisconnect::TryDisconnectIfIdle(const QString& sceneName) const {
    GameRooms& client = Rooms();
    // A connection that is already closing does not count as idle, so the notice is not sent for
    // it again.
    const bool isIdle =
        client.IsConnected() && !client.InRoom() && client.CurrentState() != RoomClient::State::Disconnecting;
    if (!isIdle || !IsLobbyScene(sceneName)) return;
    PhotonDebugLog::Log("PUN idle in lobby, disconnecting to free CCU");
    emit App().State<PhotonPunIdleDisconnect>().IdleDisconnecting();
    client.Disconnect();
}

}  // namespace kestrun
