#include <ranges>

#include "battle/room_battle.h"
#include "battle/voice/photon_friend_voice_manager.h"
#include "core/settings/manager_setting.h"
#include "support/sounds.h"

namespace kestrun {
namespace {

constexpr std::size_t FifthOfASecond = 48000 / 5;

/// The other player's voice client: it joins the voice room beside the game room, speaks a tone while
/// told to, and decodes what it hears.
class VoicePeer : public QObject {
    TestGame& game;

public:
    explicit VoicePeer(TestGame& game) : game(game) {
        connect(&game.app, &Application::BetweenFrames, this, &VoicePeer::Serve);
        connect(&client, &RoomClient::EventReceived, this,
                [this](std::uint8_t code, std::span<const Value> content, int /*sender*/) {
                    const auto* packet =
                        content.size() == 2 ? std::get_if<std::string>(&content[1]) : nullptr;
                    if (code != VoiceClient::VoiceFrameEventCode || !packet) return;
                    std::vector<float> frame(960);
                    decoder.Decode(*packet, frame);
                    ++framesHeard;
                    lastPeak = std::abs(std::ranges::max(frame, {}, [](float s) { return std::abs(s); }));
                });
        connect(&client, &RoomClient::JoinRoomFailed, this,
                [this] { client.CreateRoom(room, {.isVisible = false}); });
    }

    void Join(const QString& gameRoom) {
        room = VoiceClient::VoiceRoomNameFor(gameRoom);
        const RealtimeSettings& settings = RealtimeSettings::Current();
        client.Connect({settings.appIdVoice.toStdString(), settings.fixedRegion.toStdString(),
                        settings.appVersion.toStdString()});
    }

    RoomClient client{*game.realtime, RealtimeService::Voice};
    bool speaks = false;
    int framesHeard = 0;
    float lastPeak = 0;

private:
    void Serve() {
        client.Service();
        if (client.CurrentState() == RoomClient::State::OnMasterServer && !room.isEmpty())
            client.JoinRoom(room);
        // As many 20 ms frames as the game's clock has run.
        for (; speaks && client.InRoom() && sent < game.app.time.real * 50; ++sent) {
            std::vector<float> frame(960);
            for (float& sample : frame)
                sample = static_cast<float>(0.3 * std::sin(phase += 2 * 3.14159265 * 440 / 48000));
            client.RaiseEvent(VoiceClient::VoiceFrameEventCode,
                              {static_cast<std::int32_t>(sequence++), encoder.Encode(frame)},
                              Delivery::Unreliable);
        }
        if (!speaks) sent = static_cast<int>(game.app.time.real * 50);
    }

    QString room;
    VoiceEncoder encoder{VoiceFormat{}};
    VoiceDecoder decoder{VoiceFormat{}};
    double phase = 0;
    int sent = 0;
    std::uint32_t sequence = 0;
};

class MatchVoice : public RoomBattle {
protected:
    /// Both players in a battle, and their voices in its voice room.
    void Talk(const Match& match = {}) {
        Meet(match);
        EnterBattle();
        voicePeer.Join(mine.CurrentRoom()->name);
        voicePeer.speaks = true;
        ASSERT_TRUE(RunUntil([this] { return Hears() && voicePeer.lastPeak > 0.1f; }, 3));
    }

    bool Hears() const { return voiceAudio->RecentPeak(FifthOfASecond) > 0.1f; }
    PhotonFriendVoiceManager& Manager() const { return *PhotonFriendVoiceManager::Instance(); }

    VoicePeer voicePeer{*this};
};

TEST_F(MatchVoice, BothPlayersOfARoomBattleHearEachOtherInTheVoiceRoomBesideIt) {
    Talk();
    const Room* voiceRoom = Voice().CurrentRoom();
    ASSERT_TRUE(voiceRoom);
    EXPECT_EQ(voiceRoom->name, mine.CurrentRoom()->name + "_voice_");
    EXPECT_EQ(voiceAudio->captureStarts, 1);
    EXPECT_EQ(microphone->starts, 1) << "the detector's capture stands apart";
    EXPECT_EQ(TakeLines("Match voice enabled for room " + mine.CurrentRoom()->name +
                        ". Source=Microphone Mic=Native Fallback=True"),
              1);

    // The other player leaves voice: their speaker goes, and the battle plays on.
    voicePeer.client.Disconnect();
    ASSERT_TRUE(RunUntil([] { return Voice().Speakers().empty(); }, 7));
    EXPECT_TRUE(voiceAudio->playing.empty());
}

TEST_F(MatchVoice, TheMicrophoneIsClosedInTheLobbyAndAfterTheBattle) {
    PhotonFriendVoiceManager::EnableFriendVoiceForCurrentRoom();
    EXPECT_EQ(TakeLines("Match voice ignored before gameplay scene"), 1);
    EXPECT_FALSE(PhotonFriendVoiceManager::Instance());

    Talk();
    DecideOnNextFrame(true);
    RunToResult();
    // The loser has no points on the server to lose.
    EXPECT_EQ(TakeWarnings("[Leaderboard] Submit match result counted 0 of -"), 1);
    Tap("BackToLobby");
    ASSERT_TRUE(RunUntil([this] { return app.scenes.ActiveName() == "Sanh"; }, 2));
    EXPECT_FALSE(voiceAudio->clip) << "the capture has ended";
    EXPECT_FALSE(Voice().IsConnected());
    const int heard = voicePeer.framesHeard;
    RunFor(1);
    EXPECT_EQ(voicePeer.framesHeard, heard);

    // The matchmakers call it when they find someone; the lobby only waits for the battle.
    Part();
    Meet({});
    PhotonFriendVoiceManager::EnableFriendVoiceForCurrentRoom();
    EXPECT_EQ(TakeLines("Match voice deferred until gameplay scene"), 1);
    RunFor(1);
    EXPECT_FALSE(voiceAudio->clip);
    EXPECT_FALSE(Voice().IsConnected());
}

TEST_F(MatchVoice, ABotBattleNeitherRecordsNorSends) {
    mine.LoadLevel("Game");
    RunFor(2);
    ASSERT_EQ(app.scenes.ActiveName(), "Game");
    EXPECT_EQ(voiceAudio->captureStarts, 0);
    EXPECT_FALSE(Voice().IsConnected());
    EXPECT_FALSE(PhotonFriendVoiceManager::Instance()) << "only a battle against a person makes it";
}

TEST_F(MatchVoice, BackupModeSharesTheBattlesCaptureAndSwitchesMidBattle) {
    microphone->sound = Sine(440, 0.3, 1);
    Talk();
    const int detectorStarts = microphone->starts;

    ManagerSetting::SetBackupMicModeEnabled(true);
    EXPECT_FALSE(voiceAudio->clip) << "one capture only";
    EXPECT_EQ(Manager().Recorder()->sourceType, VoiceRecorder::InputSourceType::Factory);
    EXPECT_FALSE(Manager().Recorder()->microphoneTypeFallback);
    voiceAudio->toneAmplitude = 0;
    voicePeer.lastPeak = 0;
    // The detector's 44.1 kHz clip, resampled, reaches the other player.
    ASSERT_TRUE(RunUntil([this] { return voicePeer.lastPeak > 0.1f; }, 2));
    EXPECT_EQ(microphone->starts, detectorStarts);
    // What the detector hears is the raw tone, whatever the voice makes of its copy.
    EXPECT_NEAR(battle->barkMicDetector->CurrentRms(), 0.3 / std::sqrt(2), 0.01);

    ManagerSetting::SetBackupMicModeEnabled(false);
    EXPECT_EQ(Manager().Recorder()->sourceType, VoiceRecorder::InputSourceType::Microphone);
    EXPECT_TRUE(Manager().Recorder()->microphoneTypeFallback);
    EXPECT_TRUE(Manager().Recorder()->transmitEnabled) << "the switch keeps the transmission";
    Step();
    EXPECT_TRUE(voiceAudio->clip);
}

TEST_F(MatchVoice, OnTheEnginesMicrophoneTheVoiceAndTheDetectorShareOneCapture) {
    microphone->sound = Sine(440, 0.3, 1);
    Talk();
    Manager().usePhotonMicrophone = false;
    PhotonFriendVoiceManager::RefreshAfterSettingsChanged();
    Step();
    EXPECT_FALSE(voiceAudio->clip) << "the voice's own capture has ended";
    EXPECT_EQ(Manager().Recorder()->microphoneType, VoiceRecorder::MicrophoneType::Engine);
    const auto detectorHears = [this] {
        return std::abs(battle->barkMicDetector->CurrentRms() - 0.3 / std::sqrt(2)) < 0.01;
    };

    // Neither takes the capture from the other: the detector's watchdog, which would restart a capture
    // that stopped moving, has nothing to say, and the other player keeps hearing the voice.
    RunFor(3);
    int heard = voicePeer.framesHeard;
    RunFor(1);
    EXPECT_GT(voicePeer.framesHeard, heard + 40);
    EXPECT_TRUE(detectorHears());
    EXPECT_EQ(microphone->starts, 1);

    // The voice ends, the detector's capture goes on.
    PhotonFriendVoiceManager::DisableVoice();
    RunFor(3);
    EXPECT_TRUE(detectorHears());
    EXPECT_TRUE(microphone->clip);

    // And when the detector lets go while the voice records, the voice goes on.
    PhotonFriendVoiceManager::EnableFriendVoiceForCurrentRoom();
    ASSERT_TRUE(RunUntil([] { return Voice().InRoom(); }, 5));
    battle->barkMicDetector->SetMicrophoneEnabled(false);
    RunFor(1);
    heard = voicePeer.framesHeard;
    RunFor(1);
    EXPECT_GT(voicePeer.framesHeard, heard + 40);
    battle->barkMicDetector->SetMicrophoneEnabled(true);
    RunFor(1);
    EXPECT_TRUE(detectorHears());
    EXPECT_EQ(microphone->starts, 1);
}

TEST_F(MatchVoice, ACaptureThatStopsMovingIsStartedAnewWhoeverHoldsIt) {
    microphone->sound = Sine(440, 0.3, 1);
    Talk();
    Manager().usePhotonMicrophone = false;
    PhotonFriendVoiceManager::RefreshAfterSettingsChanged();
    for (const bool isBackupMode : {false, true}) {
        SCOPED_TRACE(isBackupMode ? "the voice reads the detector's clip" : "both hold the engine's capture");
        ManagerSetting::SetBackupMicModeEnabled(isBackupMode);
        RunFor(2);
        const int starts = microphone->starts;
        microphone->fault = FakeMicrophone::Fault::Frozen;
        EXPECT_TRUE(RunUntil([&] { return microphone->starts > starts; }, 5));
        TakeWarnings("[BarkMicDetector] Restarting microphone. Reason=position stuck");

        // Only the stalled one stops: the new capture delivers, to both.
        microphone->fault = FakeMicrophone::Fault::None;
        RunFor(2);
        const int heard = voicePeer.framesHeard;
        RunFor(1);
        EXPECT_GT(voicePeer.framesHeard, heard + 40);
        EXPECT_NEAR(battle->barkMicDetector->CurrentRms(), 0.3 / std::sqrt(2), 0.01);
    }
}

TEST_F(MatchVoice, SoundOffMutesTheOtherPlayerAndOnBringsThemBack) {
    Talk();
    ManagerSetting::SetSoundEnabled(false);
    RunFor(0.5);
    EXPECT_EQ(voiceAudio->RecentPeak(FifthOfASecond), 0);
    for (const auto& speaker : Voice().Speakers()) EXPECT_TRUE(speaker->Settings().mute);
    ManagerSetting::SetSoundEnabled(true);
    ASSERT_TRUE(RunUntil([this] { return Hears(); }, 1));
    EXPECT_EQ(Voice().Speakers().front()->Settings().volume, 1);
}

TEST_F(MatchVoice, SpeakingInAFriendBattleShowsAsBarkingWithoutPushingTheBar) {
    voiceAudio->toneAmplitude = 0.6;
    Talk({.type = MatchPlayerData::FriendMatchType});
    RunToFight();
    // Alone on the line, since the echo canceller damps what the speakers play at the same time, and
    // without noise suppression, which takes a tone for noise.
    voicePeer.speaks = false;
    Manager().enableAndroidNoiseSuppression = false;
    PhotonFriendVoiceManager::RefreshAfterSettingsChanged();
    RunFor(1);
    ASSERT_GE(peer.barks.size(), 10U);
    EXPECT_TRUE(std::any_of(peer.barks.end() - 10, peer.barks.end(),
                            [](const BarkMessage& bark) { return bark.isBarking; }));
    EXPECT_TRUE(std::ranges::all_of(peer.barks, [](const BarkMessage& bark) { return bark.power == 0; }));
    // Over four syllables and their pauses, the voice's own power counts as barking. One syllable's loudest
    // moved between 0.18 and 0.26 with the time it was taken, as the echo canceller settles after the
    // other player's voice, and so said little of a threshold of 0.2.
    float loudest = 0;
    bool barked = false;
    for (int frame = 0; frame < 120; ++frame) {
        Step();
        float power = 0;
        bool isBarking = false;
        ASSERT_TRUE(PhotonFriendVoiceManager::TryGetLocalGameplayVoice(power, isBarking));
        loudest = std::max(loudest, power);
        barked = barked || isBarking;
    }
    EXPECT_TRUE(barked);
    EXPECT_GE(loudest, Manager().gameplayVoiceBarkThreshold);
    EXPECT_LE(loudest, Manager().gameplayVoicePowerMultiplier) << "however loud";
}

TEST_F(MatchVoice, WithTheVoiceHostDownTheBattlePlaysOn) {
    realtime->voiceIsDown = true;
    Meet({});
    EnterBattle();
    peer.barkPower = 1;
    RunToFight();
    RunToResult();
    EXPECT_FALSE(battle->resultUI->ShowsWin());
    EXPECT_FALSE(Voice().InRoom());
    EXPECT_TRUE(Manager().IsMatchVoiceEnabled()) << "it keeps trying";
    TakeLines("Match voice busy");
}

}  // namespace
}  // namespace kestrun
