#pragma once

#include "battle/detector/bark_mic_detector.h"
#include "services/voice/clip_cursor.h"
#include "services/voice/voice_sample_source.h"

namespace kestrun {

/// In backup microphone mode, the voice reads the battle's own capture instead of opening the microphone
/// a second time. The recorder reads it on the main thread, as the detector runs, so the two never race;
/// the clip is held while it is read, and a detector that has gone reads as missing.
class BarkMicPhotonVoiceSource : public VoiceSampleSource {
public:
    static constexpr int SamplingRateWithoutDetector = 44100;

    explicit BarkMicPhotonVoiceSource(BarkMicDetector* barkMicDetector) : barkMicDetector(barkMicDetector) {}

    int SamplingRate() const override;
    int Channels() const override { return 1; }
    QString Error() const override { return error; }
    bool Read(std::span<float> buffer) override;
    /// The clip belongs to the detector.
    void Dispose() override {}

private:
    QPointer<BarkMicDetector> barkMicDetector;
    ClipCursor cursor;
    QString error;
};

}  // namespace kestrun
