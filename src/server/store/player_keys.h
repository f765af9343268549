#pragma once

#include <string>

#include "server/store/database.h"

namespace kestrun {

/// Which secret each player id belongs to: the first that writes for it, kept as a hash. An id that no key
/// has written for stays open to any write, as a game that knows no keys sends none.
class PlayerKeys {
public:
    explicit PlayerKeys(Database& database) : database(database) {}

    /// Whether `key` may write for `uid`; a first key binds the id to itself.
    bool Admit(const std::string& uid, const std::string& key);

    bool IsBound(const std::string& uid);

    static std::string Hash(const std::string& key);

private:
    Database& database;
};

}  // namespace kestrun
