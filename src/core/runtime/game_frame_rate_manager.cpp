#include "core/runtime/game_frame_rate_manager.h"

namespace kestrun {

GameFrameRateManager& GameFrameRateManager::EnsureInstance() {
    // One that is found among the loaded objects may not have woken yet.
    if (!Instance()) ApplyFrameRate();
    return SingleInstance::EnsureInstance();
}

void GameFrameRateManager::Awake() {
    if (ClaimInstanceForRun()) ApplyFrameRate();
}

void GameFrameRateManager::OnApplicationFocus(bool hasFocus) {
    if (hasFocus) ApplyFrameRate();
}

void GameFrameRateManager::OnApplicationPause(bool isPaused) {
    if (!isPaused) ApplyFrameRate();
}

void GameFrameRateManager::ApplyFrameRate() {
    App().vSyncCount = 0;
    App().targetFrameRate = 60;
}

}  // namespace kestrun
