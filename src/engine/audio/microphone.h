#pragma once

#include <QStringList>

#include <memory>

#include "engine/audio/capture_clip.h"

namespace kestrun {

/// The platform's microphone capture. No call waits for a device.
class Microphone {
public:
    virtual ~Microphone() = default;

    /// The system's default comes first.
    virtual QStringList Devices() const = 0;

    /// Starts a looping capture. It may fail now, with `MicrophoneError` or no clip, or later through
    /// the clip.
    virtual std::shared_ptr<CaptureClip> Start(const QString& device, int lengthSeconds, int frequency) = 0;
    virtual void End(const QString& device) = 0;
};

}  // namespace kestrun
