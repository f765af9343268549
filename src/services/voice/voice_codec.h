#pragma once

#include <span>
#include <string>
#include <string_view>

struct OpusEncoder;
struct OpusDecoder;

namespace kestrun {

/// Opus's own limits on what it codes.
struct VoiceFormat {
    int samplingRate = 48000;
    /// Microseconds.
    int frameDuration = 20000;
    int bitrate = 30000;

    /// The nearest that Opus takes.
    VoiceFormat Valid() const;
    int FrameSamples() const {
        return static_cast<int>(static_cast<long long>(samplingRate) * frameDuration / 1000000);
    }
    int BlockSamples() const { return samplingRate / 100; }
};

class VoiceEncoder {
public:
    explicit VoiceEncoder(const VoiceFormat& format);
    ~VoiceEncoder();
    VoiceEncoder(const VoiceEncoder&) = delete;

    const VoiceFormat& Format() const { return format; }
    /// One frame of `FrameSamples`; empty when it could not be coded.
    std::string Encode(std::span<const float> frame);

private:
    VoiceFormat format;
    OpusEncoder* encoder = nullptr;
};

class VoiceDecoder {
public:
    explicit VoiceDecoder(const VoiceFormat& format);
    ~VoiceDecoder();
    VoiceDecoder(const VoiceDecoder&) = delete;

    /// Fills the frame from the packet, or, when the packet is not one frame of ours, conceals it.
    /// Gives whether the packet was good.
    bool Decode(std::string_view packet, std::span<float> frame);
    /// A frame in place of a lost one, fading out when losses go on.
    void Conceal(std::span<float> frame);

private:
    VoiceFormat format;
    OpusDecoder* decoder = nullptr;
};

}  // namespace kestrun
