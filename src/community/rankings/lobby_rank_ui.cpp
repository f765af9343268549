#include "community/rankings/lobby_rank_ui.h"

#include "community/rankings/rank_progress.h"
#include "core/player/match_player_data.h"
#include "core/scores/leaderboard_api_client.h"

namespace kestrun {

void LobbyRankUI::OnEnable() {
    ListenWhileEnabled(&App().localization, &Localization::SelectedLocaleChanged, &LobbyRankUI::Refresh);
    Refresh();
    if (syncScoreFromServerOnEnable) SyncScoreFromServer();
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
        rankProgressSlider->SetMinValue(0);
        rankProgressSlider->SetMaxValue(1);
        rankProgressSlider->SetValue(shown.progress);
    }
}

void LobbyRankUI::SyncScoreFromServer() {
    if (isSyncingScore) return;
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
    MatchPlayerData::SavePlayerScore(score);
    Refresh();
}

int LobbyRankUI::GetCurrentScore() {
    return MatchPlayerData::PlayerScore();
}

}  // namespace kestrun
