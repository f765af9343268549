#include "battle/voice/bark_mic_photon_voice_source.h"

#include <QCoreApplication>
#include <QThread>

namespace kestrun {

int BarkMicPhotonVoiceSource::SamplingRate() const {
    return barkMicDetector ? barkMicDetector->SharedMicrophoneSampleRate() : SamplingRateWithoutDetector;
}

bool BarkMicPhotonVoiceSource::Read(std::span<float> buffer) {
    if (buffer.empty()) return false;
    // The detector and its capture live on the main thread, and are only ever touched there.
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
        error = "BarkMicDetector is read off the main thread.";
        return false;
    }
    if (!barkMicDetector) {
        error = "BarkMicDetector is missing.";
        return false;
    }
    if (!barkMicDetector->SharedMicrophoneClip()) barkMicDetector->EnsureMicrophoneStarted();
    return cursor.Read(barkMicDetector->SharedMicrophoneClip(), buffer, error);
}

}  // namespace kestrun
