/*
 * Turns the clip's looping position into a running count of written samples, and copies out whole
 * buffers from the read count modulo the clip's length. A clip it has not seen restarts both
 * counts at the live position.
 */
#include "services/voice/clip_cursor.h"

#include <algorithm>

namespace kestrun {

void ClipCursor::ResetReadCursor(const std::shared_ptr<const CaptureClip>& clip) {
    observedClip = clip;
    micLoopCount = 0;
    int position = 0;
    try {
        position = std::max(clip->Position(), 0);
    } catch (const MicrophoneError&) {
        position = 0;
    }
    micPreviousPosition = readAbsolutePosition = lastWritten = position;
}

bool ClipCursor::Read(const std::shared_ptr<const CaptureClip>& clip, std::span<float> buffer,
                      QString& error) {
    if (!clip || buffer.empty()) return false;
    if (clip != observedClip) ResetReadCursor(clip);

    int position = 0;
    try {
        position = clip->Position();
    } catch (const MicrophoneError& failure) {
        error = QString("Microphone clip GetPosition failed: ") + failure.what();
        return false;
    }
    // Zero leaves the previous position alone, so a wrap that lands on 0 is still counted by the
    // next call.
    if (position <= 0) return false;
    if (position < micPreviousPosition) ++micLoopCount;
    micPreviousPosition = position;

    const std::int64_t length = clip->Samples();
    const auto wanted = static_cast<std::int64_t>(buffer.size());
    // In a clip of 1000 samples, going from 900 to 50 counts one loop and gives 1050, which is 150
    // past 900.
    const std::int64_t written = position + micLoopCount * length;
    lastWritten = written;
    const std::int64_t available = written - readAbsolutePosition;
    if (wanted >= length || available < wanted) return false;
    // The oldest of them may be overwritten already.
    if (available > length - wanted) readAbsolutePosition = std::max<std::int64_t>(0, written - wanted);

    try {
        clip->GetData(buffer, static_cast<int>(readAbsolutePosition % length));
    } catch (const MicrophoneError& failure) {
        error = QString("Microphone clip GetData failed: ") + failure.what();
        return false;
    }
    // Moved only after a copy that worked, so a failed one does not use up its samples.
    readAbsolutePosition += wanted;
    return true;
}

}  // namespace kestrun
