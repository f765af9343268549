#include <benchmark/benchmark.h>
#include <opus.h>

#include <QTest>

#include <array>
#include <cmath>
#include <numbers>

#include "battle/voice/photon_voice_speaker_gain.h"
#include "engine/audio/capture_clip.h"
#include "engine/random.h"
#include "measure.h"
#include "services/voice/level_meter.h"
#include "services/voice/voice_codec.h"
#include "services/voice/voice_processor.h"
#include "support/headless.h"
#include "support/real_server.h"
#include "support/speaking_player.h"

namespace kestrun {
namespace {

constexpr int Rate = 48000;
constexpr std::ptrdiff_t FrameSamples = 960;
constexpr std::size_t BlockSamples = 480;

std::vector<std::vector<float>> Frames(const Sound& sound) {
    std::vector<std::vector<float>> frames;
    for (std::ptrdiff_t i = 0; (i + 1) * FrameSamples <= std::ssize(sound); ++i)
        frames.emplace_back(sound.begin() + i * FrameSamples, sound.begin() + (i + 1) * FrameSamples);
    return frames;
}

/// Opus in its speech mode, which the game coded with before its low-delay mode: the budget of a frame.
class SpeechOpus {
public:
    SpeechOpus()
        : encoder(opus_encoder_create(Rate, 1, OPUS_APPLICATION_VOIP, &error)),
          decoder(opus_decoder_create(Rate, 1, &error)) {
        opus_encoder_ctl(encoder, OPUS_SET_BITRATE(VoiceFormat{}.bitrate));
    }
    SpeechOpus(const SpeechOpus&) = delete;
    ~SpeechOpus() {
        opus_encoder_destroy(encoder);
        opus_decoder_destroy(decoder);
    }

    /// The samples decoded.
    int CodeAndBack(const std::vector<float>& frame, std::vector<float>& decoded) {
        const int length =
            opus_encode_float(encoder, frame.data(), FrameSamples, packet.data(), packet.size());
        return opus_decode_float(decoder, packet.data(), std::max(length, 0), decoded.data(), FrameSamples,
                                 0);
    }

private:
    int error = OPUS_OK;
    OpusEncoder* encoder;
    OpusDecoder* decoder;
    std::array<unsigned char, 1000> packet{};
};

/// All that a frame goes through on both ends, against Opus alone on the same frames, in the game's mode
/// and in the speech mode. The processing is also shown apart, as Opus spends less on the band-limited
/// voice that it leaves.
void VoiceFrame(benchmark::State& state, const Sound& sound) {
    constexpr int Count = 100;
    auto frames = Frames(sound);
    frames.resize(Count);
    VoiceProcessor processor(Rate);
    processor.Configure({});
    LevelMeter meter;
    VoiceEncoder encoder{VoiceFormat{}};
    VoiceDecoder decoder{VoiceFormat{}};
    auto processed = frames;
    std::vector<float> decoded(FrameSamples);
    SpeechOpus speechOpus;
    std::vector<double> ratios;
    std::vector<double> speechRatios;
    std::vector<double> shares;
    std::vector<double> microseconds;
    for ([[maybe_unused]] auto iteration : state) {
        std::ranges::copy(frames, processed.begin());
        const double processing = Milliseconds([&] {
            for (std::size_t i = 0; i < processed.size(); ++i) {
                for (std::size_t block = 0; block < 2; ++block) {
                    const auto part = std::span(processed[i]).subspan(block * BlockSamples, BlockSamples);
                    // The other player's voice is the echo's reference.
                    processor.AnalyzeRender(std::span(frames[(i + 7) % frames.size()])
                                                .subspan(block * BlockSamples, BlockSamples));
                    processor.ProcessCapture(part, 40);
                    meter.Take(part);
                }
            }
        });
        const double coding = Milliseconds([&] {
            for (const auto& frame : processed) decoder.Decode(encoder.Encode(frame), decoded);
        });
        const double opus = Milliseconds([&] {
            for (const auto& frame : frames) decoder.Decode(encoder.Encode(frame), decoded);
        });
        const double speech = Milliseconds([&] {
            for (const auto& frame : frames) benchmark::DoNotOptimize(speechOpus.CodeAndBack(frame, decoded));
        });
        ratios.push_back((processing + coding) / opus);
        speechRatios.push_back((processing + coding) / speech);
        shares.push_back(processing / opus);
        microseconds.push_back((processing + coding) * 1000 / Count);
    }
    state.counters["median_us"] = Percentile(microseconds, 50);
    state.counters["times_opus_alone"] = Percentile(ratios, 50);
    state.counters["times_speech_opus"] = Percentile(speechRatios, 50);
    state.counters["processing_times_opus"] = Percentile(shares, 50);
}

void VoiceFrameOfSpeech(benchmark::State& state) {
    VoiceFrame(state, Speech(2.5));
    state.SetLabel("target: at most 2 times Opus alone in its speech mode");
}
BENCHMARK(VoiceFrameOfSpeech)->Iterations(30)->Unit(benchmark::kMillisecond);

/// Opus codes a steady tone as music, for a third of what speech costs it, so the same work weighs
/// more against it.
void VoiceFrameOfTone(benchmark::State& state) {
    VoiceFrame(state, Syllables(700, 0.3, 2.5));
    state.SetLabel("for comparison: a tone in syllables");
}
BENCHMARK(VoiceFrameOfTone)->Iterations(30)->Unit(benchmark::kMillisecond);

/// What the audio threads do with each chunk: a capture's write and a speaker's render with its gain.
void AudioCallbacks(benchmark::State& state) {
    CaptureClip clip(Rate, Rate);
    PlaybackBuffer speaker(Rate, Rate / 2);
    speaker.SetFilter(std::make_unique<PhotonVoiceSpeakerGain>());
    static_cast<PhotonVoiceSpeakerGain*>(speaker.Filter())->SetGain(0.8f);
    const auto frames = Frames(Syllables(700, 0.3, 1));
    std::vector<float> chunk(441);
    std::size_t allocations = 0;
    for ([[maybe_unused]] auto iteration : state) {
        for (const auto& frame : frames) speaker.Queue().Push(frame);
        const std::size_t before = AllocationCount();
        for (const auto& frame : frames) {
            clip.Write(frame);
            speaker.Render(chunk);
        }
        allocations += AllocationCount() - before;
        while (speaker.Queue().Size() > 0) speaker.Render(chunk);
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    state.SetLabel("target: no allocation; atomics only, lock-free by static_assert");
}
BENCHMARK(AudioCallbacks)->Iterations(100)->Unit(benchmark::kMillisecond);

/// Where a tone first sounds at or after `from`, in 5 ms steps; nothing when it does not.
std::optional<std::size_t> Onset(const Sound& heard, std::size_t from, double hertz) {
    constexpr std::size_t Window = SoundRate / 200;
    for (std::size_t start = from; start + Window <= heard.size(); start += Window / 2) {
        const Sound window(heard.begin() + static_cast<std::ptrdiff_t>(start),
                           heard.begin() + static_cast<std::ptrdiff_t>(start + Window));
        if (ToneAmplitude(window, hertz) > 0.02) return start;
    }
    return std::nullopt;
}

/// From the sound handed to one game's microphone to the other game's speaker, through two real
/// programs, their sound servers and the voice service, all on loopback.
void MicrophoneToSpeaker(benchmark::State& state) {
    RealServer server;
    server.Start();
    SpeakingPlayer speaking(server.Url());
    SpeakingPlayer listening(server.Url());
    if (!SpeakingPlayer::EnterVoiceBattle(speaking, listening)) {
        state.SkipWithError("No voice battle");
        return;
    }
    // Until the voice flows.
    speaking.card.Play(Syllables(700, 0.3, 3));
    if (!WaitFor([&] { return listening.Hears(700) > 0.01; }, 20)) {
        state.SkipWithError("Nothing heard");
        return;
    }
    QTest::qWait(4000);
    std::vector<double> delays;
    int lost = 0;
    Random random(3);
    for ([[maybe_unused]] auto iteration : state) {
        const std::size_t from = listening.card.Heard().size();
        speaking.card.Play(Sine(700, 0.3, 0.15));
        std::optional<std::size_t> onset;
        WaitFor([&] { return (onset = Onset(listening.card.Heard(), from, 700)).has_value(); }, 2);
        if (onset) {
            delays.push_back(static_cast<double>(*onset - from) * 1000 / SoundRate);
        } else {
            ++lost;
        }
        // A pause of odd length, so that tones meet every phase of the frames.
        QTest::qWait(random.RangeInt(500, 620));
    }
    if (delays.empty()) return state.SkipWithError("No tone arrived");
    state.counters["median_ms"] = Percentile(delays, 50);
    state.counters["worst_ms"] = Percentile(delays, 100);
    state.counters["lost"] = lost;
    state.SetLabel("target: median at most 70 ms (92 ms before the playback queue was cut to two pumps)");
}
BENCHMARK(MicrophoneToSpeaker)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrun
