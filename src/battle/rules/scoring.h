#pragma once

#include "engine/field.h"
#include "engine/random.h"

namespace kestrun {

struct ScoringRules {
    Q_GADGET
    QML_ANONYMOUS

public:
    FIELD(int, minPointChange, 10)
    FIELD(int, maxPointChange, 20)
    // From the first lead to the second, a loser's range grows to the one "at full gap".
    FIELD(int, highScoreLossPenaltyGapStart, 1000)
    FIELD(int, highScoreLossPenaltyGapFull, 3000)
    FIELD(int, highScoreLossPenaltyMinAtFullGap, 30)
    FIELD(int, highScoreLossPenaltyMaxAtFullGap, 60)

    bool operator==(const ScoringRules&) const = default;
};

struct PointChanges {
    int local = 0;
    int opponent = 0;
};

/// Points lost against a player with `winnerScore`; a favourite who loses pays more.
int CalculateLossPenalty(const ScoringRules& rules, int loserScore, int winnerScore, Random& random);

PointChanges DrawPointChanges(const ScoringRules& rules, bool didWin, int localScore, int opponentScore,
                              Random& random);

/// Never below 0.
int ScoreAfter(int score, int change);

}  // namespace kestrun
