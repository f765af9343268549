/*
 * Fills the popup that closes a battle from a finished result. Show can run again for the same
 * battle with corrected figures: it overwrites what is displayed, while seenChange remembers the
 * local change shown last, so that SeenScore receives just the difference. Shown with 12 and then
 * with 15, it passes on 12 and then 3.
 */
#include "battle/game_result_ui.h"

#include <utility>

#include "core/player/match_player_data.h"
#include "core/scores/seen_score.h"
#include "core/text/kestrun_localized_text.h"
#include "engine/maths.h"

namespace kestrun {

void GameResultUI::Show(const GameResultData& data, const RankProgressionConfig* rankConfig) {
    SetActive(resultPopup, true);
    SetShowsWin(data.DidWin);
    SetCounts(data.Counts);
    // Exactly one of the two labels gets text: a battle that does not count empties the result and
    // fills the notice.
    SetText(resultText, !data.Counts  ? QString()
                        : data.DidWin ? KestrunLocalizedText::Get(winText, "WIN")
                                      : KestrunLocalizedText::Get(loseText, "LOSE"));
    SetText(noticeText, data.Counts ? QString()
                                    : KestrunLocalizedText::Get(
                                          doesNotCountText, "Connection lost: this battle does not count"));
    // Seen once, however often the result is shown again with the server's figure.
    SeenScore::SawChange(data.LocalPointChange - std::exchange(seenChange, data.LocalPointChange));
    SetLocalPointChange(data.LocalPointChange);
    SetOpponentPointChange(data.OpponentPointChange);
    SetText(localPointChangeText, FormatPointChange(data.LocalPointChange));
    SetText(opponentPointChangeText, FormatPointChange(data.OpponentPointChange));
    SetText(localNameText, MatchPlayerData::FilterPlayerName(data.LocalName));
    SetText(opponentNameText, MatchPlayerData::FilterPlayerName(data.OpponentName));
    SetText(localPowerText, QString::number(RoundToInt(data.LocalPowerPercent)) + '%');
    SetText(opponentPowerText, QString::number(RoundToInt(data.OpponentPowerPercent)) + '%');
    SetRankImage(localRankImage, rankConfig, data.LocalScoreAfter);
    SetRankImage(opponentRankImage, rankConfig, data.OpponentScoreAfter);
    // The slider is optional and runs from 0 to 1, so 62.5 percent becomes 0.625.
    if (localPowerSlider) {
        localPowerSlider->SetMinValue(0);
        localPowerSlider->SetMaxValue(1);
        localPowerSlider->SetValue(Clamp01(data.LocalPowerPercent / 100));
    }
}

// The sign is printed for gains too: 12 gives "+12", -7 gives "-7" and 0 gives "+0".
QString GameResultUI::FormatPointChange(int change) {
    return QString::asprintf("%+d", change);
}

void GameResultUI::SetRankImage(Picture* image, const RankProgressionConfig* rankConfig, int score) {
    // Without a config, or without a rank for the score, the image is handed an empty sprite.
    const RankMilestone* rank = rankConfig ? rankConfig->GetRankForScore(score) : nullptr;
    SetSprite(image, rank ? rank->RankImage() : Sprite());
}

}  // namespace kestrun
