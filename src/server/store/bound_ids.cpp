/*
 * Looks ids up in a large sorted vector and a small set of recent additions. Add fills the set and
 * folds it into the vector once it reaches MergeAt, while AddAll rebuilds the vector. Writers hold
 * the lock alone, and readers share it.
 */
#include "server/store/bound_ids.h"

#include <algorithm>
#include <mutex>

namespace kestrun {

void BoundIds::Add(const std::string& uid) {
    const Hash hash = HashOf(uid);
    const std::unique_lock locked(lock);
    if (std::ranges::binary_search(sorted, hash)) return;
    recent.insert(hash);
    if (recent.size() < MergeAt) return;
    const auto middle = static_cast<std::ptrdiff_t>(sorted.size());
    sorted.insert(sorted.end(), recent.begin(), recent.end());
    // Sorting just the new tail and merging avoids sorting the whole vector again; inplace_merge
    // needs both halves in order.
    std::sort(sorted.begin() + middle, sorted.end());
    std::inplace_merge(sorted.begin(), sorted.begin() + middle, sorted.end());
    recent.clear();
}

void BoundIds::AddAll(std::vector<Hash> hashes) {
    const std::unique_lock locked(lock);
    // Takes in the hashes already held, as the vector is replaced below. `recent` stays as it is
    // and may overlap, which Contains tolerates.
    hashes.insert(hashes.end(), sorted.begin(), sorted.end());
    std::ranges::sort(hashes);
    hashes.erase(std::unique(hashes.begin(), hashes.end()), hashes.end());
    hashes.shrink_to_fit();
    sorted = std::move(hashes);
}

bool BoundIds::Contains(const std::string& uid) const {
    const Hash hash = HashOf(uid);
    const std::shared_lock locked(lock);
    return recent.contains(hash) || std::ranges::binary_search(sorted, hash);
}

}  // namespace kestrun
