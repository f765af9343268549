#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

namespace kestrun {

/// Samples from one thread to one other, without a lock or an allocation after construction.
class SampleRing {
public:
    explicit SampleRing(std::size_t capacity) : samples(capacity) {}

    std::size_t Capacity() const { return samples.size(); }
    /// Either side may ask; the answer may be old by the time it is used.
    std::size_t Size() const {
        return static_cast<std::size_t>(head.load(std::memory_order_acquire) -
                                        tail.load(std::memory_order_acquire));
    }

    /// The producer's part. What does not fit is left out, and the count of what went in returned.
    std::size_t Push(std::span<const float> input) {
        const std::uint64_t start = head.load(std::memory_order_relaxed);
        const std::size_t room =
            Capacity() - static_cast<std::size_t>(start - tail.load(std::memory_order_acquire));
        const std::size_t count = std::min(room, input.size());
        for (std::size_t i = 0; i < count; ++i) samples[(start + i) % Capacity()] = input[i];
        head.store(start + count, std::memory_order_release);
        return count;
    }

    /// The consumer's part. Gives the count taken.
    std::size_t Pop(std::span<float> output) {
        const std::uint64_t start = tail.load(std::memory_order_relaxed);
        const auto available = static_cast<std::size_t>(head.load(std::memory_order_acquire) - start);
        const std::size_t count = std::min(available, output.size());
        for (std::size_t i = 0; i < count; ++i) output[i] = samples[(start + i) % Capacity()];
        tail.store(start + count, std::memory_order_release);
        return count;
    }

private:
    std::vector<float> samples;
    // 64 bits never wrap, so full and empty need no extra slot.
    std::atomic<std::uint64_t> head = 0;
    std::atomic<std::uint64_t> tail = 0;
    static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "the audio thread may not wait");
};

}  // namespace kestrun
