#pragma once

#include <QTemporaryDir>

#include <optional>

#include "support/child_process.h"
#include "support/sounds.h"

namespace kestrun {

/// A private PulseAudio server whose default source hears what is played here. This process, and any
/// that it starts, uses it in place of the machine's own.
class VirtualMicrophone {
public:
    VirtualMicrophone();

    /// Throws when the server does not come up.
    void Start();
    void Stop();
    /// A frozen server keeps its connections and answers none.
    void SetFrozen(bool frozen);
    /// Takes the device away while the server runs on, or brings it back.
    void SetPlugged(bool plugged);

    /// Queues the sound behind what is still playing.
    void Play(const Sound& sound);

private:
    QTemporaryDir folder;
    std::optional<ChildProcess> server;
    std::optional<ChildProcess> player;
};

}  // namespace kestrun
