/*
 * Feeds a looping sound into a capture clip, as far as the chosen fault allows. Start makes the
 * clip that Deliver writes to, and End lets go of it, after which Deliver does nothing.
 */
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/audio/microphone.h"
#include "support/sounds.h"

namespace kestrun {

/// Hears `sound` over and over, one frame's worth at each `Deliver`.
class FakeMicrophone : public Microphone {
public:
    // Throws and NoClip act in Start; Frozen acts in Deliver, where the clip exists but gets no
    // samples.
    enum class Fault { None, Throws, NoClip, Frozen };

    QStringList Devices() const override { return devices; }

    std::shared_ptr<CaptureClip> Start(const QString& /*device*/, int lengthSeconds, int frequency) override {
        ++starts;
        if (fault == Fault::Throws) throw MicrophoneError("Busy");
        if (fault == Fault::NoClip) return nullptr;
        return clip = std::make_shared<CaptureClip>(lengthSeconds * frequency, frequency);
    }

    void End(const QString& /*device*/) override { clip = nullptr; }

    void Deliver(double seconds) {
        if (!clip || fault == Fault::Frozen) return;
        Sound heard(std::lround(seconds * SoundRate));
        // The position carries over: with three samples, a delivery of five takes 0 1 2 0 1 and
        // the next begins at 2.
        if (!sound.empty()) std::ranges::generate(heard, [this] { return sound[played++ % sound.size()]; });
        clip->Write(heard);
    }

    QStringList devices{"Fake", "Other"};
    Sound sound;
    Fault fault = Fault::None;
    int starts = 0;
    std::shared_ptr<CaptureClip> clip;

private:
    std::size_t played = 0;
};

}  // namespace kestrun
