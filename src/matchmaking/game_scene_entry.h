#pragma once

#include <functional>

#include "engine/behaviour.h"

namespace kestrun {

/// How both matchmakers take their players into the battle: the master client closes the room and loads
/// the scene for everyone in it, the others follow, and one left waiting loads it when the master is gone.
class GameSceneEntry {
public:
    static constexpr auto GameSceneName = "Game";

    /// `isWaiting` says whether the owner still waits to enter; `logPrefix` opens the fallback's lines, and
    /// `fallbackDelay`, the owner's tunable, is its period, of which less than 1 s counts as 1 s.
    GameSceneEntry(Behaviour& owner, QString logPrefix, std::function<bool()> isWaiting,
                   const float& fallbackDelay)
        : owner(owner),
          logPrefix(std::move(logPrefix)),
          isWaiting(std::move(isWaiting)),
          fallbackDelay(fallbackDelay) {}

    void LoadGameSceneAsMaster(const QString& logMessage);
    void LoadGameSceneLocally(const QString& logMessage);

    /// Checks every period whether the master has gone, for as long as the owner waits.
    void StartSceneSyncFallback();
    void StopSceneSyncFallback() { fallback.Stop(); }

    // What a waiting client does when the room changes under it.
    void OnPlayerLeft();
    void OnMasterClientSwitched(const QString& logMessage);

private:
    Routine SceneSyncFallback();

    Behaviour& owner;
    QString logPrefix;
    std::function<bool()> isWaiting;
    const float& fallbackDelay;
    RoutineHandle fallback;
};

}  // namespace kestrun
