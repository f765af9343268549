#pragma once

#include <string>
#include <utility>
#include <vector>

#include "server/store/database.h"

namespace kestrun {

/// The battles that the rooms saw won and no result has claimed yet, on disk, so that a restart of the
/// server forgets none. A connection of its own, as the room service's thread writes it; its owner keeps
/// it to one thread at a time. Opened after the API, which makes the tables.
class BattleJournal {
public:
    using Pair = std::pair<std::string, std::string>;

    explicit BattleJournal(const std::string& path) : database(path) {}

    /// Winner and loser, the oldest first.
    std::vector<Pair> Unclaimed();
    /// Keeps no more than `limit`, dropping the oldest.
    void Add(const Pair& battle, std::size_t limit);
    void Remove(const Pair& battle);

private:
    Database database;
};

}  // namespace kestrun
