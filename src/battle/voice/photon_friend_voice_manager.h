#pragma once

#include "battle/detector/bark_mic_detector.h"
#include "engine/single_instance.h"
#include "services/voice/voice_client.h"

namespace kestrun {

/// The voice chat of a battle against a person: it joins the voice room beside the game room, sends the
/// local microphone, and plays the other player through speakers that follow the sound setting. Voice
/// runs only in the battle scene, never against a bot, and is off between battles.
class PhotonFriendVoiceManager : public Behaviour, public SingleInstance<PhotonFriendVoiceManager> {
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr auto ObjectName = "Photon Friend Voice Manager";
    static constexpr auto DefaultGameplaySceneName = "Game";

    // Recorder
    /// The voice's own capture, rather than the engine's microphone, outside backup mode.
    FIELD(bool, usePhotonMicrophone, true)
    FIELD(bool, onlyEnableVoiceInGameplayScene, true)
    /// Blank: any scene counts.
    FIELD(QString, gameplaySceneName, DefaultGameplaySceneName)
    FIELD(bool, voiceDetection, false)
    FIELD(float, voiceDetectionThreshold, 0.01f)
    FIELD(int, samplingRate, 48000)
    /// Microseconds.
    FIELD(int, frameDuration, 20000)
    /// Sent within 6000 to 510000.
    FIELD(int, bitrate, 30000)
    FIELD(bool, stopRecordingWhenPaused, true)
    FIELD(bool, handleAudioRouteChanges, true)
    FIELD(bool, enableAndroidEchoCancellation, true)
    FIELD(bool, enableAndroidNoiseSuppression, true)
    FIELD(bool, enableAndroidAutoGain, true)
    FIELD(float, minGameplayVoiceAmp, 0.04f)
    FIELD(float, strongGameplayVoiceAmp, 0.65f)
    FIELD(float, gameplayVoicePowerMultiplier, 0.45f)
    FIELD(float, gameplayVoiceBarkThreshold, 0.2f)

    // Speaker
    FIELD(float, speakerVolume, 1)

    static void EnableFriendVoiceForCurrentRoom();
    static void DisableVoice();
    static void SetVoicePlaybackEnabled(bool enabled);
    static void RefreshAfterSettingsChanged();
    static void SetSharedBarkMicInput(BarkMicDetector* barkMicDetector);
    static void ClearSharedBarkMicInput(BarkMicDetector* barkMicDetector);
    /// The local voice as a power for the battle's animation; false while there is none.
    static bool TryGetLocalGameplayVoice(float& power, bool& isBarking);

    bool IsMatchVoiceEnabled() const { return matchVoiceEnabled; }
    VoiceRecorder* Recorder() const { return recorder; }

protected:
    void Awake() override;

private:
    static bool IsDefaultGameplaySceneActive();
    bool IsGameplaySceneActive() const;

    void SetupVoiceObjects();
    void CreateSpeakerPrefab();
    void ConfigureSpeakerObject(VoiceSpeaker& speaker) const;
    void ConfigureLinkedSpeaker(VoiceSpeaker* speaker) const;
    void ApplyVoicePlaybackToSpeakers();
    SpeakerSettings PlaybackSettings() const;

    bool ShouldUseSharedBarkMicInput() const;
    void ConfigureRecorder(bool shouldTransmit);
    void ConfigureInputSource(bool useSharedInput);
    std::unique_ptr<VoiceSampleSource> CreateSharedBarkMicSource();

    void EnableFriendVoiceInternal();
    void DisableFriendVoiceInternal();
    QString ExpectedVoiceRoomName() const;
    bool IsInExpectedVoiceRoom() const;
    void JoinExpectedVoiceRoom();
    void StartJoinVoiceRetry();
    Routine JoinVoiceWhenReady();

    VoiceClient* voiceClient = nullptr;
    VoiceRecorder* recorder = nullptr;
    bool hasSpeakerPrefab = false;
    QPointer<BarkMicDetector> sharedBarkMicDetector;
    bool recorderAdded = false;
    bool matchVoiceEnabled = false;
    bool voicePlaybackEnabled = true;
    RoutineHandle joinVoiceRetryRoutine;
    /// The input that the running recording was started with, so a change starts it again.
    QString recorderInput;
};

}  // namespace kestrun
