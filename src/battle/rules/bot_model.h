#pragma once

#include "battle/rules/bark_message.h"
#include "engine/field.h"
#include "engine/random.h"

namespace kestrun {

struct BotRules {
    Q_GADGET
    QML_ANONYMOUS

public:
    FIELD(float, botMinPause, 0.2f)
    FIELD(float, botMaxPause, 0.9f)
    /// The strength of the strongest bot.
    FIELD(int, maxBotStrength, 100)
    FIELD(float, botJitterAmount, 0.18f)

    bool operator==(const BotRules&) const = default;
};

/// A simulated player: bursts and pauses in one of four rhythms. A stronger one barks harder, longer and
/// more often. Times are real seconds.
class BotModel {
public:
    enum class Pattern { Steady, Wandering, Swelling, Erratic };

    /// Picks this battle's rhythm and schedules the first burst.
    BotModel(const BotRules& rules, int strength, double now, Random& random);

    /// One frame.
    BarkMessage UpdateBotOpponent(double now);

    const BotRules rules;
    const float botStrength01;
    const Pattern botPattern;
    const float botPatternSeed;
    const float botMinPower;
    const float botMaxPower;
    const float botMinBurst;
    const float botMaxBurst;

private:
    float Drive() const { return 0.74f * botStrength01 + 0.08f; }
    void ScheduleNextBotBurst(double now);
    float GetBotTargetPower(double now);
    float GetBotPulseMultiplier(double now);

    Random& random;
    double botNextBurstTime = 0;
    double botBurstEndTime = 0;
    float botBurstPower = 0;
};

}  // namespace kestrun
