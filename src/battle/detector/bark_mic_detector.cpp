/*
 * Keeps a microphone capture running and feeds its newest samples to the bark analysis once per
 * Update. A null microphoneClip means that no capture is held, and starting, stopping and
 * restarting all turn on that pointer. A watchdog adds up the time without a clip or without
 * movement of the recording position, and replaces the capture when a limit is reached. Enabling
 * governs the capture itself, while listening governs only whether its sound is scored.
 */
#include "battle/detector/bark_mic_detector.h"

#include "engine/application.h"
#include "engine/audio/shared_microphone.h"
#include "engine/log.h"
#include "engine/text.h"

namespace kestrun {
namespace {

constexpr float MinRecoverySeconds = 0.2f;

}  // namespace

void BarkMicDetector::Awake() {
    // Not in the setters: the rules tie values to each other, and a scene sets them in any order.
    sampleRate = std::max(sampleRate, 8000);
    sampleWindow = std::clamp(sampleWindow, 256, 4096);
    // Floors for the watchdog's limits, without which a zero would ask for a restart on every
    // frame.
    for (float* seconds :
         {&restartIfClipMissingSeconds, &restartIfPositionStuckSeconds, &restartCooldownSeconds}) {
        *seconds = std::max(*seconds, MinRecoverySeconds);
    }
    analysis.tuning.ApplyRangeRules();
}

void BarkMicDetector::Start() {
    EnsureSampleBuffer();
    StartRoutine(StartMicrophoneNextFrame());
}

// If the microphone is disabled during the frame waited here, StartMicrophone sees that and opens
// nothing.
Routine BarkMicDetector::StartMicrophoneNextFrame() {
    co_await NextFrame();
    StartMicrophone();
}

void BarkMicDetector::Update() {
    if (!microphoneEnabled) {
        secondsWithoutSound = 0;
        ResetActiveBark();
        return;
    }
    EnsureSampleBuffer();
    if (!microphoneClip) {
        TrackSound(false);
        HandleMicrophoneUnavailable();
        ResetActiveBark();
    } else if (ReadMicrophoneSamples()) {
        TrackSound(true);
        analysis.ProcessWindow(samples, App().time.realDelta, canListen);
    } else {
        // A failed read gives the analysis nothing, so the last bark power stands unless the
        // failure led to a restart, which clears it.
        TrackSound(false);
    }
}

void BarkMicDetector::TrackSound(bool read) {
    // Compares with exact zero, so faint room noise counts as sound, while a window of pure zeros
    // adds to the soundless time just like a failed read.
    if (read && std::ranges::any_of(samples, [](float sample) { return sample != 0; })) {
        secondsWithoutSound = 0;
    } else {
        secondsWithoutSound += BarkAnalysis::GetSafeDeltaTime(App().time.realDelta);
    }
}

// The capture stays open, and the analysis goes on learning the loudness of the room.
void BarkMicDetector::SetListening(bool value) {
    canListen = value;
    if (!value) ResetActiveBark();
}

void BarkMicDetector::SetMicrophoneEnabled(bool value) {
    // Setting the present value again does nothing, so it does not retry a start that failed.
    // EnsureMicrophoneStarted does.
    if (std::exchange(microphoneEnabled, value) == value) return;
    if (value) {
        StartMicrophone();
    } else {
        StopMicrophone();
        ResetActiveBark();
    }
}

void BarkMicDetector::EnsureMicrophoneStarted() {
    microphoneEnabled = true;
    StartMicrophone();
}

void BarkMicDetector::StartMicrophone() {
    // Makes repeated calls harmless, but also means that a held clip must be given up before a new
    // capture can begin.
    if (!microphoneEnabled || microphoneClip) return;
    EnsureSampleBuffer();
    // Shared with a voice that records from the engine's microphone: neither ends the other's capture.
    auto& microphone = App().State<SharedMicrophone>();
    const QStringList devices = microphone.Devices();
    // Leaves the clip null, so Update goes on counting and the watchdog tries again later.
    if (devices.isEmpty()) return;

    microphoneDevice = devices.first();
    // Gives the new capture its full time limits instead of what the last one had used up.
    ResetMicrophoneWatchdog();
    try {
        microphoneClip = microphone.Start(this, microphoneDevice, 1, sampleRate);
    } catch (const MicrophoneError& error) {
        LogWarning("[BarkMicDetector] Starting the capture failed. Device=" + DeviceForLog() +
                   " Error=" + error.what());
    }
    if (!microphoneClip) WarnSparingly("Starting the capture returned no clip.");
}

void BarkMicDetector::StopMicrophone() {
    // The pointer is cleared first, and End is called only if a capture was held, so stopping
    // twice is harmless.
    if (std::exchange(microphoneClip, nullptr)) App().State<SharedMicrophone>().End(this);
    ResetMicrophoneWatchdog();
}

bool BarkMicDetector::ReadMicrophoneSamples() {
    // Held here, because the watchdog may replace the clip half-way through.
    const std::shared_ptr<CaptureClip> clip = microphoneClip;
    // Names the step under way, so that one handler can report either failure.
    const char* failure = "get position failed: ";
    try {
        const int position = clip->Position();
        TrackMicrophonePositionStall(position);
        // A changed clip means that the stall check has just restarted the capture, and this
        // position belongs to the old one.
        if (clip != microphoneClip || position < 1 || clip->Samples() <= sampleWindow) return false;

        failure = "get data failed: ";
        // The buffer is a ring, and adding its length keeps the start from going negative. At
        // position 100 with a window of 1024 and 16000 samples, reading starts at 15076 and wraps
        // round to 100.
        clip->GetData(samples, (position - sampleWindow + clip->Samples()) % clip->Samples());
        return true;
    } catch (const MicrophoneError& error) {
        TryRestartMicrophone(QString(failure) + error.what());
        return false;
    }
}

void BarkMicDetector::ResetMicrophoneWatchdog() {
    microphoneUnavailableSeconds = microphonePositionStuckSeconds = 0;
    // Matches no real position, so the first reading above 0 counts as movement.
    lastMicrophonePosition = -1;
}

void BarkMicDetector::HandleMicrophoneUnavailable() {
    if (!restartStalledMicrophone) return;
    microphoneUnavailableSeconds += BarkAnalysis::GetSafeDeltaTime(App().time.realDelta);
    // While the cooldown refuses, the count stays over the limit and the request is repeated each
    // frame. With a limit of 1 and a cooldown of 3 seconds, the attempts come 3 seconds apart.
    if (microphoneUnavailableSeconds >= restartIfClipMissingSeconds) TryRestartMicrophone("clip missing");
}

void BarkMicDetector::TrackMicrophonePositionStall(int micPosition) {
    if (!restartStalledMicrophone) return;
    // The position is stored in either case. Zero is never taken as progress, since a capture that
    // has not delivered yet may report it.
    if (std::exchange(lastMicrophonePosition, micPosition) != micPosition && micPosition > 0) {
        microphoneUnavailableSeconds = microphonePositionStuckSeconds = 0;
        return;
    }
    microphonePositionStuckSeconds += BarkAnalysis::GetSafeDeltaTime(App().time.realDelta);
    if (microphonePositionStuckSeconds >= restartIfPositionStuckSeconds)
        TryRestartMicrophone("position stuck");
}

void BarkMicDetector::TryRestartMicrophone(const QString& reason) {
    if (!microphoneEnabled || !restartStalledMicrophone || App().time.real < nextMicrophoneRestartTime)
        return;
    ++microphoneRestartCount;
    // Set before the attempt, so a failed one has to wait as well. The floor is applied again in
    // case the field was changed after Awake.
    nextMicrophoneRestartTime = App().time.real + std::max(restartCooldownSeconds, MinRecoverySeconds);
    WarnSparingly("Restarting microphone. Reason=" + reason);

    // The new capture may never deliver, and the last bark must not push the bar meanwhile.
    ResetActiveBark();
    // Also held by the voice, the capture would otherwise be handed back as it stands.
    if (microphoneClip) App().State<SharedMicrophone>().Abandon(*microphoneClip);
    // Clears the pointer, without which StartMicrophone would return at once.
    StopMicrophone();
    StartMicrophone();
}

void BarkMicDetector::WarnSparingly(const QString& message) const {
    // Lets the first three restarts through and then every tenth, so counts 1, 2, 3, 10 and 20 are
    // logged and a device that stays broken does not flood the log.
    if (microphoneRestartCount > 3 && microphoneRestartCount % 10 != 0) return;
    LogWarning("[BarkMicDetector] " + message + " Device=" + DeviceForLog() +
               " Devices=" + QString::number(App().Service<Microphone>().Devices().size()));
}

QString BarkMicDetector::DeviceForLog() const {
    return OrIfBlank(microphoneDevice, "Default");
}

}  // namespace kestrun
