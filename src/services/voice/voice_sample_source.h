#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <span>

namespace kestrun {

/// A pull reader of float samples that the recorder asks for one buffer at a time, on the main thread.
class VoiceSampleSource {
public:
    virtual ~VoiceSampleSource() = default;

    virtual int SamplingRate() const = 0;
    virtual int Channels() const = 0;
    /// The last failure, or empty.
    virtual QString Error() const = 0;
    /// Fills the whole buffer and gives true, or gives false with the buffer undefined.
    virtual bool Read(std::span<float> buffer) = 0;
    virtual void Dispose() {}
};

/// Called when a recording run starts.
using VoiceSourceFactory = std::function<std::unique_ptr<VoiceSampleSource>()>;

/// A source that only fails, for a factory that has nothing to give.
class FailingSampleSource : public VoiceSampleSource {
public:
    FailingSampleSource(int samplingRate, QString error)
        : samplingRate(samplingRate), error(std::move(error)) {}

    int SamplingRate() const override { return samplingRate; }
    int Channels() const override { return 1; }
    QString Error() const override { return error; }
    bool Read(std::span<float> /*buffer*/) override { return false; }

private:
    int samplingRate;
    QString error;
};

}  // namespace kestrun
