#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct JitterBuffer_;

namespace kestrun {

/// Orders one remote voice's packets by their numbers and hands out one per frame, late, lost or not.
/// Duplicates, and numbers far off the stream's course, are dropped before they can move it.
class VoiceJitter {
public:
    /// Frames so far ahead of the newest are taken only when several come in a row: a restarted sender.
    static constexpr std::int32_t MaxLeap = 50;
    static constexpr int LeapsToRestart = 3;

    explicit VoiceJitter(int frameSamples);
    ~VoiceJitter();
    VoiceJitter(const VoiceJitter&) = delete;

    /// Gives whether the packet was kept.
    bool Put(std::uint32_t sequence, std::string_view packet);

    enum class Outcome { Packet, Missing };
    /// The next frame's packet, into `packet`; then the stream moves on by one frame.
    Outcome Get(std::string& packet);

    int Buffered() const;
    void Reset();

private:
    int frameSamples;
    JitterBuffer_* buffer;
    bool hasNewest = false;
    std::uint32_t newest = 0;
    /// Bit i: `newest` - i has come.
    std::uint64_t seen = 0;
    int leaps = 0;
};

}  // namespace kestrun
