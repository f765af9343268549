#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

#include "services/voice/voice_audio.h"

namespace kestrun {

/// Hears a tone in syllables, or silence, and plays every speaker into `heard`, one frame's worth at each
/// `Deliver`.
class FakeVoiceAudio : public VoiceAudio {
public:
    std::shared_ptr<CaptureClip> StartCapture(int frequency) override {
        ++captureStarts;
        return clip = std::make_shared<CaptureClip>(frequency, frequency);
    }
    void EndCapture() override { clip = nullptr; }
    void StartPlayback(std::shared_ptr<PlaybackBuffer> buffer) override {
        playing.push_back(std::move(buffer));
    }
    void EndPlayback(const std::shared_ptr<PlaybackBuffer>& buffer) override { std::erase(playing, buffer); }

    int InputLatencyMilliseconds() const override { return 0; }
    int OutputLatencyMilliseconds() const override { return 0; }
    int PumpMilliseconds() const override { return 0; }

    void Deliver(double seconds) {
        if (clip) {
            std::vector<float> captured(static_cast<std::size_t>(std::lround(seconds * clip->Frequency())));
            for (float& sample : captured) {
                // In syllables, as speech comes: a steady tone is what noise suppression takes away.
                const bool isOn = std::fmod(phase / (2 * std::numbers::pi * toneHertz), 0.5) < 0.3;
                sample = isOn ? static_cast<float>(toneAmplitude * std::sin(phase)) : 0;
                phase += 2 * std::numbers::pi * toneHertz / clip->Frequency();
            }
            clip->Write(captured);
        }
        for (const auto& buffer : playing) {
            std::vector<float> played(static_cast<std::size_t>(std::lround(seconds * buffer->Frequency())));
            buffer->Render(played);
            heard.insert(heard.end(), played.begin(), played.end());
        }
    }

    /// The loudest of the last `samples` heard.
    float RecentPeak(std::size_t samples) const {
        const std::size_t start = heard.size() > samples ? heard.size() - samples : 0;
        float peak = 0;
        for (std::size_t i = start; i < heard.size(); ++i) peak = std::max(peak, std::abs(heard[i]));
        return peak;
    }

    /// Apart from the peers' 440 Hz, so that neither is taken for the other's echo.
    double toneHertz = 660;
    double toneAmplitude = 0.3;
    int captureStarts = 0;
    std::shared_ptr<CaptureClip> clip;
    std::vector<std::shared_ptr<PlaybackBuffer>> playing;
    std::vector<float> heard;

private:
    double phase = 0;
};

}  // namespace kestrun
