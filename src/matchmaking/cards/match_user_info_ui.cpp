/*
 * Fills one player's card and switches it on, passing the name through the player name filter.
 */
#include "matchmaking/cards/match_user_info_ui.h"

#include "core/player/match_player_data.h"

namespace kestrun {

void MatchUserInfoUI::Show(const QString& playerName, int score, const RankProgressionConfig* rankConfig,
                           const QString& avatarId) {
    Object().SetActive(true);
    SetText(scoreText, QString::number(score));
    SetText(nameText, MatchPlayerData::FilterPlayerName(playerName));
    const RankMilestone* rank = rankConfig ? rankConfig->GetRankForScore(score) : nullptr;
    // A missing config, a score without a rank or a missing database hands over an empty sprite
    // instead of skipping the call.
    ShowSprite(rankImage, rank ? rank->RankImage() : Sprite());
    ShowSprite(avatarImage, avatarDatabase ? avatarDatabase->GetAvatarSprite(avatarId) : Sprite());
}

}  // namespace kestrun
