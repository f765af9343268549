#pragma once

#include <set>

#include "engine/audio/microphone.h"

namespace kestrun {

/// The engine's one capture, for all who listen to it: it runs while any of them wants it, so that one
/// user's end or restart never takes it from another. A user who joins a running capture takes it at
/// its rate and length.
class SharedMicrophone {
public:
    QStringList Devices() const;

    /// The running capture, which `user` now holds too. It is started when nobody holds one, and
    /// started anew when its device has gone, for the others to find when they restart theirs. Fails as
    /// `Microphone::Start` does.
    std::shared_ptr<CaptureClip> Start(const void* user, const QString& device, int lengthSeconds,
                                       int frequency);
    /// Lets go for `user`; the capture ends with the last one.
    void End(const void* user);
    /// For a `stalled` capture that no longer moves: it ends, whoever else holds it, so that the next
    /// `Start` begins it anew. The others find it lost, as if its device had gone, and take the new one
    /// when they restart theirs.
    void Abandon(const CaptureClip& stalled);

    bool IsCapturing() const { return clip != nullptr; }

private:
    void EndCapture();

    std::set<const void*> users;
    std::shared_ptr<CaptureClip> clip;
    /// The platform's, held while it captures, since the run may end in any order.
    std::shared_ptr<Microphone> capturing;
    QString deviceName;
};

}  // namespace kestrun
