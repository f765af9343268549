/*
 * Checks how BarkMicPhotonVoiceSource takes whole buffers out of the detector's looping clip.
 * Write fills the clip with samples that encode their own position, and Read turns a buffer back
 * into its first and last position, so a gap, a repeat or old sound shows up as a wrong number.
 * The source keeps its read position between calls, so each Read depends on those before it.
 */
#include "battle/voice/bark_mic_photon_voice_source.h"
#include "game_test.h"

namespace kestrun {
namespace {

constexpr int ClipSamples = 48000;
constexpr int Buffer = 960;

/// The battle's detector on a 48 kHz clip, written by hand: each sample holds its own position.
class SharedSource : public GameTest {
protected:
    SharedSource() {
        LoadScene("GameObject { name: 'Ear'; BarkMicDetector { sampleRate: 48000 } }");
        Step(2);
        detector = &Named<BarkMicDetector>("Ear");
        // The values count on from the clip's own position, so that a sample and its place in the
        // clip agree.
        written = microphone->clip->Position();
    }

    void Write(int count) {
        std::vector<float> samples(static_cast<std::size_t>(count));
        for (float& sample : samples) sample = static_cast<float>(written++ % ClipSamples) / ClipSamples;
        microphone->clip->Write(samples);
    }
    /// Positions of what was read, or nothing.
    std::optional<std::pair<int, int>> Read() {
        std::vector<float> buffer(Buffer);
        if (!source.Read(buffer)) return std::nullopt;
        return std::pair{std::lround(buffer.front() * ClipSamples), std::lround(buffer.back() * ClipSamples)};
    }

    BarkMicDetector* detector = nullptr;
    // This runs before the constructor body finds the detector, so it is built with null; a test
    // that needs the detector assigns a new source first.
    BarkMicPhotonVoiceSource source{detector};
    long written = 0;
};

TEST_F(SharedSource, HandsOutWholeBuffersFromTheLivePositionAcrossTheLoop) {
    source = BarkMicPhotonVoiceSource(detector);
    EXPECT_EQ(source.SamplingRate(), 48000);
    Write(10000);
    EXPECT_FALSE(Read()) << "it starts at the live position, never with old samples";
    // Two writes of 500 are needed: 500 is short of the 960 in a buffer, 1000 is enough and leaves
    // 40 unread.
    Write(500);
    EXPECT_FALSE(Read());
    Write(500);
    EXPECT_EQ(Read(), std::pair(10000, 10959));

    detector->StopMicrophone();
    detector->StartMicrophone();
    written = 0;
    Write(47500);
    EXPECT_FALSE(Read()) << "a new clip starts over at its live position";
    Write(400);
    EXPECT_FALSE(Read());
    Write(400);
    EXPECT_FALSE(Read()) << "wrapped, with 800 new samples";
    // Now 1000 samples are new: the buffer takes 500 up to the end of the clip and 460 from its
    // start.
    Write(200);
    std::vector<float> buffer(Buffer);
    ASSERT_TRUE(source.Read(buffer));
    EXPECT_EQ(std::lround(buffer[0] * ClipSamples), 47500);
    EXPECT_EQ(std::lround(buffer[499] * ClipSamples), 47999);
    EXPECT_EQ(std::lround(buffer[500] * ClipSamples), 0);
    EXPECT_EQ(std::lround(buffer[959] * ClipSamples), 459);

    // With the 40 left over, 47480 samples are unread, nearly the whole loop. The newest is at
    // 95939 % 48000 = 47939, so the buffer must begin at 46980.
    Write(47440);
    const int newest = static_cast<int>((written - 1) % ClipSamples);
    EXPECT_EQ(Read(), std::pair((newest - 959 + ClipSamples) % ClipSamples, newest))
        << "fallen behind: the newest";
    EXPECT_TRUE(source.Error().isEmpty());
}

TEST_F(SharedSource, StartsAStoppedCaptureAndReportsAMissingDetector) {
    source = BarkMicPhotonVoiceSource(detector);
    detector->SetMicrophoneEnabled(false);
    ASSERT_FALSE(microphone->clip);
    // The read that starts the capture has nothing to hand out yet, so it still fails.
    EXPECT_FALSE(Read());
    EXPECT_TRUE(microphone->clip) << "on the main thread, which the detector lives on";

    microphone->clip->MarkDeviceLost();
    EXPECT_FALSE(Read());
    EXPECT_EQ(source.Error(), "Microphone clip GetPosition failed: DeviceUnavailable");

    app.scenes.Destroy(&Named("Ear"));
    Step();
    EXPECT_FALSE(Read()) << "a detector that has gone is never read";
    EXPECT_EQ(source.Error(), "BarkMicDetector is missing.");
    EXPECT_EQ(source.SamplingRate(), 44100);
    TakeWarnings("[BarkMicDetector]");
}

}  // namespace
}  // namespace kestrun
