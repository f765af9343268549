#pragma once

#include <functional>

#include "battle/battle_room.h"
#include "engine/behaviour.h"

namespace kestrun {

/// How both matchmakers take their players into the battle: the master client closes the room and loads
/// the scene for everyone in it, the others follow, and one left waiting loads it when the master is gone.
class GameSceneEntry {
public:
    static constexpr auto GameSceneName = "Game";
    /// The fallback's period, unless its owner tunes it.
    static constexpr float DefaultFallbackDelay = 6;

    /// `isWaiting` says whether the owner still waits to enter; `logPrefix` opens the fallback's lines, and
    /// `fallbackDelay`, the owner's tunable, is its period, of which less than 1 s counts as 1 s.
    /// `onGiveUp` takes the owner back to the lobby when the master never loads the battle.
    GameSceneEntry(Behaviour& owner, QString logPrefix, std::function<bool()> isWaiting,
                   const float& fallbackDelay, std::function<void()> onGiveUp)
        : owner(owner),
          logPrefix(std::move(logPrefix)),
          isWaiting(std::move(isWaiting)),
          fallbackDelay(fallbackDelay),
          onGiveUp(std::move(onGiveUp)) {}

    void LoadGameSceneAsMaster(const QString& logMessage);
    void LoadGameSceneLocally(const QString& logMessage);

    /// Checks every period whether the master has gone, for as long as the owner waits. A master that is
    /// still there but has not loaded the battle counts as gone once the checks have waited
    /// `BattleRoom::MaxWaitForMasterSeconds`: one that acts loads it within its own 2 s delay, or after a
    /// slow energy spend (12 s at most), well within it.
    void StartSceneSyncFallback();
    void StopSceneSyncFallback() {
        fallback.Stop();
        waitedSeconds = 0;
    }

    // What a waiting client does when the room changes under it.
    void OnPlayerLeft();
    void OnMasterClientSwitched(const QString& logMessage);

private:
    Routine SceneSyncFallback();

    Behaviour& owner;
    QString logPrefix;
    std::function<bool()> isWaiting;
    const float& fallbackDelay;
    std::function<void()> onGiveUp;
    RoutineHandle fallback;
    /// By the checks of the current wait.
    float waitedSeconds = 0;
};

}  // namespace kestrun
