/*
 * Produces a simulated opponent's barking, one message per frame. The constructor fixes the
 * rhythm, power range and burst lengths; UpdateBotOpponent then plays the running burst, starts
 * one that is due, or reports silence. The random source is held by reference, so it must outlive
 * the model.
 */
#include "battle/rules/bot_model.h"

namespace kestrun {
namespace {

/// From 0 up to 1 and back down, once every 2 of `x`.
float TriangleWave(double x) {
    // Values of 0, 0.5, 1 and 1.5 give 0, 0.5, 1 and 0.5.
    return static_cast<float>(1 - std::abs(x - 2 * std::floor(x / 2) - 1));
}

}  // namespace

BotModel::BotModel(const BotRules& rules, int strength, double now, Random& random)
    : rules(rules),
      botStrength01(Clamp01(static_cast<float>(strength) / std::max(1, rules.maxBotStrength))),
      botPattern(static_cast<Pattern>(random.RangeInt(0, 3))),
      botPatternSeed(random.Range(0, 100)),
      botMinPower(Clamp01(0.55f * Drive())),
      botMaxPower(Clamp01(1.35f * Drive())),
      botMinBurst(0.2f * botStrength01 + 0.08f),
      botMaxBurst(0.57f * botStrength01 + 0.18f),
      random(random) {
    ScheduleNextBotBurst(now);
}

BarkMessage BotModel::UpdateBotOpponent(double now) {
    // Drawn on each call, even when no burst starts, so the sequence of random numbers depends on
    // the number of frames.
    const float target = GetBotTargetPower(now);
    if (now < botBurstEndTime) return {Clamp01(botBurstPower * GetBotPulseMultiplier(now)), true};

    // The frame that starts a burst still returns silence; the burst is heard from the next call
    // on.
    if (now >= botNextBurstTime) {
        botBurstPower = Clamp01(target + random.Range(-rules.botJitterAmount, rules.botJitterAmount));
        botBurstEndTime = now + random.Range(botMinBurst, botMaxBurst);
        // Counted from this burst's start, so a strong bot hardly stops for breath.
        ScheduleNextBotBurst(now);
    }
    return {};
}

void BotModel::ScheduleNextBotBurst(double now) {
    // The factor falls from 1.25 for the weakest bot to 0.45 for the strongest, which turns the
    // default range of 0.2 to 0.9 seconds into 0.09 to 0.405.
    botNextBurstTime =
        now + (1.25f - 0.8f * botStrength01) * random.Range(rules.botMinPause, rules.botMaxPause);
}

float BotModel::GetBotTargetPower(double now) {
    const float base = random.Range(botMinPower, botMaxPower);
    switch (botPattern) {
        case Pattern::Steady: break;
        case Pattern::Wandering:
            return base * (PerlinNoise(botPatternSeed, 1.8 * now) > 0.58f ? 1.35f : 0.65f);
        case Pattern::Swelling: return base * Lerp(0.55f, 1.35f, TriangleWave(0.9 * now + botPatternSeed));
        case Pattern::Erratic: return base * (random.Value() > 0.72f ? 1.55f : 0.75f);
    }
    return base;
}

// Shapes the power within a burst, while the target only sets its level at the start. Results
// above 1 are clamped by the caller.
float BotModel::GetBotPulseMultiplier(double now) {
    switch (botPattern) {
        case Pattern::Steady: break;
        case Pattern::Wandering: return PerlinNoise(botPatternSeed + 10, 8 * now) > 0.48f ? 1 : 0.25f;
        case Pattern::Swelling: return Lerp(0.65f, 1.2f, TriangleWave(3 * now + botPatternSeed));
        case Pattern::Erratic: return random.Value() > 0.18f ? 1 : 0.1f;
    }
    return 1;
}

}  // namespace kestrun
