#pragma once

#include <optional>

#include "core/player/avatar_database.h"
#include "core/player/rank_progression_config.h"
#include "core/scores/leaderboard_api_client.h"
#include "engine/localization.h"
#include "engine/ui/label.h"

namespace kestrun {

/// One row of a ranking: place, name, avatar, rank and score. A tap on a player's row opens their profile.
class RankingItemUI : public Behaviour {
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr auto DefaultPlayerNameFallback = "Player";
    /// The place of a banned or unranked player.
    static constexpr auto NoRankText = "---";

    REFERENCE(Picture, avatarImage)
    REFERENCE(Label, rankNumberText)
    REFERENCE(Label, playerNameText)
    REFERENCE(Picture, rankLogoImage)
    REFERENCE(Label, rankNameText)
    REFERENCE(Label, scoreText)
    FIELD(kestrun::LocalizedString, defaultPlayerNameText, "player.default")

    /// A blank `scoreOverrideText` shows the score.
    void Show(const std::optional<RankingEntryData>& data, const AvatarDatabase* avatarDatabase,
              const RankProgressionConfig* rankConfig, const QString& scoreOverrideText = {});
    void Hide();

    const std::optional<RankingEntryData>& CurrentData() const { return currentData; }

protected:
    void OnEnable() override;

private:
    void Fill();
    void OnPointerClick();

    std::optional<RankingEntryData> currentData;
    // Kept for a redraw in another language.
    QPointer<const AvatarDatabase> shownAvatars;
    QPointer<const RankProgressionConfig> shownRanks;
    QString shownScoreText;
};

/// Skips a missing row.
inline void Hide(RankingItemUI* row) {
    if (row) row->Hide();
}

}  // namespace kestrun
