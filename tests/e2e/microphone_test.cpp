/*
 * Plays sound into a virtual microphone and follows it through the game's real capture to the bark
 * detector and the battle's result. One test plays a whole battle, while the others enter an
 * endless one and read the detector directly. The outage test stops, unplugs or freezes the sound
 * source, waits for the watchdog to retry, then restores it and expects barks to be heard again.
 */
#include "core/player/match_player_data.h"
#include "game_test.h"
#include "support/live_game.h"

namespace kestrun {
namespace {

class RealCapture : public testing::Test, public LogCapture, public LiveGame {
protected:
    // A busy machine may starve the capture for long enough to wake the watchdog.
    ~RealCapture() override { TakeWarnings("Restarting microphone"); }

    /// A battle that lasts as long as the test needs.
    void EnterEndlessBattle() {
        // With no countdown, a long duration and a tug that doesn't move, neither time nor barking
        // ends the battle during a test.
        detector = EnterBattle([](GameBattleManager& battle) {
                       battle.countdownSeconds = 0;
                       battle.newVersionBattleDurationSeconds = 1000;
                       battle.tug.tugSpeed = 0;
                   }).barkMicDetector;
    }

    bool HearsBarks() {
        Play(NoiseBursts(75));
        return WaitFor([this] { return detector->IsBarking(); });
    }

    /// The watchdog only runs in frames, so this also shows that the window has not stalled.
    bool FallsSilentAndRetries() {
        TakeWarnings("Restarting microphone");
        // A different clip later on means that the microphone was started anew, while zero power
        // and no voice show that old sound isn't still being read.
        const auto clip = detector->SharedMicrophoneClip();
        return WaitFor([&] {
            return detector->SharedMicrophoneClip() != clip && detector->BarkPower() == 0 &&
                   !detector->HasAnyVoiceInput();
        });
    }

    // Null until EnterEndlessBattle has run, which must come before the helpers that read it.
    BarkMicDetector* detector = nullptr;
};

TEST_F(RealCapture, BarksWinABotBattleFromTheLobbyAndBack) {
    EnterBattle([](GameBattleManager& battle) { battle.countdownSeconds = 0.5f; });
    Play(NoiseBursts(75));
    ASSERT_TRUE(WaitFor([this] { return Named("ResultPopup").IsActive(); }, 60));
    EXPECT_EQ(app.scenes.Find<GameResultUI>()->resultText->Text(), "WIN");
    EXPECT_GE(MatchPlayerData::PlayerScore(), 10);

    Tap("BackToLobby");
    EXPECT_TRUE(WaitFor([this] { return app.scenes.ActiveName() == "Sanh"; }));
}

TEST_F(RealCapture, AHumIsHeardButGivesNoPower) {
    EnterEndlessBattle();
    Play(Sine(150, 0.5, 30));
    int loudFrames = 0;
    std::int64_t lastFrame = 0;
    float strongest = 0;
    EXPECT_TRUE(WaitFor([&] {
        // The condition may be polled several times within a frame; the exchange counts each loud
        // frame once.
        if (std::exchange(lastFrame, app.time.frame) != app.time.frame)
            loudFrames += detector->CurrentRms() > 0.3f;
        strongest = std::max(strongest, detector->BarkPower());
        return loudFrames >= 60;
    }));
    EXPECT_EQ(strongest, 0);
}

TEST_F(RealCapture, ComesBackAfterEveryKindOfOutage) {
    // Stops the sound server before the battle, so the detector's very first start has to fail and
    // be retried.
    Stop();
    EnterEndlessBattle();
    ASSERT_TRUE(WaitFor([] { return TakeWarnings("Restarting microphone") > 0; }));
    Start();
    ASSERT_TRUE(HearsBarks()) << "after starting without a sound server";

    SetPlugged(false);
    ASSERT_TRUE(FallsSilentAndRetries());
    SetPlugged(true);
    ASSERT_TRUE(HearsBarks()) << "after the device was taken away";

    SetFrozen(true);
    ASSERT_TRUE(FallsSilentAndRetries());
    // Takes the clip anew, so this needs a further restart while the server is still frozen: one
    // failed retry must not end the attempts.
    ASSERT_TRUE(FallsSilentAndRetries());
    SetFrozen(false);
    ASSERT_TRUE(HearsBarks()) << "after the server froze";

    Stop();
    ASSERT_TRUE(FallsSilentAndRetries());
    Start();
    ASSERT_TRUE(HearsBarks()) << "after the server died";
}

}  // namespace
}  // namespace kestrun
