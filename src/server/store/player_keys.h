#pragma once

#include <string>
#include <vector>

#include "server/store/bound_ids.h"
#include "server/store/database.h"

namespace kestrun {

/// Which secret each player id belongs to: the first that writes for it, kept as a hash. An id that no key
/// has written for stays open to any write, as a game that knows no keys sends none.
class PlayerKeys {
public:
    /// With `bound`, which it fills with every id bound so far, and then with each new one once committed.
    explicit PlayerKeys(Database& database, BoundIds* bound = nullptr);

    /// Whether `key` may write for `uid`; a first key binds the id to itself.
    bool Admit(const std::string& uid, const std::string& key);
    /// The binds of the transaction just committed now count for the realtime services too; those of one
    /// rolled back never do.
    void Committed();
    void RolledBack() { newlyBound.clear(); }

    bool IsBound(const std::string& uid);

    static std::string Hash(const std::string& key);

private:
    Database& database;
    BoundIds* bound;
    std::vector<std::string> newlyBound;
};

}  // namespace kestrun
