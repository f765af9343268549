/*
 * Keeps unclaimed battles as rows whose ascending id is the order in which they were added. Add
 * appends one and trims the oldest, Remove takes one out when it is claimed, and Unclaimed reads
 * back what is left.
 */
#include "server/store/battle_journal.h"

namespace kestrun {
namespace {

struct BattleRow {
    std::string winner_uid;
    std::string loser_uid;
};
BOOST_DESCRIBE_STRUCT(BattleRow, (), (winner_uid, loser_uid))

}  // namespace

std::vector<BattleJournal::Pair> BattleJournal::Unclaimed() {
    std::vector<Pair> battles;
    for (BattleRow& row : database.Select<BattleRow>("SELECT winner_uid, loser_uid FROM battles ORDER BY id"))
        battles.emplace_back(std::move(row.winner_uid), std::move(row.loser_uid));
    return battles;
}

void BattleJournal::Add(const Pair& battle, std::size_t limit) {
    // One transaction, so that the insert is never kept without its trim. With a limit of 2 and
    // ids 5, 6 and 7, the offset skips 7 and 6, and 5 is deleted; LIMIT -1 sets no bound.
    SQLite::Transaction transaction = database.Begin();
    database.Run("INSERT INTO battles (winner_uid, loser_uid) VALUES (?, ?)", battle.first, battle.second);
    // As the rooms forget them: the oldest unclaimed ones beyond the limit.
    database.Run(
        "DELETE FROM battles WHERE id IN (SELECT id FROM battles ORDER BY id DESC LIMIT -1 OFFSET ?)",
        static_cast<std::int64_t>(limit));
    transaction.commit();
}

// A pair that battled twice has two rows, and one call removes only the older. Without a match
// min(id) is NULL, which equals no id, so nothing is deleted.
void BattleJournal::Remove(const Pair& battle) {
    database.Run(
        "DELETE FROM battles WHERE id = (SELECT min(id) FROM battles WHERE winner_uid = ? AND "
        "loser_uid = ?)",
        battle.first, battle.second);
}

}  // namespace kestrun
