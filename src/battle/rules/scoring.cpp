/*
 * Draws the points that a battle gives its winner and takes from its loser, and applies a change
 * to a score. The loss range widens once the loser led the winner by more than a set gap.
 */
#include "battle/rules/scoring.h"

#include "engine/maths.h"

namespace kestrun {

int CalculateLossPenalty(const ScoringRules& rules, int loserScore, int winnerScore, Random& random) {
    // Accepts the two limits in either order and raises negative ones to 0, so a penalty is never
    // negative here.
    const int low = std::max(0, std::min(rules.minPointChange, rules.maxPointChange));
    const int high = std::max({low, rules.minPointChange, rules.maxPointChange});
    const int gap = SaturatingSubtract(loserScore, winnerScore);
    const int gapStart = rules.highScoreLossPenaltyGapStart;
    if (gap <= gapStart) return random.RangeInt(low, high);

    // Kept above the start, so that the division below never has a zero divisor.
    const int gapFull = std::max(rules.highScoreLossPenaltyGapFull, gapStart + 1);
    const float t =
        static_cast<float>(SaturatingSubtract(gap, gapStart)) / SaturatingSubtract(gapFull, gapStart);
    // With the default rules a lead of 2000 gives t = 0.5, and the range 10 to 20 becomes 20 to
    // 40.
    const int lowAtFull = std::max(low, rules.highScoreLossPenaltyMinAtFullGap);
    const int highAtFull = std::max(lowAtFull, rules.highScoreLossPenaltyMaxAtFullGap);
    return random.RangeInt(RoundToInt(Lerp<float>(low, lowAtFull, t)),
                           RoundToInt(Lerp<float>(high, highAtFull, t)));
}

PointChanges DrawPointChanges(const ScoringRules& rules, bool didWin, int localScore, int opponentScore,
                              Random& random) {
    // By role, not by side, so that both ends of a battle draw alike from the same seed.
    const int gain = random.RangeInt(rules.minPointChange, rules.maxPointChange);
    const int loss = didWin ? CalculateLossPenalty(rules, opponentScore, localScore, random)
                            : CalculateLossPenalty(rules, localScore, opponentScore, random);
    return didWin ? PointChanges{gain, -loss} : PointChanges{-loss, gain};
}

int ScoreAfter(int score, int change) {
    return std::max(0, SaturatingAdd(score, change));
}

}  // namespace kestrun
