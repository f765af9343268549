/*
 * Checks how several users share one capture from the fake microphone. Start adds a user and
 * returns the running clip, End takes that user away, and the last one to leave stops the capture.
 * After a lost device the next Start opens a new capture.
 */
#include "engine/audio/shared_microphone.h"

#include "game_test.h"

namespace kestrun {
namespace {

class EngineMicrophone : public GameTest {
protected:
    SharedMicrophone& Shared() { return app.State<SharedMicrophone>(); }

    // Users are told apart by the addresses of these two members; their equal values play no part.
    const int detector = 0;
    const int voice = 0;
};

TEST_F(EngineMicrophone, RunsWhileAnyoneWantsItAndEndsWithTheLast) {
    const auto clip = Shared().Start(&detector, "Fake", 1, 44100);
    ASSERT_TRUE(clip);
    EXPECT_EQ(Shared().Start(&voice, "Fake", 1, 48000), clip) << "at the running capture's rate";
    EXPECT_EQ(Shared().Start(&voice, "Fake", 1, 48000), clip) << "a user's wish counts once";
    EXPECT_EQ(microphone->starts, 1);

    Shared().End(&voice);
    EXPECT_EQ(microphone->clip, clip);
    Shared().End(&voice);
    EXPECT_EQ(microphone->clip, clip) << "nor does it end twice";
    Shared().End(&detector);
    EXPECT_FALSE(microphone->clip);
    EXPECT_FALSE(Shared().IsCapturing());

    // One that never held it changes nothing.
    Shared().Start(&detector, "Fake", 1, 44100);
    Shared().End(&voice);
    EXPECT_TRUE(microphone->clip);
}

TEST_F(EngineMicrophone, ALostDeviceIsStartedAnewForWhoeverAsksFirst) {
    const auto lost = Shared().Start(&detector, "Fake", 1, 44100);
    Shared().Start(&voice, "Fake", 1, 44100);
    lost->MarkDeviceLost();

    Shared().End(&detector);
    const auto fresh = Shared().Start(&detector, "Fake", 1, 44100);
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, lost);
    EXPECT_EQ(microphone->starts, 2);
    // Voice's hold dates from the lost clip, so ending it must leave the fresh one running.
    Shared().End(&voice);
    EXPECT_EQ(Shared().Start(&voice, "Fake", 1, 44100), fresh) << "the other finds it when it restarts";

    // A start that fails leaves nothing running.
    microphone->clip->MarkDeviceLost();
    // With the clip lost, the next Start has to open the device again and so meets the fault.
    microphone->fault = FakeMicrophone::Fault::Throws;
    EXPECT_THROW(Shared().Start(&detector, "Fake", 1, 44100), MicrophoneError);
    EXPECT_FALSE(Shared().IsCapturing());
    microphone->fault = FakeMicrophone::Fault::None;
    EXPECT_TRUE(Shared().Start(&voice, "Fake", 1, 44100));
}

}  // namespace
}  // namespace kestrun
