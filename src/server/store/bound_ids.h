#pragma once

#include <shared_mutex>
#include <string>
#include <unordered_set>

namespace kestrun {

/// The ids that a key has been bound to, in memory for the realtime services, which must not wait on the
/// database for each message. Filled at start and on each bind, once committed. Any thread.
class BoundIds {
public:
    void Add(const std::string& uid) {
        const std::unique_lock locked(lock);
        ids.insert(uid);
    }

    bool Contains(const std::string& uid) const {
        const std::shared_lock locked(lock);
        return ids.contains(uid);
    }

private:
    mutable std::shared_mutex lock;
    std::unordered_set<std::string> ids;
};

}  // namespace kestrun
