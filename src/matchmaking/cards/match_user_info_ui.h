#pragma once

#include "core/player/avatar_database.h"
#include "core/player/rank_progression_config.h"
#include "engine/ui/label.h"

namespace kestrun {

/// One player's card in the matching popup: score, name, rank and avatar.
class MatchUserInfoUI : public Behaviour {
    Q_OBJECT
    QML_ELEMENT

public:
    REFERENCE(Label, scoreText)
    REFERENCE(Label, nameText)
    REFERENCE(Picture, rankImage)
    REFERENCE(Picture, avatarImage)
    REFERENCE(AvatarDatabase, avatarDatabase)

    /// The name may come filtered already: filtering twice changes nothing.
    void Show(const QString& playerName, int score, const RankProgressionConfig* rankConfig,
              const QString& avatarId = {});
    void Hide() { Object().SetActive(false); }
};

}  // namespace kestrun
