/*
 * Seeds the roster into the players table, then picks bots and moves their scores with single SQL
 * statements. A row with a `bot_home_score` is a bot, and each query tests for it, so ordinary
 * players are neither offered as opponents nor moved. Both public lookups share Choose, which
 * reads the moving score to find a bot but the fixed home score to set its strength.
 */
#include "server/store/bots.h"

#include "server/store/players.h"

namespace kestrun {
namespace {

/// Weakest first. A bot's id is its place here, so new ones go at the end.
constexpr struct {
    const char* name;
    // Gives a new row both its first score and its home. Changing it here does not reach a
    // database that has the bot already, since the insert skips existing rows.
    int homeScore;
} Roster[] = {
    {"Tiny Tim", 0},         {"Mochi", 10},          {"Wiggles", 20},        {"Pudding", 35},
    {"Nugget", 50},          {"Waffles", 70},        {"Pickle", 95},         {"Sir Yips", 120},
    {"Noodle", 150},         {"Muddy Paws", 190},    {"Banjo", 235},         {"Pretzel", 290},
    {"Scout", 350},          {"Miss Marbles", 420},  {"Bruno", 500},         {"Tailspin", 590},
    {"Chewie Louie", 700},   {"Juniper", 810},       {"Postman Pest", 930},  {"Ruffian", 1060},
    {"Captain Woof", 1200},  {"Moon Howler", 1380},  {"Duchess", 1570},      {"Big Tank", 1780},
    {"Sir Barksalot", 2000}, {"Foghorn", 2250},      {"Iron Jaw", 2520},     {"Thunderpaw", 2820},
    {"Queen Decibel", 3150}, {"Sonic Boomer", 3500}, {"Old Cerberus", 3900},
};

constexpr int AvatarCount = 12;
constexpr int MaxDistanceFromHome = 100;
constexpr int Candidates = 3;

// Strength grows evenly from a newcomer's opponent to that of the highest rank.
constexpr int MinStrength = 10;
constexpr int MaxStrength = 100;
// The scale is 10 + 90 * home / 3500 in whole numbers: home 0 gives 10, 350 gives 19 and 3500
// gives 100. A home of 3900 would give 110 and is capped at 100.
constexpr int ScoreOfMaxStrength = 3500;

}  // namespace

Bots::Bots(Database& database) : database(database) {
    SQLite::Transaction transaction = database.Begin();
    for (int number = 1; const auto& bot : Roster) {
        // Number 3 becomes `bot_003` with `avatar_04`, as 15 % 12 + 1 is 4. Since 5 and 12 share
        // no factor, twelve bots in a row get twelve different avatars. Skipping conflicts keeps
        // the scores that bots have reached when the server starts again.
        database.Run(
            "INSERT INTO players (player_uid, player_name, avatar_id, score, bot_home_score, created_at) "
            "VALUES (format('bot_%03d', ?1), ?2, format('avatar_%02d', ?3), ?4, ?4, 0) ON CONFLICT DO "
            "NOTHING",
            number, bot.name, 1 + number * 5 % AvatarCount, bot.homeScore);
        ++number;
    }
    transaction.commit();
}

std::optional<api::BotOpponentData<>> Bots::ChooseNear(int score) {
    return Choose(score, "");
}

std::optional<api::BotOpponentData<>> Bots::Find(const std::string& uid) {
    // A uid narrows the inner query to one row at most, so the score passed here has no influence.
    return Choose(0, uid);
}

// The inner query takes the three bots nearest by current score, and the outer one draws among
// them, so a player does not keep meeting the same bot. No matching row gives nothing.
std::optional<api::BotOpponentData<>> Bots::Choose(int score, const std::string& uid) {
    return database.SelectOne<api::BotOpponentData<>>(
        "SELECT player_uid AS bot_uid, player_name AS bot_name, avatar_id, score, "
        "       min(?3, ?2 + (?3 - ?2) * bot_home_score / ?4) AS strength "
        "FROM (SELECT * FROM players WHERE bot_home_score IS NOT NULL AND (?6 = '' OR player_uid = ?6) "
        "      ORDER BY abs(score - ?1) LIMIT ?5) "
        "ORDER BY random() LIMIT 1",
        score, MinStrength, MaxStrength, ScoreOfMaxStrength, Candidates, uid);
}

// The inner min limits the climb and the outer max the fall, by one battle's step and by the
// distance from home. A bot at 590 with home 500, sent towards 900, ends at 600 at most; one with
// home 20 stops at 0, not at -80. A bot that is already at its target still counts as updated, so
// the result is true.
bool Bots::MoveTowards(const std::string& uid, int score) {
    return database.Run(
        "UPDATE players SET score = max(0, score - ?3, bot_home_score - ?5, "
        "                               min(?2, score + ?4, bot_home_score + ?5)) "
        "WHERE player_uid = ?1 AND bot_home_score IS NOT NULL",
        uid, score, Players::MaxLoss, Players::MaxGain, MaxDistanceFromHome);
}

}  // namespace kestrun
