#include <cmath>

#include "game_test.h"
#include "support/desktop_game.h"
#include "support/headless.h"
#include "support/real_server.h"
#include "support/virtual_sound_card.h"

namespace kestrun {
namespace {

using namespace canvas;

constexpr auto VoiceEnabledLine = "Match voice enabled for room ";
// Each player speaks in a pitch of their own, so that what one hears is known to be the other.
constexpr double FirstPitch = 700;
constexpr double SecondPitch = 1100;

/// A tone in syllables, as speech comes: noise suppression takes a steady tone for noise.
Sound Syllables(double hertz, double seconds) {
    Sound sound = Sine(hertz, 0.3, seconds);
    for (std::size_t i = 0; i < sound.size(); ++i) {
        if (std::fmod(static_cast<double>(i) / SoundRate, 0.5) >= 0.3) sound[i] = 0;
    }
    return sound;
}

/// Two real programs in a battle against each other, each on a sound card of its own, whose speaker's
/// sound is recorded.
class HeardVoice : public testing::Test {
protected:
    struct Player {
        VirtualSoundCard card;
        std::unique_ptr<DesktopGame> game;

        /// The pitch's strength in the last second that the speaker played.
        double Hears(double hertz) const {
            const Sound heard = card.Heard();
            return ToneAmplitude(heard, hertz, heard.size() > SoundRate ? heard.size() - SoundRate : 0);
        }
    };

    HeardVoice() { server.Start(); }

    void TearDown() override {
        for (const auto& player : players) {
            if (HasFailure()) std::cout << "The log of a player:\n" << player->game->Log().toStdString();
        }
    }

    Player& StartPlayer(const QByteArray& settings = {}) {
        Player& player = *players.emplace_back(std::make_unique<Player>());
        player.game = std::make_unique<DesktopGame>(QStringList{"--server", server.Url()},
                                                    player.card.Environment(), settings);
        EXPECT_TRUE(player.game->WaitForLine("Kestrun is running"));
        player.game->AllowAds();
        return player;
    }

    /// Both in one battle, with voice on, each speaking into their microphone.
    void Meet(Player& first, Player& second) {
        for (Player* player : {&first, &second})
            player->game->BeginMatch(PvpButton, "PvP microphone permission");
        for (Player* player : {&first, &second}) ASSERT_TRUE(player->game->WaitForLine(VoiceEnabledLine));
        first.card.Play(Syllables(FirstPitch, 30));
        second.card.Play(Syllables(SecondPitch, 30));
    }

    RealServer server;
    std::vector<std::unique_ptr<Player>> players;
};

TEST_F(HeardVoice, EachHearsTheOtherOnTheirOwnCaptureAndOnTheBattlesShared) {
    Player& own = StartPlayer();
    Player& shared = StartPlayer(R"({"Kestrun.Settings.BackupMicMode": 1})");
    Meet(own, shared);
    EXPECT_TRUE(own.game->Log().contains("Source=Microphone Mic=Native Fallback=True"));
    EXPECT_TRUE(shared.game->Log().contains("Source=Factory Mic=Native Fallback=False"));

    EXPECT_TRUE(WaitFor([&] { return shared.Hears(FirstPitch) > 0.01; }, 20)) << shared.Hears(FirstPitch);
    EXPECT_TRUE(WaitFor([&] { return own.Hears(SecondPitch) > 0.01; }, 20)) << own.Hears(SecondPitch);
}

TEST_F(HeardVoice, WithSoundOffTheOtherPlayerStaysSilent) {
    Player& speaking = StartPlayer();
    Player& muted = StartPlayer(R"({"Kestrun.Settings.SoundEnabled": 0})");
    Meet(speaking, muted);
    // The muted one still sends: once the other hears that, the muted one would have heard them too.
    ASSERT_TRUE(WaitFor([&] { return speaking.Hears(SecondPitch) > 0.01; }, 20));
    ASSERT_TRUE(muted.game->WaitForLine("Match voice enabled"));
    WaitFor([] { return false; }, 2);
    const Sound heard = muted.card.Heard();
    EXPECT_LT(ToneAmplitude(heard, FirstPitch), 0.001);
    EXPECT_LT(muted.Hears(FirstPitch), 0.001);
}

}  // namespace
}  // namespace kestrun
