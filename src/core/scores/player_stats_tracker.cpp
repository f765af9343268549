/*
 * Gathers frame time into whole online seconds and counts matches in the settings store, then
 * submits the totals through LeaderboardApiClient, which reads them back from here.
 */
#include "core/scores/player_stats_tracker.h"

#include "core/scores/leaderboard_api_client.h"
#include "engine/maths.h"

namespace kestrun {

int PlayerStatsTracker::Count(const char* key) {
    return std::max(0, App().settings.GetInt(key));
}

void PlayerStatsTracker::AddInt(const char* key, int amount) {
    if (amount > 0) App().settings.SetInt(key, SaturatingAdd(Count(key), amount));
}

void PlayerStatsTracker::RegisterMatch(const char* key) {
    AddInt(key, 1);
    App().settings.Save();
    SubmitStatsNow();
}

// The save and submit timers run separately.
void PlayerStatsTracker::Update() {
    // The first frame after a pause is as long as the pause.
    const float seconds = Clamp01(App().time.realDelta);
    wholeSecondBuffer += seconds;
    saveTimer += seconds;
    submitTimer += seconds;

    MoveWholeSeconds();
    if (saveTimer >= saveInterval) {
        saveTimer = 0;
        App().settings.Save();
    }
    if (submitTimer >= submitInterval) {
        submitTimer = 0;
        SubmitStats();
    }
}

void PlayerStatsTracker::OnApplicationPause(bool isPaused) {
    if (!isPaused) return;
    FlushAndSave();
    SubmitStats();
}

void PlayerStatsTracker::MoveWholeSeconds() {
    const int whole = static_cast<int>(wholeSecondBuffer);
    // The fraction stays behind: 1.25 stores 1 second and carries 0.25 on, so no time is lost to
    // rounding.
    wholeSecondBuffer -= whole;
    AddInt(OnlineSecondsKey, whole);
}

void PlayerStatsTracker::FlushAndSave() {
    MoveWholeSeconds();
    App().settings.Save();
}

void PlayerStatsTracker::SubmitStats() {
    // While a submit is under way the flag is already true and this returns. Success and failure
    // both clear it.
    if (std::exchange(isSubmitting, true)) return;
    const auto done = [this](const auto&...) { isSubmitting = false; };
    LeaderboardApiClient::SubmitCurrentPlayerStats({this, done}, {this, done}, false);
}

}  // namespace kestrun
