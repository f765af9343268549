/*
 * Keeps the score last shown to the player in the settings store and reports a difference once.
 */
#include "core/scores/seen_score.h"

#include "core/player/match_player_data.h"
#include "engine/application.h"

namespace kestrun {

void SeenScore::SawChange(int change) {
    SettingsStore& settings = App().settings;
    // Before any lobby, the first one takes the stored score as seen.
    if (change == 0 || !settings.HasKey(PlayerScoreSeenKey)) return;
    // Held at 0: 10 seen and a change of -30 give 0.
    settings.SetInt(PlayerScoreSeenKey, std::max(0, settings.GetInt(PlayerScoreSeenKey) + change));
    settings.Save();
}

int SeenScore::TakeUnseenChange() {
    SettingsStore& settings = App().settings;
    const int stored = MatchPlayerData::PlayerScore();
    const int change = settings.HasKey(PlayerScoreSeenKey) ? stored - settings.GetInt(PlayerScoreSeenKey) : 0;
    // The first call just stores a baseline. Later, 100 seen and 80 stored give -20, then 0.
    if (change != 0 || !settings.HasKey(PlayerScoreSeenKey)) {
        settings.SetInt(PlayerScoreSeenKey, stored);
        settings.Save();
    }
    return change;
}

}  // namespace kestrun
