/*
 * Loads the battle scene for a matched player: through the room when this client is its master,
 * locally when no room is left. A client that waits for the master runs a fallback check, which
 * starts itself again after each period until the owner stops waiting, the scene is active, this
 * client loads it or the wait grows too long.
 */
#include "matchmaking/game_scene_entry.h"

#include "core/realtime/photon_debug_log.h"
#include "services/rooms/game_rooms.h"

namespace kestrun {

void GameSceneEntry::LoadGameSceneAsMaster(const QString& logMessage) {
    GameRooms& rooms = Rooms();
    if (!rooms.CurrentRoom()) return LoadGameSceneLocally(logMessage + " Room missing.");
    PhotonDebugLog::Log(logMessage);
    // Also resets waitedSeconds, so the next wait starts from zero.
    StopSceneSyncFallback();
    rooms.CloseRoom();
    rooms.LoadLevel(GameSceneName);
}

void GameSceneEntry::LoadGameSceneLocally(const QString& logMessage) {
    PhotonDebugLog::Log(logMessage);
    StopSceneSyncFallback();
    App().scenes.Load(GameSceneName);
}

void GameSceneEntry::StartSceneSyncFallback() {
    if (!fallback) fallback = owner.StartRoutine(SceneSyncFallback());
}

Routine GameSceneEntry::SceneSyncFallback() {
    const float period = std::max(1.0f, fallbackDelay);
    co_await RealSeconds(period);
    // Cleared before the branches: StartSceneSyncFallback does nothing while the handle is set,
    // and the loads and onGiveUp stop this handle, which would otherwise be the running routine.
    fallback = {};
    if (!isWaiting() || App().scenes.ActiveName() == GameSceneName) co_return;
    const QString prefix = logPrefix + " scene sync fallback: ";
    if (!Rooms().CurrentRoom()) {
        LoadGameSceneLocally(prefix + "room missing, loading Game locally.");
    } else if (Rooms().IsMasterClient()) {
        LoadGameSceneAsMaster(prefix + "local client is master, loading Game scene.");
    } else if ((waitedSeconds += period) >= BattleRoom::MaxWaitForMasterSeconds) {
        // With the default period the sum grows 6, 12, 18 and so on, and this branch is taken at
        // the first check that reaches the limit.
        PhotonDebugLog::Log(prefix + "master never loaded the battle, leaving the room.");
        waitedSeconds = 0;
        if (onGiveUp) onGiveUp();
    } else {
        PhotonDebugLog::Log(prefix + "still waiting for master scene sync.");
        // Starts again without StopSceneSyncFallback, which would reset the sum and let the wait
        // go on forever.
        StartSceneSyncFallback();
    }
}

void GameSceneEntry::OnPlayerLeft() {
    if (isWaiting()) StartSceneSyncFallback();
}

void GameSceneEntry::OnMasterClientSwitched(const QString& logMessage) {
    if (isWaiting() && Rooms().IsMasterClient()) LoadGameSceneAsMaster(logMessage);
}

}  // namespace kestrun
