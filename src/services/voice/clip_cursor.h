#pragma once

#include <QString>

#include <memory>
#include <span>

#include "engine/audio/capture_clip.h"

namespace kestrun {

/// Reads a looping capture clip behind its write position, a whole buffer at a time, in absolute
/// positions that count the clip's loops. It starts at the live position of each new clip, and skips to
/// the newest samples when it has fallen more than a clip behind.
class ClipCursor {
public:
    /// False, with `error` set on a failure, until a whole buffer of new samples is there.
    bool Read(const std::shared_ptr<const CaptureClip>& clip, std::span<float> buffer, QString& error);

    /// The samples written but not yet read.
    std::int64_t Backlog() const { return lastWritten - readAbsolutePosition; }

private:
    void ResetReadCursor(const std::shared_ptr<const CaptureClip>& clip);

    // Held, so that a clip that its owner has let go is never read freed.
    std::shared_ptr<const CaptureClip> observedClip;
    // 64 bits, so that no run of capture overflows them.
    std::int64_t micPreviousPosition = 0;
    std::int64_t micLoopCount = 0;
    std::int64_t readAbsolutePosition = 0;
    std::int64_t lastWritten = 0;
};

}  // namespace kestrun
