/*
 * Shows the player's score and rank in the lobby and keeps them in step with the server. The score
 * is not held here: Refresh reads it from MatchPlayerData on enabling, on a change of language,
 * after SetScore and when the client reports a server score. A sync submits the statistics, and
 * isSyncingScore lets this widget have only one such request out at a time.
 */
#include "community/rankings/lobby_rank_ui.h"

#include "community/rankings/rank_progress.h"
#include "core/player/match_player_data.h"
#include "core/scores/leaderboard_api_client.h"
#include "core/scores/seen_score.h"
#include "core/text/kestrun_localized_text.h"
#include "core/ui/toast_manager.h"
#include "engine/log.h"

namespace kestrun {

void LobbyRankUI::OnEnable() {
    ListenWhileEnabled(&App().localization, &Localization::SelectedLocaleChanged, &LobbyRankUI::Refresh);
    // Whoever brought it: this widget's sync, the leaderboard's or the profile's.
    ListenWhileEnabled(&LeaderboardApiClient::EnsureInstance(), &LeaderboardApiClient::ServerScoreTaken,
                       &LobbyRankUI::OnServerScoreTaken);
    // The stored score is shown first, without waiting for the server.
    Refresh();
    if (syncScoreFromServerOnEnable) SyncScoreFromServer();
    if (syncIntervalSeconds > 0) StartRoutine(KeepInSync());
}

void LobbyRankUI::OnServerScoreTaken() {
    Refresh();
    // Until hasStarted is set the change is not taken, so it is left for a later notice.
    if (hasStarted) TellUnseenScoreChange();
}

void LobbyRankUI::TellUnseenScoreChange() {
    const int change = SeenScore::TakeUnseenChange();
    if (change == 0) return;
    // The sign is written for gains too: 15 gives "+15" and -8 gives "-8".
    const QString figure = QString::asprintf("%+d", change);
    Log("[Leaderboard] The score moved by " + figure + " where no result showed it, to " +
        QString::number(GetCurrentScore()));
    ToastManager::Show(
        KestrunLocalizedText::Get(unseenChangeText, "Your score changed by {0} while you were away")
            .replace("{0}", figure));
}

Routine LobbyRankUI::KeepInSync() {
    for (;;) {
        // Waits before the first sync, as OnEnable can already have made one.
        co_await RealSeconds(syncIntervalSeconds);
        SyncScoreFromServer();
    }
}

void LobbyRankUI::Refresh() {
    const int score = GetCurrentScore();
    for (Label* text : {scoreTextPrimary.data(), scoreTextSecondary.data()})
        SetText(text, QString::number(score));

    const RankProgress shown = rankConfig ? RankProgress::Of(rankConfig->Ranks(), score) : RankProgress();
    ShowSprite(currentRankImage, shown.current ? shown.current->RankImage() : Sprite());
    ShowSprite(nextRankImage, shown.next ? shown.next->RankImage() : Sprite());
    SetText(rankNameText, shown.current ? shown.current->RankName() : QString());
    if (rankProgressSlider) {
        // The range goes in before the value, so that the progress is set against 0 to 1 and not
        // against the slider's earlier limits.
        rankProgressSlider->SetMinValue(0);
        rankProgressSlider->SetMaxValue(1);
        rankProgressSlider->SetValue(shown.progress);
    }
}

void LobbyRankUI::SyncScoreFromServer() {
    if (isSyncingScore) return;
    // Success and failure both clear this; if either did not, later syncs would return at the test
    // above.
    isSyncingScore = true;
    // The client has stored the server's score by the time that it succeeds.
    LeaderboardApiClient::SubmitCurrentPlayerStats({this,
                                                    [this] {
                                                        isSyncingScore = false;
                                                        Refresh();
                                                    }},
                                                   {this, [this](const QString&) { isSyncingScore = false; }},
                                                   true);
}

void LobbyRankUI::SetScore(int score) {
    // Stored first, because Refresh reads the score back from the store. Nothing is sent to the
    // server here.
    MatchPlayerData::SavePlayerScore(score);
    Refresh();
}

int LobbyRankUI::GetCurrentScore() {
    return MatchPlayerData::PlayerScore();
}

}  // namespace kestrun
