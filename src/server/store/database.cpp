#include "server/store/database.h"

namespace kestrun {
namespace {

constexpr int BusyTimeoutMilliseconds = 5000;

// Columns are named as the API names them, so rows are read straight into its records.
constexpr auto Schema = R"(
CREATE TABLE players (
    id INTEGER PRIMARY KEY,
    player_uid TEXT NOT NULL UNIQUE,
    player_name TEXT UNIQUE COLLATE NOCASE,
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
CREATE INDEX players_by_score ON players (score DESC);
CREATE INDEX bots ON players (bot_home_score) WHERE bot_home_score IS NOT NULL;

-- How many players have each score: a rank is a short sum here, where counting players would take long.
CREATE TABLE score_counts (score INTEGER PRIMARY KEY, players INTEGER NOT NULL);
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

PRAGMA user_version = 1;
)";

}  // namespace

Database::Database(const std::string& path)
    : connection(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, BusyTimeoutMilliseconds) {
    // A commit is with the system before it is answered, so it survives a crash of the server. A power
    // cut may take the last few, but never damages the file.
    connection.exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL");

    SQLite::Transaction transaction = Begin();
    if (SelectOne<int>("PRAGMA user_version") == 0) connection.exec(Schema);
    transaction.commit();
}

}  // namespace kestrun
