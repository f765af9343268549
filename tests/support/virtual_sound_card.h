#pragma once

#include <QTemporaryDir>

#include <optional>

#include "support/child_process.h"
#include "support/sounds.h"

namespace kestrun {

/// A private PulseAudio for one program: a microphone that hears what `Play` plays, and a speaker whose
/// sound is recorded. Unlike `VirtualMicrophone`, it leaves this process's own sound alone.
class VirtualSoundCard {
public:
    /// Throws when the server does not come up.
    VirtualSoundCard();

    /// For the program that uses it.
    QStringList Environment() const;
    /// Queues the sound behind what is still playing.
    void Play(const Sound& sound);
    /// What the speaker has played so far, at `SoundRate`.
    Sound Heard() const;

private:
    bool Control(const QStringList& arguments) const;

    QTemporaryDir folder;
    std::optional<ChildProcess> server;
    std::optional<ChildProcess> player;
    std::optional<ChildProcess> recorder;
};

/// The strength of `hertz` in `sound` from `start` on, as the amplitude of a sine.
double ToneAmplitude(const Sound& sound, double hertz, std::size_t start = 0);

}  // namespace kestrun
