/*
 * Draws one ranking row from a kept copy of its entry. Show stores the entry, the two sources and
 * the score text, then Fill writes them to the labels and pictures. Enabling the row or changing
 * the language runs Fill again from the same state. Hide drops the entry, so that later redraws
 * and taps do nothing.
 */
#include "community/rankings/ranking_item_ui.h"

#include "community/profile/player_profile_popup_ui.h"
#include "core/player/match_player_data.h"
#include "core/text/kestrun_localized_text.h"

namespace kestrun {

void RankingItemUI::Show(const std::optional<RankingEntryData>& data, const AvatarDatabase* avatarDatabase,
                         const RankProgressionConfig* rankConfig, const QString& scoreOverrideText) {
    if (!data) return Hide();
    currentData = data;
    shownAvatars = avatarDatabase;
    shownRanks = rankConfig;
    shownScoreText = scoreOverrideText;
    // The fields are set before this, so that an OnEnable it sets off draws the new entry and not
    // the last one.
    Object().SetActive(true);
    Fill();
}

void RankingItemUI::Hide() {
    currentData.reset();
    Object().SetActive(false);
}

void RankingItemUI::Fill() {
    // Callers check currentData first, since reading an empty optional is undefined.
    const RankingEntryData& data = *currentData;
    SetText(rankNumberText, data.IsBanned() || data.rank <= 0 ? NoRankText : QString::number(data.rank));
    SetText(playerNameText,
            IsolateDirection(IsBlank(data.player_name)
                                 ? KestrunLocalizedText::Get(defaultPlayerNameText, DefaultPlayerNameFallback)
                                 : MatchPlayerData::FilterPlayerName(data.player_name)));
    SetText(scoreText, OrIfBlank(shownScoreText, QString::number(data.score)));
    ShowSprite(avatarImage, shownAvatars ? shownAvatars->GetAvatarSprite(data.avatar_id) : Sprite());
    // The rank follows the real score even where shownScoreText replaces the number, as on a
    // supporter's row.
    const RankMilestone* rank = shownRanks ? shownRanks->GetRankForScore(data.score) : nullptr;
    ShowSprite(rankLogoImage, rank ? rank->RankImage() : Sprite());
    SetText(rankNameText, rank ? rank->RankName() : QString());
}

void RankingItemUI::OnEnable() {
    // The language may have changed while the row was out of sight.
    if (currentData) Fill();
    Object().SetRaycastTarget(true);
    ListenWhileEnabled(&Object(), &GameObject::Clicked, &RankingItemUI::OnPointerClick);
    ListenWhileEnabled(&App().localization, &Localization::SelectedLocaleChanged, [this] {
        if (currentData) Fill();
    });
}

void RankingItemUI::OnPointerClick() {
    // A bot's row ignores the tap, and so does a row without an entry.
    if (currentData && !currentData->is_bot) PlayerProfilePopupUI::OpenProfile(*currentData);
}

}  // namespace kestrun
