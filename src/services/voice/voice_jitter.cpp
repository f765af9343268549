/*
 * Puts a voice's packets in order and evens out their arrival. Put screens the numbers with a
 * 64-bit history and passes the rest to a Speex jitter buffer, with timestamps counted in samples;
 * Get must be called once per played frame, since each call moves the time on.
 */
#include "services/voice/voice_jitter.h"

#include <speex/speex_jitter.h>

namespace kestrun {
namespace {

constexpr std::size_t MaxJitterPacketBytes = 1200;

}  // namespace

VoiceJitter::VoiceJitter(int frameSamples)
    : frameSamples(frameSamples), buffer(jitter_buffer_init(frameSamples)) {
    // A late frame now and then is concealed, rather than every frame waiting for the latest.
    spx_int32_t lateRate = 10;
    jitter_buffer_ctl(buffer, JITTER_BUFFER_SET_MAX_LATE_RATE, &lateRate);
}

VoiceJitter::~VoiceJitter() {
    jitter_buffer_destroy(buffer);
}

bool VoiceJitter::Put(std::uint32_t sequence, std::string_view packet) {
    if (packet.empty() || packet.size() > MaxJitterPacketBytes) return false;
    // The signed difference survives the wrap: with newest 4294967295 and sequence 1, ahead is 2.
    const auto ahead = static_cast<std::int32_t>(sequence - newest);
    const bool isLeap = hasNewest && (ahead > MaxLeap || ahead < -4 * MaxLeap);
    // The first two leaps are dropped and the third restarts the stream. A packet on course
    // between them, even a duplicate, sets the count back to 0.
    if (isLeap && ++leaps < LeapsToRestart) return false;
    if (!hasNewest || isLeap) {
        // A stream that is new, or whose sender started over.
        Reset();
        hasNewest = true;
        newest = sequence;
        seen = 1;
    } else if (ahead > 0) {
        leaps = 0;
        // With only the newest seen, 1, a packet 2 ahead gives binary 101: the one between is
        // still missing. A shift by 64 would be undefined, which matters if MaxLeap is ever raised
        // that far.
        seen = ahead >= 64 ? 1 : (seen << ahead) | 1;
        newest = sequence;
    } else {
        leaps = 0;
        // Packets 64 or more behind have no bit left to tell them from duplicates, so they are
        // dropped.
        const std::uint64_t bit = -ahead < 64 ? std::uint64_t{1} << -ahead : 0;
        if (!bit || (seen & bit)) return false;
        seen |= bit;
    }

    JitterBufferPacket entry{};
    entry.data =
        const_cast<char*>(packet.data());  // NOLINT(cppcoreguidelines-pro-type-const-cast): copied in
    entry.len = static_cast<spx_uint32_t>(packet.size());
    entry.timestamp = sequence * static_cast<std::uint32_t>(frameSamples);
    entry.span = static_cast<spx_uint32_t>(frameSamples);
    entry.sequence = static_cast<spx_uint16_t>(sequence);
    jitter_buffer_put(buffer, &entry);
    return true;
}

VoiceJitter::Outcome VoiceJitter::Get(std::string& packet) {
    // Speex writes into this buffer and turns len from the room given into the length used, so the
    // string needs its full size first and is cut afterwards.
    packet.resize(MaxJitterPacketBytes);
    JitterBufferPacket entry{};
    entry.data = packet.data();
    entry.len = static_cast<spx_uint32_t>(packet.size());
    spx_int32_t offset = 0;
    const int result = jitter_buffer_get(buffer, &entry, frameSamples, &offset);
    jitter_buffer_tick(buffer);
    packet.resize(result == JITTER_BUFFER_OK ? entry.len : 0);
    return result == JITTER_BUFFER_OK ? Outcome::Packet : Outcome::Missing;
}

int VoiceJitter::Buffered() const {
    int count = 0;
    jitter_buffer_ctl(buffer, JITTER_BUFFER_GET_AVAILABLE_COUNT, &count);
    return count;
}

void VoiceJitter::Reset() {
    jitter_buffer_reset(buffer);
    hasNewest = false;
    seen = 0;
    leaps = 0;
}

}  // namespace kestrun
