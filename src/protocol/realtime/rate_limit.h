#pragma once

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace kestrun {

/// So many a second on average, and a burst of `burst` after a rest: a bucket of tokens that refills.
class RateLimit {
public:
    RateLimit(float perSecond, float burst) : perSecond(perSecond), burst(burst), tokens(burst) {}

    /// Takes `count` tokens at `now`, in wrapping milliseconds; false, taking none, when fewer are left.
    bool Take(std::uint32_t now, float count = 1) {
        if (!Has(now, count)) return false;
        tokens -= count;
        return true;
    }

    /// Whether `count` tokens are left at `now`, taking none.
    bool Has(std::uint32_t now, float count = 1) {
        Refill(now);
        return tokens >= count;
    }

    /// Whether it has rested long enough to be as good as new.
    bool IsFull(std::uint32_t now) const {
        return !hasStarted || tokens + static_cast<float>(now - last) * perSecond / 1000 >= burst;
    }

private:
    void Refill(std::uint32_t now) {
        if (hasStarted) tokens = std::min(burst, tokens + static_cast<float>(now - last) * perSecond / 1000);
        hasStarted = true;
        last = now;
    }

    float perSecond;
    float burst;
    float tokens;
    std::uint32_t last = 0;
    bool hasStarted = false;
};

/// A bucket for each of many keys, such as addresses or players, in a table of bounded size.
template <class Key>
class RateLimits {
public:
    RateLimits(float perSecond, float burst, std::size_t maxKeys)
        : perSecond(perSecond), burst(burst), maxKeys(maxKeys) {}

    RateLimit& Of(const Key& key, std::uint32_t now) {
        if (buckets.size() >= maxKeys && !buckets.contains(key)) {
            // Full ones are as good as new; past that, whoever is left starts afresh too.
            std::erase_if(buckets, [&](const auto& entry) { return entry.second.IsFull(now); });
            if (buckets.size() >= maxKeys) buckets.clear();
        }
        return buckets.try_emplace(key, perSecond, burst).first->second;
    }

    std::size_t Size() const { return buckets.size(); }

private:
    float perSecond;
    float burst;
    std::size_t maxKeys;
    std::unordered_map<Key, RateLimit> buckets;
};

}  // namespace kestrun
