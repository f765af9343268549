/*
 * Runs a BarkMicDetector inside a small scene, fed by a fake microphone whose sound, faults and
 * device list the tests change while it runs. Load builds the scene and starts listening,
 * HearsBarks proves that capture and analysis work from end to end, and the number of microphone
 * starts together with the logged warnings shows when the detector restarted its capture.
 */
#include "battle/detector/bark_mic_detector.h"

#include "game_test.h"

namespace kestrun {
namespace {

using Fault = FakeMicrophone::Fault;

class Detector : public GameTest {
protected:
    // The fields are pasted into the scene text as they are, so they must be valid property lines.
    // Each call replaces the scene and the detector pointer.
    BarkMicDetector& Load(const QString& fields = {}) {
        LoadScene("GameObject { name: 'Ear'; BarkMicDetector { " + fields + " } }");
        Step(2);
        detector = &Named<BarkMicDetector>("Ear");
        detector->SetListening(true);
        return *detector;
    }

    // Leaves the bursts playing when it returns, so a later IsSilent shows that the detector is
    // quiet in spite of the noise.
    bool HearsBarks() {
        microphone->sound = NoiseBursts();
        return RunUntil([this] { return detector->IsBarking(); }, 4).has_value();
    }

    bool IsSilent() const { return detector->BarkPower() == 0 && !detector->HasAnyVoiceInput(); }

    BarkMicDetector* detector = nullptr;
};

TEST_F(Detector, ReadsTheNewestWindowAcrossTheEndOfTheClip) {
    Load();
    EXPECT_EQ(detector->SharedMicrophoneDevice(), "Fake");
    // The window of 1024 must hold just the 524 samples of 0.5 and the 500 of 0.25, an RMS of
    // about 0.398; any older sample of 1 would raise it.
    microphone->clip->Write(Sound(44100 - 524, 1));
    microphone->clip->Write(Sound(524, 0.5f));
    microphone->clip->Write(Sound(500, 0.25f));
    app.Step(FrameSeconds);
    EXPECT_NEAR(detector->CurrentRms(), std::sqrt((524 * 0.25 + 500 * 0.0625) / 1024), 1e-5);
}

TEST_F(Detector, BrokenSamplesDoNoLastingHarm) {
    Load();
    microphone->sound = {NAN, INFINITY, -INFINITY};
    Step(5);
    EXPECT_EQ(detector->CurrentRms(), 0);
    // 3e38 is still a finite float, but its square overflows one, so the level has to be held to
    // 1. The barks heard afterwards show that no NaN or infinity stayed behind in the running
    // state.
    microphone->sound = {3e38f};
    Step(5);
    EXPECT_EQ(detector->CurrentRms(), 1);
    EXPECT_TRUE(HearsBarks());
}

TEST_F(Detector, SwitchesSilenceItAtOnce) {
    Load();
    ASSERT_TRUE(HearsBarks());
    detector->SetListening(false);
    EXPECT_TRUE(IsSilent());
    EXPECT_FALSE(HearsBarks());
    EXPECT_TRUE(microphone->clip);

    detector->SetListening(true);
    ASSERT_TRUE(HearsBarks());
    detector->SetMicrophoneEnabled(false);
    EXPECT_TRUE(IsSilent());
    EXPECT_FALSE(HearsBarks());
    EXPECT_FALSE(microphone->clip);

    // This alone brings back a microphone that was switched off. It is the second start: turning
    // listening off and on above kept the same clip.
    detector->EnsureMicrophoneStarted();
    EXPECT_TRUE(HearsBarks());
    LoadScene("");
    EXPECT_FALSE(microphone->clip) << "the capture ends with the scene";
    EXPECT_EQ(microphone->starts, 2);
}

TEST_F(Detector, AStuckCaptureIsRestartedAndFallsSilentMeanwhile) {
    Load();
    ASSERT_TRUE(HearsBarks());
    microphone->fault = Fault::Frozen;
    // Load made the first start, so the count of 2 is the first restart.
    EXPECT_NEAR(RunUntil([this] { return microphone->starts == 2; }).value(), 1.5, 0.02);
    EXPECT_NEAR(RunUntil([this] { return microphone->starts == 3; }).value(), 1.5, 0.02);
    EXPECT_TRUE(IsSilent());
    EXPECT_EQ(
        TakeWarnings("[BarkMicDetector] Restarting microphone. Reason=position stuck Device=Fake Devices=2"),
        2);

    microphone->fault = Fault::None;
    EXPECT_TRUE(HearsBarks());
}

TEST_F(Detector, ALostDeviceIsRetriedNoFasterThanTheCooldown) {
    Load();
    ASSERT_TRUE(HearsBarks());
    microphone->clip->MarkDeviceLost();
    Step();
    EXPECT_EQ(microphone->starts, 2);
    EXPECT_TRUE(IsSilent());

    microphone->clip->MarkDeviceLost();
    // The first loss was answered within one frame. This one follows right after that restart and
    // has to wait out the 1.25 s.
    EXPECT_NEAR(RunUntil([this] { return microphone->starts == 3; }).value(), 1.25, 0.02);
    EXPECT_EQ(TakeWarnings("Reason=get position failed: DeviceUnavailable"), 2);
    EXPECT_TRUE(HearsBarks());
}

TEST_F(Detector, WithoutADeviceItKeepsTryingAndWarnsLessAndLess) {
    microphone->devices.clear();
    Load();
    // Stopping half a period after the ninth retry keeps frame rounding from changing the count.
    // TakeWarnings removes what it counts, so the next check sees only new warnings.
    RunFor(1.25 * 9.5);
    EXPECT_EQ(TakeWarnings("Reason=clip missing Device=Default Devices=0"), 3);
    RunFor(1.25);
    EXPECT_EQ(TakeWarnings("Reason=clip missing"), 1);

    microphone->devices = QStringList{"Plugged in"};
    EXPECT_TRUE(HearsBarks());
}

TEST_F(Detector, AFailedStartWarnsAndWithoutTheWatchdogIsFinal) {
    for (const Fault fault : {Fault::Throws, Fault::NoClip}) {
        microphone->fault = fault;
        Load("restartStalledMicrophone: false");
        RunFor(5);
        // The comparison stands for a count of 1 or 0: only a throwing start has an error to
        // report, while both faults report the missing clip once.
        EXPECT_EQ(TakeWarnings("failed. Device=Fake Error=Busy"), fault == Fault::Throws);
        EXPECT_EQ(TakeWarnings("returned no clip. Device=Fake Devices=2"), 1);
    }
}

TEST_F(Detector, ScenesAreHeldToTheRangeRules) {
    // Two limits depend on minRms: strongRms is lifted to just above its 0.5, and animationRms is
    // brought down to it.
    Load(
        "sampleRate: 10; sampleWindow: 99999; restartIfClipMissingSeconds: -1;"
        "tuning.strongRms: 0.1; tuning.minRms: 0.5; tuning.animationRms: 0.9; tuning.barkThreshold: 7");
    EXPECT_EQ(detector->SharedMicrophoneSampleRate(), 8000);
    EXPECT_EQ(detector->sampleWindow, 4096);
    EXPECT_EQ(detector->restartIfClipMissingSeconds, 0.2f);
    EXPECT_FLOAT_EQ(detector->Tuning().strongRms, 0.5001f);
    EXPECT_EQ(detector->Tuning().animationRms, 0.5f);
    EXPECT_EQ(detector->Tuning().barkThreshold, 1);
}

}  // namespace
}  // namespace kestrun
