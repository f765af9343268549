#pragma once

#include <string>

#include "server/store/database.h"

namespace kestrun {

/// Which bot battles a player has had, so that their points move no faster than energy lets them play: a
/// quick match paid for in energy pays for one bot battle handed out, and that battle moves the player's
/// points once and the bot's once.
class BotBattles {
public:
    /// Matches paid ahead beyond these are not kept: a quick match is played soon after it is paid.
    static constexpr int MaxPaid = 3;

    explicit BotBattles(Database& database) : database(database) {}

    void Pay(const std::string& playerUid);
    /// The bot that the player is to battle now: `botUid`, unless the one handed out before has had no
    /// result yet, which it then still is. So a request in the player's name by another, which anybody may
    /// make, changes nothing of theirs.
    std::string Hand(const std::string& playerUid, const std::string& botUid);
    /// Whether a battle that was paid for and handed out may move the player's points; it then may not.
    bool ClaimPoints(const std::string& playerUid);
    /// Whether that battle, against this bot, may move the bot's score; it then may not.
    bool ClaimBot(const std::string& playerUid, const std::string& botUid);

private:
    Database& database;
};

}  // namespace kestrun
