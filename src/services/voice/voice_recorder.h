#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/audio/shared_microphone.h"
#include "services/voice/level_meter.h"
#include "services/voice/voice_audio.h"
#include "services/voice/voice_codec.h"
#include "services/voice/voice_processor.h"
#include "services/voice/voice_sample_source.h"

namespace kestrun {

/// Takes the local voice from a microphone or a pulled source, cleans it up, measures it, and codes it
/// into numbered frames. Everything but the devices' callbacks runs on the main thread.
class VoiceRecorder {
public:
    enum class InputSourceType { Microphone, Factory };
    /// The voice's own capture, or the engine's microphone.
    enum class MicrophoneType { Native, Engine };

    VoiceRecorder(VoiceAudio& audio, SharedMicrophone& engineMicrophone);
    ~VoiceRecorder();
    VoiceRecorder(const VoiceRecorder&) = delete;

    int samplingRate = 48000;
    /// Microseconds.
    int frameDuration = 20000;
    int bitrate = 30000;
    InputSourceType sourceType = InputSourceType::Microphone;
    MicrophoneType microphoneType = MicrophoneType::Native;
    /// Tries the other kind of microphone when one cannot start.
    bool microphoneTypeFallback = true;
    VoiceSourceFactory inputFactory;
    /// Our speakers have no filter path of their own; kept for the settings that name it.
    bool useOnAudioFilterRead = false;
    bool voiceDetection = false;
    float voiceDetectionThreshold = 0.01f;
    bool recordWhenJoined = true;
    bool stopRecordingWhenPaused = true;
    bool transmitEnabled = false;
    bool recordingEnabled = false;
    ProcessingSwitches processing;
    /// Starts the capture again after its device has gone.
    bool reactOnSystemChanges = true;

    /// A new recording run takes the settings and asks the factory again.
    void RestartRecording() { StopRecording(); }

    /// Reads, processes and codes what has been captured; `send` gets each frame to transmit.
    void Pump(bool isJoined, bool isPaused, double now,
              const std::function<void(std::uint32_t, const std::string&)>& send);
    /// What the speakers are about to play, and how long until it sounds.
    void AnalyzeRender(std::span<const float> block, int queuedMilliseconds);

    const LevelMeter& Level() const { return levelMeter; }
    QString Error() const { return error; }
    VoiceFormat Format() const { return VoiceFormat{samplingRate, frameDuration, bitrate}.Valid(); }

private:
    struct Run;

    bool StartRecording(double now);
    void StopRecording();
    bool StartCapture(Run& started, MicrophoneType type);
    void EndCapture(Run& ended);
    /// Into the run's pending samples, at the source's rate.
    bool ReadSource(Run& current);
    void ProcessBlock(Run& current, std::span<float> block, int backlogSamples,
                      const std::function<void(std::uint32_t, const std::string&)>& send);

    VoiceAudio& audio;
    SharedMicrophone& engineMicrophone;
    std::unique_ptr<Run> run;
    LevelMeter levelMeter;
    QString error;
    double retryAt = 0;
    int renderDelayMilliseconds = 0;
    std::uint32_t sequence = 0;
    int voicedFramesLeft = 0;
};

}  // namespace kestrun
