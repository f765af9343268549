#pragma once

#include "battle/game_player_slot_ui.h"

namespace kestrun {

/// Times are real seconds, distances canvas units.
struct EndAnimationRules {
    Q_GADGET
    QML_ANONYMOUS

public:
    FIELD(bool, playEndAnimation, true)
    FIELD(float, ramDuration, 0.35f)
    /// How far short of the loser the ram stops.
    FIELD(float, ramImpactOffset, 55)
    FIELD(float, winnerReturnDuration, 0.28f)
    FIELD(float, loserFlyDuration, 0.75f)
    FIELD(float, loserFlyDistance, 1200)
    FIELD(float, loserSpinDegrees, 900)
    FIELD(float, resultPopupDelayAfterReturn, 1)

    bool operator==(const EndAnimationRules&) const = default;
};

/// The winner rams the loser and walks back while the loser flies off, spinning. The flight is a second
/// routine on `runner`.
Routine PlayEndAnimation(Behaviour* runner, EndAnimationRules rules, QPointer<GamePlayerSlotUI> winner,
                         QPointer<GamePlayerSlotUI> loser);

}  // namespace kestrun
