/*
 * Takes sound from a microphone or a custom source to numbered Opus packets. Pump decides whether
 * to record, and starts or stops accordingly; while recording it reads 10 ms at a time, resamples,
 * cuts the result into blocks for the processor and gathers these into frames to encode and send.
 * All that belongs to one recording lives in Run, and a null `run` means not recording.
 * AnalyzeRender feeds the same processor with played sound, so its calls must take turns with
 * Pump.
 */
#include "services/voice/voice_recorder.h"

#include <algorithm>

#include "services/voice/clip_cursor.h"
#include "services/voice/voice_resampler.h"

namespace kestrun {
namespace {

/// A device that has gone is tried again this often.
constexpr double CaptureRetrySeconds = 1;
/// Speech goes on this long after the level falls, so that words keep their ends.
constexpr int VoiceDetectionHangoverFrames = 25;
/// Reads per pump, to bound the work after a stall: a second of 10 ms buffers.
constexpr int MaxReadsPerPump = 100;

}  // namespace

// Dropped whole when recording stops, so no old samples, filter state or encoder state reach the
// next recording. The frame numbers live outside it and carry on, so listeners see one continuing
// stream.
struct VoiceRecorder::Run {
    VoiceFormat format;
    std::unique_ptr<VoiceSampleSource> source;
    std::shared_ptr<CaptureClip> clip;
    // Empty when no device is held, which lets EndCapture do nothing for a custom source or a
    // second call.
    std::optional<MicrophoneType> capturing;
    ClipCursor cursor;
    int sourceRate = 0;
    std::unique_ptr<VoiceResampler> resampler;
    VoiceProcessor processor;
    VoiceEncoder encoder;
    std::vector<float> readBuffer;
    std::vector<float> resampled;
    std::vector<float> pending;
    std::vector<float> frame;

    explicit Run(const VoiceFormat& format)
        : format(format), processor(format.samplingRate), encoder(format) {}
};

VoiceRecorder::VoiceRecorder(VoiceAudio& audio, SharedMicrophone& engineMicrophone)
    : audio(audio), engineMicrophone(engineMicrophone) {}

VoiceRecorder::~VoiceRecorder() {
    StopRecording();
}

void VoiceRecorder::Pump(bool isJoined, bool isPaused, double now,
                         const std::function<void(std::uint32_t, const std::string&)>& send) {
    const bool shouldRecord =
        recordingEnabled && (isJoined || !recordWhenJoined) && !(isPaused && stopRecordingWhenPaused);
    if (!shouldRecord) return StopRecording();
    // After a failed start nothing is tried before retryAt, so a missing microphone is not asked
    // for on every pump.
    if (!run && (now < retryAt || !StartRecording(now))) return;

    Run& current = *run;
    current.processor.Configure(processing);
    for (int reads = 0; reads < MaxReadsPerPump && ReadSource(current); ++reads) {
        const auto block = static_cast<std::size_t>(current.format.BlockSamples());
        std::size_t used = 0;
        for (; current.pending.size() - used >= block; used += block) {
            // The samples that came in after this block tell how old it is. With 960 pending and
            // blocks of 480, the first has 480 behind it and the second none, plus what the cursor
            // has yet to read.
            const int backlog =
                static_cast<int>(current.pending.size() - used - block + current.cursor.Backlog());
            ProcessBlock(current, std::span(current.pending).subspan(used, block), backlog, send);
        }
        // Removed once, after the loop, because the blocks are spans into `pending` and must not
        // move while they are processed. A rest shorter than a block waits for the next read.
        current.pending.erase(current.pending.begin(),
                              current.pending.begin() + static_cast<std::ptrdiff_t>(used));
    }
    if (run && !error.isEmpty() && current.clip && !current.source) {
        // The device is gone: start again later, when allowed to.
        StopRecording();
        if (reactOnSystemChanges)
            retryAt = now + CaptureRetrySeconds;
        else
            recordingEnabled = false;
    }
}

// The new Run becomes `run` only when every step has worked, so a failure leaves the recorder
// stopped, with an error and a time to retry.
bool VoiceRecorder::StartRecording(double now) {
    error.clear();
    auto started = std::make_unique<Run>(Format());
    if (sourceType == InputSourceType::Factory) {
        started->source = inputFactory ? inputFactory() : nullptr;
        if (!started->source) {
            error = "The recorder's source factory gave no source.";
            retryAt = now + CaptureRetrySeconds;
            return false;
        }
        started->sourceRate = started->source->SamplingRate();
    } else {
        const MicrophoneType other =
            microphoneType == MicrophoneType::Native ? MicrophoneType::Engine : MicrophoneType::Native;
        if (!StartCapture(*started, microphoneType) &&
            !(microphoneTypeFallback && StartCapture(*started, other))) {
            error = "The microphone could not be started.";
            retryAt = now + CaptureRetrySeconds;
            return false;
        }
        started->sourceRate = started->clip->Frequency();
    }
    // Keeps the read buffer from being empty and the resampler's rate usable when a source gives 0
    // or less. At 44100 Hz each read is 441 samples.
    started->sourceRate = std::max(started->sourceRate, 8000);
    started->readBuffer.resize(static_cast<std::size_t>(started->sourceRate / 100));
    started->resampler = std::make_unique<VoiceResampler>(started->sourceRate, started->format.samplingRate);
    levelMeter.Reset();
    run = std::move(started);
    return true;
}

// A native capture fails by giving no clip and the engine's may throw; both come out as false, so
// the caller can try the other type.
bool VoiceRecorder::StartCapture(Run& started, MicrophoneType type) {
    const int rate = Format().samplingRate;
    try {
        started.clip = type == MicrophoneType::Native ? audio.StartCapture(rate)
                                                      : engineMicrophone.Start(this, "Default", 1, rate);
    } catch (const MicrophoneError&) {
        started.clip = nullptr;
    }
    if (started.clip) started.capturing = type;
    return started.clip != nullptr;
}

// Goes by the type that really started, which after a fallback is not the one in the settings. The
// engine's microphone is shared and knows its users by the pointer given to Start.
void VoiceRecorder::EndCapture(Run& ended) {
    if (!ended.capturing) return;
    if (*ended.capturing == MicrophoneType::Native) {
        audio.EndCapture();
    } else {
        engineMicrophone.End(this);
    }
    ended.capturing.reset();
}

// The source and the device are let go before the reset, since Run holds what is needed to end
// them. Clearing the voiced count keeps a new recording from starting in the middle of old speech.
void VoiceRecorder::StopRecording() {
    if (!run) return;
    if (run->source) run->source->Dispose();
    EndCapture(*run);
    run.reset();
    levelMeter.Reset();
    voicedFramesLeft = 0;
}

bool VoiceRecorder::ReadSource(Run& current) {
    const bool hasRead = current.source ? current.source->Read(current.readBuffer)
                                        : current.cursor.Read(current.clip, current.readBuffer, error);
    if (current.source && !current.source->Error().isEmpty()) error = current.source->Error();
    if (!hasRead) return false;
    current.resampled.clear();
    current.resampler->Process(current.readBuffer, current.resampled);
    current.pending.insert(current.pending.end(), current.resampled.begin(), current.resampled.end());
    return true;
}

// The delay is kept for the captures that follow, so played blocks should be analyzed before their
// echo is processed.
void VoiceRecorder::AnalyzeRender(std::span<const float> block, int queuedMilliseconds) {
    if (!run) return;
    renderDelayMilliseconds = queuedMilliseconds + audio.OutputLatencyMilliseconds();
    run->processor.AnalyzeRender(block);
}

// With 480 samples of backlog at 48000 Hz the block is 10 ms old, plus the input latency. Added to
// the render delay, this is the whole way from analysis to echo.
void VoiceRecorder::ProcessBlock(Run& current, std::span<float> block, int backlogSamples,
                                 const std::function<void(std::uint32_t, const std::string&)>& send) {
    // A copy: whoever shares the microphone keeps hearing it raw.
    const int captureDelay =
        backlogSamples * 1000 / current.format.samplingRate + audio.InputLatencyMilliseconds();
    current.processor.ProcessCapture(block, renderDelayMilliseconds + captureDelay);
    // Measured after processing, so the voice threshold applies to the level with noise removed
    // and gain added.
    levelMeter.Take(block);
    current.frame.insert(current.frame.end(), block.begin(), block.end());
    const auto frameSamples = static_cast<std::size_t>(current.format.FrameSamples());
    // One block may complete several frames or none: at 48000 Hz a 20 ms frame needs two blocks,
    // while 2.5 ms frames come four to a block. The erase is the loop's step, so `continue` still
    // removes the frame.
    for (; current.frame.size() >= frameSamples; current.frame.erase(
             current.frame.begin(), current.frame.begin() + static_cast<std::ptrdiff_t>(frameSamples))) {
        // Counted even when the frame is not sent, so a pause keeps its true length in the
        // listener's timeline.
        const std::uint32_t number = sequence++;
        if (voiceDetection && levelMeter.CurrentAvgAmp() >= voiceDetectionThreshold)
            voicedFramesLeft = VoiceDetectionHangoverFrames;
        // The loud frame spends the first of the 25, so 24 quieter ones follow it: half a second
        // in all at 20 ms each.
        const bool isVoiced = !voiceDetection || voicedFramesLeft-- > 0;
        if (!transmitEnabled || !isVoiced || !send) continue;
        const std::string packet = current.encoder.Encode(std::span(current.frame).first(frameSamples));
        if (!packet.empty()) send(number, packet);
    }
}

}  // namespace kestrun
