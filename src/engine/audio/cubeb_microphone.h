#pragma once

#include "engine/audio/cubeb_stream.h"
#include "engine/audio/microphone.h"

namespace kestrun {

/// Captures from the system's default device. Any call into cubeb can hang on a frozen sound server,
/// even listing devices, so a thread of its own makes them all and the default is always on offer.
class CubebMicrophone : public Microphone {
public:
    CubebMicrophone();
    ~CubebMicrophone() override;

    QStringList Devices() const override { return {"Default"}; }
    std::shared_ptr<CaptureClip> Start(const QString& device, int lengthSeconds, int frequency) override;
    void End(const QString& device) override;

private:
    class Worker;

    std::shared_ptr<Worker> worker;
    SoundThread thread;
};

}  // namespace kestrun
