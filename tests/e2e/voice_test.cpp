#include "game_test.h"
#include "support/headless.h"
#include "support/real_server.h"
#include "support/speaking_player.h"

namespace kestrun {
namespace {

// Each player speaks in a pitch of their own, so that what one hears is known to be the other.
constexpr double FirstPitch = 700;
constexpr double SecondPitch = 1100;
constexpr double Heard = 0.01;

/// Two real programs in a battle against each other, each on a sound card of its own.
class HeardVoice : public testing::Test {
protected:
    HeardVoice() { server.Start(); }

    void TearDown() override {
        for (const auto& player : players) {
            if (HasFailure()) std::cout << "The log of a player:\n" << player->game.Log().toStdString();
        }
    }

    SpeakingPlayer& StartPlayer(const QByteArray& settings = {}) {
        return *players.emplace_back(std::make_unique<SpeakingPlayer>(server.Url(), settings));
    }

    /// Both in one battle with voice on, each speaking into their microphone.
    static void Meet(SpeakingPlayer& first, SpeakingPlayer& second) {
        ASSERT_TRUE(SpeakingPlayer::EnterVoiceBattle(first, second));
        first.card.Play(Syllables(FirstPitch, 0.3, 30));
        second.card.Play(Syllables(SecondPitch, 0.3, 30));
    }

    RealServer server;
    std::vector<std::unique_ptr<SpeakingPlayer>> players;
};

TEST_F(HeardVoice, EachHearsTheOtherOnTheirOwnCaptureAndOnTheBattlesShared) {
    SpeakingPlayer& own = StartPlayer();
    SpeakingPlayer& shared = StartPlayer(R"({"Kestrun.Settings.BackupMicMode": 1})");
    Meet(own, shared);
    EXPECT_TRUE(own.game.Log().contains("Source=Microphone Mic=Native Fallback=True"));
    EXPECT_TRUE(shared.game.Log().contains("Source=Factory Mic=Native Fallback=False"));

    EXPECT_TRUE(WaitFor([&] { return shared.Hears(FirstPitch) > Heard; }, 20)) << shared.Hears(FirstPitch);
    EXPECT_TRUE(WaitFor([&] { return own.Hears(SecondPitch) > Heard; }, 20)) << own.Hears(SecondPitch);
}

TEST_F(HeardVoice, WithSoundOffTheOtherPlayerStaysSilent) {
    SpeakingPlayer& speaking = StartPlayer();
    SpeakingPlayer& muted = StartPlayer(R"({"Kestrun.Settings.SoundEnabled": 0})");
    Meet(speaking, muted);
    // The muted one sends: once the other hears it, the muted one would have heard them as well.
    ASSERT_TRUE(WaitFor([&] { return speaking.Hears(SecondPitch) > Heard; }, 20));
    EXPECT_LT(ToneAmplitude(muted.card.Heard(), FirstPitch), Heard / 10);
    EXPECT_LT(muted.Hears(FirstPitch), Heard / 10);
}

}  // namespace
}  // namespace kestrun
