/*
 * Checks the battle rules by themselves, with no scene, room or network: points, the bar, the bot
 * and the clock. Inputs are plain values, and times are passed in, so no test waits. Random draws
 * start from set seeds, which makes a failure repeat. Many expected numbers sit right at a limit
 * or a rounding step, so a small change in a formula shows up here.
 */
#include <gtest/gtest.h>

#include <map>

#include "battle/rules/battle_clock.h"
#include "battle/rules/bot_model.h"
#include "battle/rules/scoring.h"
#include "battle/rules/tug_of_war.h"

namespace kestrun {
namespace {

/// The smallest and the largest of many draws.
template <class Draw>
std::pair<int, int> DrawnRange(Draw draw) {
    // Each call starts again from the same seed. The widest range tested has 31 values, 30 to 60,
    // so a thousand draws can be counted on to reach both ends.
    Random random(1);
    std::vector<int> draws(1000);
    std::ranges::generate(draws, [&] { return draw(random); });
    return {std::ranges::min(draws), std::ranges::max(draws)};
}

// The table fits the basic 10 to 20 multiplied by the loser's lead over 1000, held between 1 and
// 3. A lead of 1150 gives 11.5 and 23, so 12 to 23; a lead of 1050 gives 10.5, which goes to the
// even 10. The rows with INT_MIN and INT_MAX have leads too wide for an int.
TEST(Scoring, AFavouriteWhoLosesPaysMore) {
    const struct {
        int loser, winner, least, most;
    } cases[] = {{0, 5000, 10, 20}, {1000, 0, 10, 20},    {1050, 0, 10, 21},
                 {1150, 0, 12, 23}, {2500, 1000, 15, 30}, {2000, 0, 20, 40},
                 {9000, 0, 30, 60}, {5, INT_MIN, 30, 60}, {INT_MIN, INT_MAX, 10, 20}};
    for (const auto& expected : cases) {
        EXPECT_EQ(DrawnRange([&](Random& r) {
                      return CalculateLossPenalty({}, expected.loser, expected.winner, r);
                  }),
                  std::pair(expected.least, expected.most))
            << expected.loser;
    }
}

TEST(Scoring, TheWinnerGainsAndTheLoserPaysTheirOwnPenalty) {
    // The second set has its bounds the wrong way round and must give the same ranges as the
    // default.
    for (const ScoringRules rules :
         {ScoringRules{}, ScoringRules{.minPointChange = 20, .maxPointChange = 10}}) {
        const auto range = [&](bool didWin, int local, int opponent, int PointChanges::*side) {
            // Picks one side of the pair by member pointer, so both sides go through the same
            // draws.
            return DrawnRange(
                [&](Random& r) { return DrawPointChanges(rules, didWin, local, opponent, r).*side; });
        };
        EXPECT_EQ(range(true, 0, 4000, &PointChanges::local), std::pair(10, 20));
        EXPECT_EQ(range(true, 0, 4000, &PointChanges::opponent), std::pair(-60, -30));
        EXPECT_EQ(range(false, 4000, 0, &PointChanges::local), std::pair(-60, -30));
        EXPECT_EQ(range(false, 4000, 0, &PointChanges::opponent), std::pair(10, 20));
    }
    // A score stays between 0 and INT_MAX: 5 less 12 stops at 0, and the sums at either end must
    // not wrap.
    EXPECT_EQ(ScoreAfter(5, -12), 0);
    EXPECT_EQ(ScoreAfter(INT_MAX - 3, 20), INT_MAX);
    EXPECT_EQ(ScoreAfter(INT_MIN, -20), 0);
}

TEST(Bar, FullPowerAgainstSilenceWinsInJustOverASecond) {
    TugOfWar bar;
    int frames = 0;
    // A frame adds 0.42 / 60 = 0.007. After 68 frames the bar is at 0.976, after 69 at 0.983, past
    // the 0.98 that wins. The bound of 100 keeps a bar that does not move from looping forever.
    for (; !bar.ResultByThreshold({}) && frames < 100; ++frames) bar.Push({}, 1, 0, 1.0f / 60);
    EXPECT_EQ(frames, 69);
    // The total adds up the power of each push without regard to its length in time.
    EXPECT_EQ(bar.localPowerTotal, 69);
    EXPECT_EQ(TugOfWar{0.98f}.ResultByThreshold({}), true);
    EXPECT_EQ(TugOfWar{0.02f}.ResultByThreshold({}), false);
}

TEST(Bar, ACutOffBattleGoesByTheBarThenByTheTotals) {
    // The fields are the bar, the local total and the opponent's. At 0.502 and 0.498 the bar
    // decides against the totals; at 0.5004 and 0.4996 it counts as even and the totals decide,
    // with a tie going to the local player.
    const std::pair<TugOfWar, bool> cases[] = {
        {{0.502f, 0, 9}, true}, {{0.498f, 9, 0}, false}, {{0.5004f, 1, 2}, false}, {{0.4996f, 2, 2}, true}};
    for (const auto& [bar, didWin] : cases)
        EXPECT_EQ(bar.DetermineDidWinByCurrentBar(), didWin) << bar.rightFillAmount;
}

TEST(Bar, TheWinnerAlwaysShowsTheLargerShare) {
    // The local share is 10 of 40, or 25 percent. A local winner is shown the larger part all the
    // same, and an even split becomes 51 to 49.
    const TugOfWar outbarked{0.5f, 10, 30};
    EXPECT_EQ(outbarked.GetResultLocalPowerPercent(true), 75);
    EXPECT_EQ(outbarked.GetResultLocalPowerPercent(false), 25);
    EXPECT_EQ(TugOfWar{}.GetResultLocalPowerPercent(true), 51);
    EXPECT_EQ(TugOfWar{}.GetResultLocalPowerPercent(false), 49);
}

TEST(Bot, StrengthSetsItsRanges) {
    // Strength counts as a share of the strongest, held between 0 and 1. For 5 of 100 the shortest
    // burst is 0.08 + 0.05 * (0.28 - 0.08) = 0.09. A strongest of 0 must not divide by zero and
    // gives the full ranges.
    const struct {
        int strength, strongest;
        float minPower, maxPower, minBurst, maxBurst;
    } cases[] = {{5, 100, 0.064f, 0.158f, 0.09f, 0.2085f},
                 {250, 100, 0.451f, 1, 0.28f, 0.75f},
                 {1, 0, 0.451f, 1, 0.28f, 0.75f},
                 {INT_MIN, 100, 0.044f, 0.108f, 0.08f, 0.18f}};
    Random random(1);
    for (const auto& expected : cases) {
        const BotModel bot({.maxBotStrength = expected.strongest}, expected.strength, 0, random);
        EXPECT_NEAR(bot.botMinPower, expected.minPower, 0.001);
        EXPECT_NEAR(bot.botMaxPower, expected.maxPower, 0.001);
        EXPECT_NEAR(bot.botMinBurst, expected.minBurst, 0.001);
        EXPECT_NEAR(bot.botMaxBurst, expected.maxBurst, 0.001);
    }
}

TEST(Bot, PausesAreCountedFromTheStartOfABurst) {
    Random random(1);
    BotModel bot({.botMinPause = 1, .botMaxPause = 1}, 0, 0, random);
    std::vector<double> starts;
    bool wasBarking = false;
    for (int milliseconds = 0; milliseconds < 4000; ++milliseconds) {
        const bool isBarking = bot.UpdateBotOpponent(milliseconds / 1000.0).isBarking;
        // The exchange stands first so that it runs on every step; a start is a step that barks
        // after one that did not.
        if (!std::exchange(wasBarking, isBarking) && isBarking) starts.push_back(milliseconds / 1000.0);
    }
    ASSERT_EQ(starts.size(), 3);
    // Bursts differ in length, yet the starts lie an even 1.25 seconds apart.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(starts[i], 1.25 * (i + 1), 0.005);
}

TEST(Bot, EveryRhythmPushesHarderWithStrength) {
    std::map<BotModel::Pattern, std::map<int, float>> meanPower;
    for (unsigned seed = 0; seed < 24; ++seed) {
        for (const int strength : {5, 40, 100}) {
            Random random(seed);
            BotModel bot({}, strength, 0, random);
            float sum = 0;
            for (int frame = 0; frame < 1800; ++frame) {
                const BarkMessage bark = bot.UpdateBotOpponent(5 + frame / 60.0);
                // A bot that is not barking must report a power of exactly 0.
                ASSERT_TRUE(bark.power >= 0 && bark.power <= (bark.isBarking ? 1 : 0));
                sum += bark.power;
            }
            meanPower[bot.botPattern][strength] = sum / 1800;
        }
    }
    // The seed picks the rhythm, and 24 seeds have to bring up all four.
    ASSERT_EQ(meanPower.size(), 4);
    for (auto& [pattern, mean] : meanPower) {
        EXPECT_LT(mean[5], 0.05);
        EXPECT_GT(mean[40], 2 * mean[5]);
        EXPECT_GT(mean[100], 2 * mean[40]);
    }
}

TEST(BattleClock, ServerTimeCountsRightAcrossItsWrap) {
    // The start lies 5000 ms on, which passes INT32_MAX by 4000 and lands on INT32_MIN + 3999.
    // Differences must still come out right: 800 ms after writing, 4.2 seconds are left.
    const std::int32_t written = INT32_MAX - 1000;
    const BattleClock clock{.isRoomBattle = true,
                            .hasStartTime = true,
                            .startServerTime = ServerTimeAfter(written, 5),
                            .activeBattleDurationSeconds = 30};
    EXPECT_EQ(clock.startServerTime, INT32_MIN + 3999);
    EXPECT_FLOAT_EQ(clock.SecondsToStart({.server = written + 800}, 5), 4.2f);
    EXPECT_FLOAT_EQ(clock.SecondsToStart({.server = INT32_MIN + 2999}, 5), 1);
    EXPECT_FLOAT_EQ(clock.GetBattleTimeRemaining({.server = INT32_MIN + 5999}, 60), 28);
    // Before the start the remaining time includes the countdown: 30 + 5.
    EXPECT_FLOAT_EQ(clock.GetBattleTimeRemaining({.server = written}, 60), 35) << "not yet begun";

    EXPECT_EQ(ServerTimeAfter(1000, 2.5f), 3500);
    EXPECT_EQ(ServerTimeAfter(0, 0.0025f), 2) << "a half goes to even";
    EXPECT_EQ(ServerTimeAfter(0, 0.0035f), 4);
}

TEST(BattleClock, ALengthIsAtLeastASecondAndWaitsForTheStart) {
    // A length of 0.2 is raised to 1 second, and half a second after the start 0.5 is left.
    // Outside a room the local clock is the one read.
    const BattleClock bot{.hasStartTime = true, .localStartTime = 10, .activeBattleDurationSeconds = 0.2f};
    EXPECT_FLOAT_EQ(bot.GetBattleTimeRemaining({.real = 10.5}, 60), 0.5f);
    // Without a start time the clocks are ignored and the lengths passed in come back whole.
    const BattleClock unchosen{.isRoomBattle = true};
    EXPECT_FLOAT_EQ(unchosen.SecondsToStart({.real = 3, .server = 9000}, 5), 5) << "the whole countdown";
    EXPECT_FLOAT_EQ(unchosen.GetBattleTimeRemaining({.real = 3, .server = 9000}, 60), 60);
}

}  // namespace
}  // namespace kestrun
