/*
 * Runs the voice chat of a match through a single manager, which the static calls reach by
 * Instance or EnsureInstance. Enabling sets up the client and its recorder, starts transmission
 * and heads for the voice room named after the current game room, with a routine that keeps trying
 * until it is there. Changes to the settings or to the shared detector pass through
 * ConfigureRecorder, which decides whether the recording has to restart. Disabling stops the
 * routine, the recording and the connection.
 */
#include "battle/voice/photon_friend_voice_manager.h"

#include "battle/voice/bark_mic_photon_voice_source.h"
#include "battle/voice/photon_voice_speaker_gain.h"
#include "core/realtime/photon_debug_log.h"
#include "core/settings/manager_setting.h"
#include "engine/maths.h"
#include "engine/text.h"
#include "services/rooms/game_rooms.h"

namespace kestrun {
namespace {

constexpr float JoinRetrySeconds = 0.5f;

QString NameOf(VoiceRecorder::InputSourceType type) {
    return type == VoiceRecorder::InputSourceType::Factory ? "Factory" : "Microphone";
}

QString NameOf(VoiceRecorder::MicrophoneType type) {
    return type == VoiceRecorder::MicrophoneType::Engine ? "Engine" : "Native";
}

}  // namespace

void PhotonFriendVoiceManager::Awake() {
    // An object that fails to claim the run leaves here, before it touches the shared voice
    // client.
    if (!ClaimInstanceForRun()) return;
    // Read before the setup, which builds the speaker template from it.
    voicePlaybackEnabled = ManagerSetting::IsSoundEnabled();
    SetupVoiceObjects();
    DisableFriendVoiceInternal();
}

bool PhotonFriendVoiceManager::IsDefaultGameplaySceneActive() {
    return App().scenes.ActiveName() == DefaultGameplaySceneName;
}

// A blank scene name accepts every scene.
bool PhotonFriendVoiceManager::IsGameplaySceneActive() const {
    return IsBlank(gameplaySceneName) || App().scenes.ActiveName() == gameplaySceneName;
}

void PhotonFriendVoiceManager::EnableFriendVoiceForCurrentRoom() {
    // Without a manager, one is created only in the default gameplay scene. An existing manager
    // goes on to its own scene test, which uses its configurable name.
    if (!Instance() && !IsDefaultGameplaySceneActive()) {
        PhotonDebugLog::Log("Match voice ignored before gameplay scene");
        return;
    }
    EnsureInstance().EnableFriendVoiceInternal();
}

void PhotonFriendVoiceManager::DisableVoice() {
    // The run has one voice client, which the manager owns once it exists.
    if (PhotonFriendVoiceManager* manager = Instance()) manager->DisableFriendVoiceInternal();
}

void PhotonFriendVoiceManager::SetVoicePlaybackEnabled(bool enabled) {
    PhotonFriendVoiceManager* manager = Instance();
    // Nothing is lost without a manager: one that claims the run later reads the sound setting in
    // Awake.
    if (!manager) return;
    manager->voicePlaybackEnabled = enabled;
    manager->ApplyVoicePlaybackToSpeakers();
}

void PhotonFriendVoiceManager::RefreshAfterSettingsChanged() {
    PhotonFriendVoiceManager* manager = Instance();
    if (!manager) return;
    // Passes on the current transmit state, so that a refresh neither opens nor closes the
    // microphone by itself.
    manager->ConfigureRecorder(manager->recorder && manager->recorder->transmitEnabled);
    manager->ApplyVoicePlaybackToSpeakers();
}

void PhotonFriendVoiceManager::SetSharedBarkMicInput(BarkMicDetector* barkMicDetector) {
    PhotonFriendVoiceManager& manager = EnsureInstance();
    // Setting the same detector again must not reconfigure a running recorder.
    if (manager.sharedBarkMicDetector == barkMicDetector) return;
    manager.sharedBarkMicDetector = barkMicDetector;
    manager.ConfigureRecorder(manager.recorder && manager.recorder->transmitEnabled);
}

void PhotonFriendVoiceManager::ClearSharedBarkMicInput(BarkMicDetector* barkMicDetector) {
    PhotonFriendVoiceManager* manager = Instance();
    if (!manager || !manager->sharedBarkMicDetector) return;
    // A caller that names a detector can clear only that one, so a late call for an old detector
    // leaves a newer one in place. Null clears whichever is set.
    if (barkMicDetector && barkMicDetector != manager->sharedBarkMicDetector) return;
    manager->sharedBarkMicDetector = nullptr;
    manager->ConfigureRecorder(manager->recorder && manager->recorder->transmitEnabled);
}

// Turns the recorder's level into a bark. False means that there is no reading because voice is
// off, and both outputs are then reset; true with power 0 means silence.
bool PhotonFriendVoiceManager::TryGetLocalGameplayVoice(float& power, bool& isBarking) {
    power = 0;
    isBarking = false;
    const PhotonFriendVoiceManager* manager = Instance();
    if (!manager || !manager->recorder || !manager->matchVoiceEnabled) return false;
    const LevelMeter& meter = manager->recorder->Level();
    const float average = meter.CurrentAvgAmp();
    // Moves the average 35% of the way to the peak, so short barks count for more: an average of
    // 0.1 with a peak of 0.3 gives 0.17.
    const float level = average + 0.35f * (meter.CurrentPeakAmp() - average);
    const float lo = std::max(manager->minGameplayVoiceAmp, 0.0001f);
    // The upper limit stays above the lower one even if the fields are equal or swapped. With
    // limits of 0.05 and 0.25, a level of 0.17 scores 0.6.
    const float hi = std::max(manager->strongGameplayVoiceAmp, lo + 0.0001f);
    const float score = lo == hi ? 0 : Clamp01((level - lo) / (hi - lo));
    power = score * Clamp01(manager->gameplayVoicePowerMultiplier);
    // Compared after the multiplier, so a smaller multiplier also makes barks rarer.
    isBarking = power >= manager->gameplayVoiceBarkThreshold;
    return true;
}

// Runs on Awake and on each enabling. The client, recorder and registration are each guarded, so a
// repeat only refreshes the settings.
void PhotonFriendVoiceManager::SetupVoiceObjects() {
    if (!voiceClient) {
        voiceClient = &Voice();
        // Holds the client back until EnableFriendVoiceInternal has found a game room and turns
        // this on.
        voiceClient->autoConnectAndJoin = false;
        voiceClient->usePunAppSettings = true;
        voiceClient->usePunAuthValues = true;
        // Drops an earlier link first, so that the handler runs once for each linked speaker.
        disconnect(voiceClient, &VoiceClient::SpeakerLinked, this, nullptr);
        connect(voiceClient, &VoiceClient::SpeakerLinked, this,
                &PhotonFriendVoiceManager::ConfigureLinkedSpeaker);
    }
    if (!hasSpeakerPrefab) CreateSpeakerPrefab();
    voiceClient->speakerPrefab = PlaybackSettings();
    if (!recorder) {
        recorder = &voiceClient->CreateRecorder();
        // The audio-route handler's part: a capture whose device has gone is started again.
        recorder->reactOnSystemChanges = handleAudioRouteChanges;
        voiceClient->SetPrimaryRecorder(recorder);
    }
    ConfigureRecorder(matchVoiceEnabled);
    // The outcome is kept, so a registration that did not succeed is tried again at the next
    // setup.
    if (!recorderAdded) recorderAdded = voiceClient->AddRecorder(recorder);
}

void PhotonFriendVoiceManager::CreateSpeakerPrefab() {
    // Speakers are made by the voice client for each remote voice; the template is what they start with.
    hasSpeakerPrefab = true;
}

SpeakerSettings PhotonFriendVoiceManager::PlaybackSettings() const {
    return {.mute = !voicePlaybackEnabled, .volume = voicePlaybackEnabled ? Clamp01(speakerVolume) : 0};
}

void PhotonFriendVoiceManager::ConfigureSpeakerObject(VoiceSpeaker& speaker) const {
    speaker.Apply(PlaybackSettings());
    PlaybackBuffer& output = *speaker.Output();
    // The filter is installed once and reused when the settings are applied again. The cast below
    // leaves a filter of another type untouched.
    if (!output.Filter()) output.SetFilter(std::make_unique<PhotonVoiceSpeakerGain>());
    // Remote voices play at the level received.
    if (auto* gain = dynamic_cast<PhotonVoiceSpeakerGain*>(output.Filter())) gain->SetGain(1);
}

void PhotonFriendVoiceManager::ConfigureLinkedSpeaker(VoiceSpeaker* speaker) const {
    if (speaker) ConfigureSpeakerObject(*speaker);
}

void PhotonFriendVoiceManager::ApplyVoicePlaybackToSpeakers() {
    if (!voiceClient) return;
    // The template covers speakers that are linked later, the loop those that already exist.
    voiceClient->speakerPrefab = PlaybackSettings();
    for (const auto& speaker : voiceClient->Speakers()) ConfigureSpeakerObject(*speaker);
}

// Also guarantees the detector that ConfigureInputSource dereferences for shared input.
bool PhotonFriendVoiceManager::ShouldUseSharedBarkMicInput() const {
    return ManagerSetting::IsBackupMicModeEnabled() && sharedBarkMicDetector;
}

// Writes the whole configuration first and restarts last, so that a new recording starts from
// complete settings.
void PhotonFriendVoiceManager::ConfigureRecorder(bool shouldTransmit) {
    if (!recorder) return;
    const bool useSharedInput = ShouldUseSharedBarkMicInput();
    recorder->samplingRate = samplingRate;
    recorder->frameDuration = frameDuration;
    ConfigureInputSource(useSharedInput);
    recorder->useOnAudioFilterRead = false;
    recorder->voiceDetection = voiceDetection;
    recorder->voiceDetectionThreshold = voiceDetectionThreshold;
    recorder->bitrate = std::clamp(bitrate, 6000, 510000);
    recorder->recordWhenJoined = true;
    recorder->stopRecordingWhenPaused = stopRecordingWhenPaused;
    recorder->transmitEnabled = recorder->recordingEnabled = shouldTransmit;
    recorder->processing = {.echoCancellation = enableAndroidEchoCancellation,
                            .noiseSuppression = enableAndroidNoiseSuppression,
                            .autoGain = enableAndroidAutoGain};

    // A recording that runs on another input, or on none, ends now: the next one takes the new input,
    // and the microphone is closed at once when voice goes off.
    const VoiceFormat format = recorder->Format();
    // Identifies the input by source, microphone type, format and the detector's address, so that
    // swapping one detector for another counts as a change even when all else is equal.
    const QString input = QString("%1/%2/%3/%4/%5")
                              .arg(NameOf(recorder->sourceType), NameOf(recorder->microphoneType))
                              .arg(format.samplingRate)
                              .arg(format.frameDuration)
                              .arg(reinterpret_cast<quintptr>(sharedBarkMicDetector.data()));
    // With transmission off the restart is unconditional and the stored input stays as it was.
    // With it on, an unchanged input lets the recording run on without a gap.
    if (!shouldTransmit || std::exchange(recorderInput, input) != input) recorder->RestartRecording();
}

void PhotonFriendVoiceManager::ConfigureInputSource(bool useSharedInput) {
    if (useSharedInput) {
        sharedBarkMicDetector->EnsureMicrophoneStarted();
        recorder->sourceType = VoiceRecorder::InputSourceType::Factory;
        // The recorder calls this later, perhaps after the manager has gone, hence the guarded
        // pointer instead of a plain one.
        recorder->inputFactory = [self = QPointer(this)]() -> std::unique_ptr<VoiceSampleSource> {
            if (!self) return nullptr;
            return self->CreateSharedBarkMicSource();
        };
        recorder->microphoneTypeFallback = false;
    } else {
        recorder->sourceType = VoiceRecorder::InputSourceType::Microphone;
        recorder->microphoneType = usePhotonMicrophone ? VoiceRecorder::MicrophoneType::Native
                                                       : VoiceRecorder::MicrophoneType::Engine;
        recorder->microphoneTypeFallback = true;
    }
}

std::unique_ptr<VoiceSampleSource> PhotonFriendVoiceManager::CreateSharedBarkMicSource() {
    // The detector can disappear between the configuration and this call. The recorder then gets a
    // source that carries the error instead of a null pointer.
    if (!sharedBarkMicDetector)
        return std::make_unique<FailingSampleSource>(samplingRate, "Shared BarkMicDetector is missing.");
    sharedBarkMicDetector->EnsureMicrophoneStarted();
    return std::make_unique<BarkMicPhotonVoiceSource>(sharedBarkMicDetector);
}

// Neither early return schedules another attempt, so this has to be called again once the scene or
// the room is ready.
void PhotonFriendVoiceManager::EnableFriendVoiceInternal() {
    if (onlyEnableVoiceInGameplayScene && !IsGameplaySceneActive()) {
        PhotonDebugLog::Log("Match voice deferred until gameplay scene");
        return;
    }
    SetupVoiceObjects();
    const Room* room = Rooms().CurrentRoom();
    if (!room) {
        PhotonDebugLog::Log("Match voice waiting: PUN room is not ready");
        return;
    }
    // Must be set before the retry is started, since StartJoinVoiceRetry and its routine both stop
    // when it is false.
    matchVoiceEnabled = true;
    ConfigureRecorder(true);
    voiceClient->autoConnectAndJoin = true;
    PhotonDebugLog::Log(QString("Match voice enabled for room %1. Source=%2 Mic=%3 Fallback=%4")
                            .arg(room->name, NameOf(recorder->sourceType), NameOf(recorder->microphoneType),
                                 TrueOrFalse(recorder->microphoneTypeFallback)));
    // The first attempt is made at once; the routine takes over for the steps that need the client
    // to change state.
    JoinExpectedVoiceRoom();
    StartJoinVoiceRetry();
}

void PhotonFriendVoiceManager::DisableFriendVoiceInternal() {
    // Cleared before anything else, so that no retry can start while the voice is being shut down.
    matchVoiceEnabled = false;
    joinVoiceRetryRoutine.Stop();
    joinVoiceRetryRoutine = {};
    if (recorder) {
        recorder->transmitEnabled = recorder->recordingEnabled = false;
        // Restarted with both flags off, which closes the microphone without waiting for the
        // disconnect.
        recorder->RestartRecording();
    }
    if (!voiceClient) return;
    voiceClient->autoConnectAndJoin = false;
    // A disconnect that is already under way is not requested twice.
    if (voiceClient->IsConnected() && voiceClient->CurrentState() != RoomClient::State::Disconnecting) {
        PhotonDebugLog::Log("Match voice disabled");
        voiceClient->Disconnect();
    }
}

QString PhotonFriendVoiceManager::ExpectedVoiceRoomName() const {
    const Room* room = Rooms().CurrentRoom();
    return room ? VoiceClient::VoiceRoomNameFor(room->name) : QString();
}

// False without a game room, even if the client is still in some voice room.
bool PhotonFriendVoiceManager::IsInExpectedVoiceRoom() const {
    const Room* voiceRoom = voiceClient ? voiceClient->CurrentRoom() : nullptr;
    return voiceRoom && Rooms().CurrentRoom() && voiceRoom->name == ExpectedVoiceRoomName();
}

// Takes one step towards the room for the state the client is in: connect when offline, join when
// on the master server, and otherwise wait for the retry. Getting there can therefore take several
// calls.
void PhotonFriendVoiceManager::JoinExpectedVoiceRoom() {
    if (!voiceClient || !Rooms().CurrentRoom()) return;
    const QString expected = ExpectedVoiceRoomName();
    if (const Room* voiceRoom = voiceClient->CurrentRoom()) {
        if (voiceRoom->name == expected) return;
        PhotonDebugLog::Log("Match voice leaving wrong voice room");
        voiceClient->LeaveRoom();
        // The right room is not joined here; the routine does that once the client is back in a
        // state that can join.
        StartJoinVoiceRetry();
        return;
    }
    using enum RoomClient::State;
    switch (voiceClient->CurrentState()) {
        case NeverConnected:
        case Disconnected: voiceClient->ConnectAndJoin(); break;
        case OnMasterServer:
            // Not offered to random joins. Players who drop are gone at once: no one comes back to voice.
            voiceClient->JoinOrCreateRoom(expected, {.isVisible = false});
            break;
        default:
            PhotonDebugLog::Log("Match voice busy. State=" + ToString(voiceClient->CurrentState()));
            StartJoinVoiceRetry();
    }
}

void PhotonFriendVoiceManager::StartJoinVoiceRetry() {
    // The handle doubles as a guard, so that at most one retry routine runs.
    if (joinVoiceRetryRoutine || !matchVoiceEnabled) return;
    joinVoiceRetryRoutine = StartRoutine(JoinVoiceWhenReady());
}

Routine PhotonFriendVoiceManager::JoinVoiceWhenReady() {
    // Checked again after each pause, so the routine ends by itself when voice goes off, the game
    // room is gone or the right voice room is reached.
    while (matchVoiceEnabled && Rooms().CurrentRoom() && !IsInExpectedVoiceRoom()) {
        using enum RoomClient::State;
        const RoomClient::State state = voiceClient->CurrentState();
        // In other states a step is still in progress, and the routine just waits for the next
        // pass.
        if (state == NeverConnected || state == Disconnected || state == OnMasterServer)
            JoinExpectedVoiceRoom();
        co_await RealSeconds(JoinRetrySeconds);
    }
    // Without this reset the finished routine would still look active and could block later
    // retries.
    joinVoiceRetryRoutine = {};
}

}  // namespace kestrun
