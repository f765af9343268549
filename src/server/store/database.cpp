#include "server/store/database.h"

#include <filesystem>

#include "server/errors.h"

namespace kestrun {
namespace {

constexpr int BusyTimeoutMilliseconds = 5000;

// Columns are named as the API names them, so rows are read straight into its records. Names are not
// unique: every player's latest one is kept, and the name check tells whether another holds it.
constexpr auto PlayersTable = R"(
CREATE TABLE players (
    id INTEGER PRIMARY KEY,
    player_uid TEXT NOT NULL UNIQUE,
    player_name TEXT COLLATE NOCASE,
    avatar_id TEXT NOT NULL,
    score INTEGER NOT NULL DEFAULT 0,
    highest_score INTEGER NOT NULL DEFAULT 0,
    online_seconds INTEGER NOT NULL DEFAULT 0,
    pvp_matches INTEGER NOT NULL DEFAULT 0,
    friend_matches INTEGER NOT NULL DEFAULT 0,
    chat_messages INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL,
    online_at INTEGER,
    platform TEXT,
    app_version TEXT,
    bot_home_score INTEGER
);
)";

// What hangs on the players table, made again with it.
constexpr auto PlayersIndexes = R"(
CREATE INDEX players_by_score ON players (score DESC);
CREATE INDEX players_by_name ON players (player_name);
CREATE INDEX bots ON players (bot_home_score) WHERE bot_home_score IS NOT NULL;
CREATE TRIGGER count_new_player AFTER INSERT ON players BEGIN
    INSERT INTO score_counts VALUES (new.score, 1) ON CONFLICT DO UPDATE SET players = players + 1;
END;
CREATE TRIGGER count_new_score AFTER UPDATE OF score ON players BEGIN
    UPDATE score_counts SET players = players - 1 WHERE score = old.score;
    INSERT INTO score_counts VALUES (new.score, 1) ON CONFLICT DO UPDATE SET players = players + 1;
END;
CREATE TRIGGER count_deleted_player AFTER DELETE ON players BEGIN
    UPDATE score_counts SET players = players - 1 WHERE score = old.score;
END;
)";

constexpr auto OtherTables = R"(
-- How many players have each score: a rank is a short sum here, where counting players would take long.
CREATE TABLE score_counts (score INTEGER PRIMARY KEY, players INTEGER NOT NULL);

CREATE TABLE energy (
    player_uid TEXT PRIMARY KEY,
    energy INTEGER NOT NULL,
    refilled_at INTEGER NOT NULL,
    rewarded_at INTEGER NOT NULL,
    rewarded_ads INTEGER NOT NULL,
    rewarded_interstitial_ads INTEGER NOT NULL
) WITHOUT ROWID;

CREATE TABLE chat (
    id INTEGER PRIMARY KEY,
    message_id TEXT UNIQUE,
    player_uid TEXT NOT NULL,
    player_name TEXT NOT NULL,
    avatar_id TEXT NOT NULL,
    chat_channel TEXT NOT NULL,
    message TEXT NOT NULL,
    created_at_unix INTEGER NOT NULL
);
CREATE INDEX chat_by_channel ON chat (chat_channel);
)";

/// Version 3's: what a restart must not forget, and what proves who is who.
constexpr auto TablesOf3 = R"(
-- Battles that the rooms saw won and no result has claimed yet.
CREATE TABLE battles (
    id INTEGER PRIMARY KEY,
    winner_uid TEXT NOT NULL,
    loser_uid TEXT NOT NULL
);
CREATE INDEX battles_by_pair ON battles (winner_uid, loser_uid);

-- Each player's quick matches paid in energy and not yet played against a bot, and the bot handed out last,
-- whose battle may still move the player's points and the bot's, once it is paid for.
CREATE TABLE bot_battles (
    player_uid TEXT PRIMARY KEY,
    paid INTEGER NOT NULL DEFAULT 0,
    bot_uid TEXT,
    paid_for INTEGER NOT NULL DEFAULT 0,
    points_open INTEGER NOT NULL DEFAULT 0,
    bot_open INTEGER NOT NULL DEFAULT 0
) WITHOUT ROWID;

-- The hash of the key that each player id is bound to, by its first keyed write.
CREATE TABLE player_keys (player_uid TEXT PRIMARY KEY, key_hash TEXT NOT NULL) WITHOUT ROWID;
)";

constexpr int SchemaVersion = 3;

/// Version 1 held names unique in any letter case, and silently kept the old name of whoever chose a
/// taken one. SQLite drops a constraint only with its table.
constexpr auto UpgradeFrom1 = R"(
DROP TRIGGER count_new_player;
DROP TRIGGER count_new_score;
DROP TRIGGER count_deleted_player;
ALTER TABLE players RENAME TO players_1;
)";
constexpr auto UpgradeFrom1Rows = R"(
INSERT INTO players SELECT * FROM players_1;
DROP TABLE players_1;
)";

}  // namespace

std::optional<std::string> Database::FindDamage(const std::string& path) {
    std::error_code failure;
    if (!std::filesystem::exists(path, failure)) return std::nullopt;
    if (std::filesystem::file_size(path, failure) == 0 && !failure)
        return "the file is empty, and every player with it";
    try {
        SQLite::Database connection(path, SQLite::OPEN_READWRITE, BusyTimeoutMilliseconds);
        SQLite::Statement check(connection, "PRAGMA quick_check(2)");
        std::string verdict;
        while (check.executeStep()) {
            const std::string line = check.getColumn(0).getString();
            if (!line.starts_with("***")) verdict += (verdict.empty() ? "" : "; ") + line;
        }
        if (verdict != "ok") return "the file is damaged: " + verdict;
    } catch (const SQLite::Exception& error) {
        return error.what();
    }
    return std::nullopt;
}

Database::Database(const std::string& path)
    : connection(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, BusyTimeoutMilliseconds) {
    // Its tables would be read wrongly, and marking it ours would hide that from the server that wrote it:
    // it is left untouched.
    if (const int version = *SelectOne<int>("PRAGMA user_version"); version > SchemaVersion) {
        throw StartError(path + ": written by a newer server (version " + std::to_string(version) +
                         ", where this one knows up to " + std::to_string(SchemaVersion) +
                         "). Start that server, or restore a backup of this version.");
    }
    // A commit is with the system before it is answered, so it survives a crash of the server. A power
    // cut may take the last few, but never damages the file.
    connection.exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL");

    SQLite::Transaction transaction = Begin();
    const int version = *SelectOne<int>("PRAGMA user_version");
    if (version == 0) {
        connection.exec(std::string(PlayersTable) + PlayersIndexes + OtherTables + TablesOf3);
    } else if (version == 1) {
        connection.exec(std::string(UpgradeFrom1) + PlayersTable + UpgradeFrom1Rows + PlayersIndexes +
                        TablesOf3);
    } else if (version == 2) {
        connection.exec(TablesOf3);
    }
    connection.exec("PRAGMA user_version = " + std::to_string(SchemaVersion));
    transaction.commit();
}

}  // namespace kestrun
