#pragma once

#include <optional>

#include "engine/field.h"

namespace kestrun {

struct TugRules {
    Q_GADGET
    QML_ANONYMOUS

public:
    // Named from the right-hand player's side: the local player loses at the first and wins at the second.
    FIELD(float, winRightFillThreshold, 0.02f)
    FIELD(float, loseRightFillThreshold, 0.98f)
    FIELD(float, playerBarkPowerMultiplier, 2)
    /// How far the bar moves in a second of full power against silence.
    FIELD(float, tugSpeed, 0.42f)

    bool operator==(const TugRules&) const = default;
};

/// The bar, and how much each side has barked for it.
struct TugOfWar {
    /// The local player's share.
    float rightFillAmount = 0.5f;
    float localPowerTotal = 0;
    float opponentPowerTotal = 0;

    /// One frame of barking, with both powers from 0 to 1.
    void Push(const TugRules& rules, float localPower, float opponentPower, float seconds);

    /// Whether the local player won, once the bar has reached an end.
    std::optional<bool> ResultByThreshold(const TugRules& rules) const;

    /// For a battle that is cut off. A bar in the middle is decided by who barked more.
    bool DetermineDidWinByCurrentBar() const;

    /// The local share of the barking, arranged so that the winner always shows the larger one.
    float GetResultLocalPowerPercent(bool didWin) const;
};

}  // namespace kestrun
