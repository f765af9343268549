/*
 * Runs the statements behind the leaderboard and the players' profiles. `Add` and `Save` both
 * write names through `Rename`, which passes over a name that can't be stored and leaves the rest
 * of the row valid. Scores and counters change inside single UPDATE statements, which do nothing
 * for an unknown id. Ranks are worked out on reading: in `Top` from the order of the rows,
 * elsewhere from the number of players with a higher score.
 */
#include "server/store/players.h"

namespace kestrun {
namespace {

bool IsStorableName(const std::string& name) {
    // Room for the game's 24 letters in any script, with their marks.
    constexpr std::size_t MaxNameBytes = 256;
    // The size is in bytes, not letters. An empty name fails the second test, as nothing but
    // blanks is found in it.
    return name.size() <= MaxNameBytes && name.find_first_not_of(" \t\r\n") != std::string::npos;
}

}  // namespace

bool Players::Add(const Identity& player, UnixTime now) {
    // The conflict clause makes a known player change 0 rows, so the row count itself tells
    // whether they are new.
    const bool isNew = database.Run(
        "INSERT INTO players (player_uid, avatar_id, created_at) VALUES (?, ?, ?) ON CONFLICT DO NOTHING",
        player.uid, player.avatarId, now);
    if (isNew) Rename(player);
    return isNew;
}

void Players::Save(const Identity& player, UnixTime now) {
    // For a new player `Add` has already written both name and avatar.
    if (Add(player, now)) return;
    Rename(player);
    // An empty avatar keeps the old one, and an equal one causes no write.
    database.Run("UPDATE players SET avatar_id = ?2 WHERE player_uid = ?1 AND ?2 NOT IN ('', avatar_id)",
                 player.uid, player.avatarId);
}

void Players::Rename(const Identity& player) {
    if (!IsStorableName(player.name)) return;
    // `IS NOT` also matches a name that is still NULL, where `!=` would not. The binary collation
    // lets a change of letter case alone through.
    database.Run(
        "UPDATE players SET player_name = ?2 "
        "WHERE player_uid = ?1 AND player_name IS NOT ?2 COLLATE BINARY",
        player.uid, player.name);
}

bool Players::IsNameAvailable(const std::string& name, const std::string& uid) {
    return IsStorableName(name) &&
           !database.SelectOne<int>("SELECT 1 FROM players WHERE player_name = ? AND player_uid != ?", name,
                                    uid);
}

void Players::ChangeScore(const std::string& uid, int delta) {
    // Both right-hand sides see the old score. A delta of 50 is cut to 20, so a score of 100 with
    // a highest of 110 gives 120 for both. A delta of -90 is cut to -60 and takes a score of 40 to
    // 0.
    database.Run(
        "UPDATE players SET score = max(0, score + ?2), highest_score = max(highest_score, score + ?2) "
        "WHERE player_uid = ?1",
        uid, std::clamp(delta, -MaxLoss, MaxGain));
}

void Players::RaiseStatistics(const std::string& uid, int onlineSeconds, int pvpMatches, int friendMatches) {
    database.Run(
        "UPDATE players SET online_seconds = max(online_seconds, ?), pvp_matches = max(pvp_matches, ?), "
        "friend_matches = max(friend_matches, ?) WHERE player_uid = ?",
        onlineSeconds, pvpMatches, friendMatches, uid);
}

void Players::CountChatMessage(const std::string& uid) {
    database.Run("UPDATE players SET chat_messages = chat_messages + 1 WHERE player_uid = ?", uid);
}

void Players::MarkOnline(const api::PhotonStatusPayload<>& status, UnixTime now) {
    database.Run("UPDATE players SET online_at = ?, platform = ?, app_version = ? WHERE player_uid = ?", now,
                 status.platform, status.app_version, status.player_uid);
}

bool Players::Exists(const std::string& uid) {
    return database.SelectOne<int>("SELECT 1 FROM players WHERE player_uid = ?", uid).has_value();
}

int Players::Score(const std::string& uid) {
    return database.SelectOne<int>("SELECT score FROM players WHERE player_uid = ?", uid).value_or(0);
}

std::vector<api::RankingEntryData<>> Players::Top(int limit) {
    // Equal scores are ordered by `id`, so their order stays the same from call to call.
    auto top = database.Select<api::RankingEntryData<>>(
        "SELECT player_uid, player_name, avatar_id, score, bot_home_score IS NOT NULL AS is_bot "
        "FROM players ORDER BY score DESC, id LIMIT ?",
        limit);
    for (std::size_t i = 0; i < top.size(); ++i) {
        // Ties take the rank of the entry before, and the next score skips ahead: 50, 40, 40, 30
        // rank 1, 2, 2, 4.
        top[i].rank = i > 0 && top[i].score == top[i - 1].score ? top[i - 1].rank : static_cast<int>(i) + 1;
    }
    return top;
}

std::optional<api::RankingEntryData<>> Players::Find(const std::string& uid) {
    return database.SelectOne<api::RankingEntryData<>>(
        "SELECT player_uid, player_name, avatar_id, score FROM players WHERE player_uid = ?", uid);
}

int Players::RankOfScore(int score) {
    // A sum without GROUP BY yields one row even when nobody scored higher, so the optional is
    // filled. Its NULL then reads as 0, which gives rank 1.
    return 1 + *database.SelectOne<int>("SELECT sum(players) FROM score_counts WHERE score > ?", score);
}

// The account's age is in whole days by integer division, so 47 hours count as 1.
std::optional<api::PlayerProfileData<>> Players::Profile(const std::string& uid, UnixTime now) {
    // A bot starts at a score that no battle gave it, so its highest is at least that.
    auto profile = database.SelectOne<api::PlayerProfileData<>>(
        "SELECT player_uid, player_name, avatar_id, score, max(highest_score, score) AS highest_score, "
        "       pvp_matches, friend_matches, chat_messages, max(0, ? - created_at) / ? AS account_age_days "
        "FROM players WHERE player_uid = ?",
        now, SecondsPerDay, uid);
    if (profile) profile->leaderboard_rank = RankOfScore(profile->score);
    return profile;
}

}  // namespace kestrun
