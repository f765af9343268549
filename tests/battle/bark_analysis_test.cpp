/*
 * Plays synthetic sound windows into a BarkAnalysis and checks the scores that come out. Single
 * windows and curve values are checked directly; the other tests go through Hear, where earlier
 * windows shape the score, so the order of calls within a test matters.
 */
#include "battle/detector/bark_analysis.h"

#include <gtest/gtest.h>

#include "support/sounds.h"

namespace kestrun {
namespace {

class Analysis : public testing::Test {
protected:
    /// The same window, frame after frame; gives the last score.
    float Hear(const Sound& window, int frames, bool listening = true) {
        while (frames-- > 0) analysis.ProcessWindow(window, 1.0f / 60, listening);
        return analysis.CurrentBarkScore();
    }

    BarkAnalysis analysis;
    const Sound noise = PinkNoise(1024.0 / SoundRate);
    const Sound silence = Sound(1024);
};

TEST_F(Analysis, MeasuresAWindow) {
    // RMS is the root of 0.54 / 4, and sharpness is the mean step between neighbours, (0.1 + 0.1 +
    // 0.3) / 3.
    const SoundFeatures sound = analysis.AnalyzeSamples(Sound{0.3f, 0.4f, 0.5f, 0.2f});
    EXPECT_NEAR(sound.rms, 0.36742, 1e-5);
    EXPECT_NEAR(sound.sharpness, 0.16667, 1e-5);
    EXPECT_NEAR(sound.brightness, 0.52102, 1e-5);

    // The rate is crossings per pair of neighbours: the first case has one in two pairs, so 0.5. A
    // dip to -0.001 is too small to count, and a single sample has no pair at all.
    const std::pair<Sound, float> crossings[] = {{{0.5f, 0.001f, -0.5f}, 0.5f},
                                                 {{0.5f, -0.001f, 0.5f}, 0},
                                                 {{-0.001f, 0.5f, 0.5f}, 0},
                                                 {{1, -1, 1}, 1},
                                                 {{1}, 0}};
    for (const auto& [samples, rate] : crossings)
        EXPECT_EQ(analysis.AnalyzeSamples(samples).zeroCrossingRate, rate);
}

TEST_F(Analysis, RatesABurstByItsLength) {
    // 0.415 s lies halfway between 0.28 s and 0.55 s, so its score is halfway between 1 and 0.55.
    const struct {
        float seconds, score, sustain;
    } cases[] = {{0, 0, 1},
                 {0.03f, 0.325f, 1},
                 {0.06f, 1, 1},
                 {0.28f, 1, 1},
                 {0.415f, 0.775f, 1},
                 {0.55f, 0.55f, 0.625f},
                 {0.875f, 0.2723f, 0.15f},
                 {9, 0.08f, 0.05f}};
    for (const auto& [seconds, score, sustain] : cases) {
        EXPECT_NEAR(analysis.GetDurationScore(seconds), score, 1e-4) << seconds;
        EXPECT_NEAR(analysis.GetSustainPenalty(seconds), sustain, 1e-4) << seconds;
    }
}

TEST_F(Analysis, AToneMovesTheMouthButGivesNoPower) {
    Hear(Sine(440, 0.2, 1024.0 / SoundRate), 10);
    EXPECT_EQ(analysis.BarkPower(), 0);
    EXPECT_FALSE(analysis.IsBarking());
    EXPECT_TRUE(analysis.HasAnyVoiceInput());
}

TEST_F(Analysis, AHowlFadesUntilARealPauseStartsANewBurst) {
    EXPECT_GT(Hear(noise, 10), 0.7);
    Hear(noise, 70);
    EXPECT_EQ(analysis.BarkPower(), 0);

    // Four silent frames last 0.067 s and leave the old burst running; five, 0.083 s, end it.
    Hear(silence, 4);
    EXPECT_LT(Hear(noise, 10), 0.01) << "0.067 s is only a breath";
    Hear(silence, 5);
    EXPECT_GT(Hear(noise, 10), 0.7);
}

TEST_F(Analysis, WhileNotListeningItLearnsTheRoom) {
    const float afterQuiet = Hear(noise, 5);
    // The window stays the same throughout, so the lower score afterwards comes from these 5 s
    // alone.
    EXPECT_EQ(Hear(noise, 300, false), 0);
    EXPECT_EQ(analysis.BarkPower(), 0);
    EXPECT_GT(analysis.CurrentRms(), 0.1);

    const float afterNoise = Hear(noise, 5);
    EXPECT_GT(afterNoise, 0.5);
    EXPECT_LT(afterNoise, afterQuiet - 0.15) << "no attack against a loud room";
}

TEST_F(Analysis, AHardAttackCarriesADullSoundAtAReducedScore) {
    // A minimum of 1 puts the tone of 0.390 below it, which leaves 0.603 * 0.0568 = 0.0343.
    analysis.tuning.minToneScore = 1;
    Sound dull = Sine(1000, 0.4, 1024.0 / SoundRate);
    // texture 0.278 and tone 0.390, so a tone gate of 0.603 on a first frame's 0.0568.
    EXPECT_NEAR(Hear(dull, 1), 0.0343, 0.001);

    Hear(dull, 300, false);
    EXPECT_EQ(Hear(dull, 1), 0);
}

}  // namespace
}  // namespace kestrun
