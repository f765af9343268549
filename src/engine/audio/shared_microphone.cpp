#include "engine/audio/shared_microphone.h"

#include "engine/application.h"

namespace kestrun {

QStringList SharedMicrophone::Devices() const {
    return App().Service<Microphone>().Devices();
}

std::shared_ptr<CaptureClip> SharedMicrophone::Start(const void* user, const QString& device,
                                                     int lengthSeconds, int frequency) {
    if (clip && !clip->IsDeviceLost()) {
        users.insert(user);
        return clip;
    }
    EndCapture();
    capturing = App().SharedService<Microphone>();
    deviceName = device;
    clip = capturing->Start(device, lengthSeconds, frequency);
    if (clip) users.insert(user);
    return clip;
}

void SharedMicrophone::End(const void* user) {
    if (users.erase(user) && users.empty()) EndCapture();
}

void SharedMicrophone::Abandon(const CaptureClip& stalled) {
    if (clip.get() != &stalled) return;
    clip->MarkDeviceLost();
    EndCapture();
}

void SharedMicrophone::EndCapture() {
    if (std::exchange(clip, nullptr)) capturing->End(deviceName);
}

}  // namespace kestrun
