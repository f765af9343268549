#pragma once

#include <cstdint>
#include <shared_mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace kestrun {

/// The ids that a key has been bound to, in memory for the realtime services, which must not wait on the
/// database for each message. Filled at start and on each bind, once committed. Any thread.
///
/// An id is kept as a 64-bit hash, 8 bytes for each of a million players. Two ids of one hash would only
/// make an id that no key has written for look bound, which refuses its unproven chat and nothing else.
class BoundIds {
public:
    using Hash = std::uint64_t;

    static Hash HashOf(const std::string& uid) { return std::hash<std::string>{}(uid); }

    void Add(const std::string& uid);
    /// At start, many at once.
    void AddAll(std::vector<Hash> hashes);
    bool Contains(const std::string& uid) const;

private:
    /// Those of the last binds are merged into the sorted ones now and then.
    static constexpr std::size_t MergeAt = 4096;

    mutable std::shared_mutex lock;
    std::vector<Hash> sorted;
    std::unordered_set<Hash> recent;
};

}  // namespace kestrun
