#include "server/store/bot_battles.h"

namespace kestrun {

void BotBattles::Pay(const std::string& playerUid) {
    database.Run(
        "INSERT INTO bot_battles (player_uid, paid) VALUES (?1, 1) "
        "ON CONFLICT DO UPDATE SET paid = min(paid + 1, ?2)",
        playerUid, MaxPaid);
}

std::string BotBattles::Hand(const std::string& playerUid, const std::string& botUid) {
    if (auto waiting = database.SelectOne<std::string>(
            "SELECT bot_uid FROM bot_battles WHERE player_uid = ? AND points_open AND bot_open", playerUid)) {
        return *waiting;
    }
    // It replaces the last; it is paid for when its result comes, as a game spends the energy after.
    database.Run(
        "INSERT INTO bot_battles (player_uid, bot_uid, points_open, bot_open) VALUES (?1, ?2, 1, 1) "
        "ON CONFLICT DO UPDATE SET bot_uid = ?2, paid_for = 0, points_open = 1, bot_open = 1",
        playerUid, botUid);
    return botUid;
}

// The first claim of a battle pays for it with a match, and none succeeds for a battle that none paid for.

bool BotBattles::ClaimPoints(const std::string& playerUid) {
    return database.Run(
               "UPDATE bot_battles SET paid = paid - 1 + paid_for, paid_for = 1, points_open = 0 "
               "WHERE player_uid = ? AND points_open AND (paid_for OR paid > 0)",
               playerUid) > 0;
}

bool BotBattles::ClaimBot(const std::string& playerUid, const std::string& botUid) {
    return database.Run(
               "UPDATE bot_battles SET paid = paid - 1 + paid_for, paid_for = 1, bot_open = 0 "
               "WHERE player_uid = ? AND bot_uid = ? AND bot_open AND (paid_for OR paid > 0)",
               playerUid, botUid) > 0;
}

}  // namespace kestrun
