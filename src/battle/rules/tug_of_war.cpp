/*
 * Moves the bar by the difference in barking power and judges the result, either at the thresholds
 * or from wherever the bar stands.
 */
#include "battle/rules/tug_of_war.h"

#include "engine/maths.h"

namespace kestrun {

void TugOfWar::Push(const TugRules& rules, float localPower, float opponentPower, float seconds) {
    // With the default speed, power 1 against 0.5 moves the bar by 0.21 in a second, from 0.5 to
    // 0.71.
    rightFillAmount = Clamp01(rightFillAmount + (localPower - opponentPower) * rules.tugSpeed * seconds);
    localPowerTotal += Clamp01(localPower);
    opponentPowerTotal += Clamp01(opponentPower);
}

std::optional<bool> TugOfWar::ResultByThreshold(const TugRules& rules) const {
    if (rightFillAmount >= rules.loseRightFillThreshold) return true;
    if (rightFillAmount <= rules.winRightFillThreshold) return false;
    return std::nullopt;
}

bool TugOfWar::DetermineDidWinByCurrentBar() const {
    if (std::abs(rightFillAmount - 0.5f) <= 0.001f) return localPowerTotal >= opponentPowerTotal;
    return rightFillAmount > 0.5f;
}

float TugOfWar::GetResultLocalPowerPercent(bool didWin) const {
    const float total = localPowerTotal + opponentPowerTotal;
    // Totals of 30 and 70 show 70 for a local win and 30 for a loss; an even split shows 51 or 49.
    const float share = total > 0 ? 100 * localPowerTotal / total : 50;
    return didWin ? std::clamp(std::max(share, 100 - share), 51.0f, 100.0f)
                  : std::clamp(std::min(share, 100 - share), 0.0f, 49.0f);
}

}  // namespace kestrun
