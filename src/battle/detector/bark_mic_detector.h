#pragma once

#include <vector>

#include "battle/detector/bark_analysis.h"
#include "engine/audio/microphone.h"
#include "engine/behaviour.h"

namespace kestrun {

/// Captures the microphone, hands its newest window to the analysis every frame, and restarts a capture
/// that has gone missing or stopped moving. Declare it before its readers, so they see this frame's power.
class BarkMicDetector : public Behaviour {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrun::BarkTuning tuning READ Tuning WRITE SetTuning)

public:
    // Microphone
    FIELD(int, sampleRate, 44100)
    FIELD(int, sampleWindow, 1024)

    // Microphone Recovery
    FIELD(bool, restartStalledMicrophone, true)
    FIELD(float, restartIfClipMissingSeconds, 1.25f)
    FIELD(float, restartIfPositionStuckSeconds, 1.5f)
    FIELD(float, restartCooldownSeconds, 1.25f)

    BarkTuning Tuning() const { return analysis.tuning; }
    void SetTuning(const BarkTuning& tuning) { analysis.tuning = tuning; }

    float BarkPower() const { return analysis.BarkPower(); }
    bool IsBarking() const { return analysis.IsBarking(); }
    bool HasAnyVoiceInput() const { return analysis.HasAnyVoiceInput(); }
    float CurrentRms() const { return analysis.CurrentRms(); }
    float CurrentBrightness() const { return analysis.CurrentBrightness(); }
    float CurrentBarkScore() const { return analysis.CurrentBarkScore(); }
    bool IsListening() const { return canListen; }
    /// How long the capture has delivered nothing but digital silence, or nothing at all; a live
    /// microphone in the quietest room never sends only zeros.
    float SecondsWithoutSound() const { return secondsWithoutSound; }

    /// The capture runs either way; barks count only while listening.
    void SetListening(bool value);
    void SetMicrophoneEnabled(bool value);
    void EnsureMicrophoneStarted();
    void StartMicrophone();
    void StopMicrophone();
    void ResetActiveBark() { analysis.ResetActiveBark(); }

    std::shared_ptr<const CaptureClip> SharedMicrophoneClip() const { return microphoneClip; }
    QString SharedMicrophoneDevice() const { return microphoneDevice; }
    int SharedMicrophoneSampleRate() const {
        return microphoneClip ? microphoneClip->Frequency() : sampleRate;
    }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override { StopMicrophone(); }

private:
    Routine StartMicrophoneNextFrame();
    void EnsureSampleBuffer() { samples.resize(sampleWindow); }
    bool ReadMicrophoneSamples();
    void TrackSound(bool read);
    void ResetMicrophoneWatchdog();
    void HandleMicrophoneUnavailable();
    void TrackMicrophonePositionStall(int micPosition);
    void TryRestartMicrophone(const QString& reason);
    void WarnSparingly(const QString& message) const;
    QString DeviceForLog() const;

    BarkAnalysis analysis;
    std::shared_ptr<CaptureClip> microphoneClip;
    QString microphoneDevice;
    std::vector<float> samples;
    float microphoneUnavailableSeconds = 0;
    float microphonePositionStuckSeconds = 0;
    double nextMicrophoneRestartTime = 0;
    int lastMicrophonePosition = -1;
    int microphoneRestartCount = 0;
    float secondsWithoutSound = 0;
    bool canListen = false;
    bool microphoneEnabled = true;
};

}  // namespace kestrun
