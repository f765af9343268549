#pragma once

#include <cstdint>

namespace kestrun {

/// `later` minus `earlier` on a 32-bit millisecond clock, right across its wrap.
inline std::int32_t MillisecondsBetween(std::uint32_t earlier, std::uint32_t later) {
    return static_cast<std::int32_t>(later - earlier);
}

/// The server's time as an offset from ours, so it runs on without a connection.
class ServerClock {
public:
    std::int32_t At(std::uint32_t localTime) const { return static_cast<std::int32_t>(localTime + offset); }

    /// The quickest answer is the truest. Its record fades, since the two clocks drift.
    void TakeAnswer(std::uint32_t askedAt, std::uint32_t serverTime, std::uint32_t now) {
        const std::uint32_t roundTrip = now - askedAt;
        if (roundTrip > bestRoundTrip) {
            ++bestRoundTrip;
            return;
        }
        bestRoundTrip = roundTrip;
        offset = serverTime + roundTrip / 2 - now;
    }

    /// The next answer counts, however slow.
    void Distrust() { bestRoundTrip = UINT32_MAX; }

private:
    std::uint32_t offset = 0;
    std::uint32_t bestRoundTrip = UINT32_MAX;
};

}  // namespace kestrun
