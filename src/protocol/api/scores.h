#pragma once

// Scores, statistics, the leaderboard and bots.

#include "protocol/json_record.h"

namespace kestrun::api {

inline constexpr auto DeltaMode = "delta";
inline constexpr auto MatchResultMode = "match_result";

template <class Text = std::string>
struct LeaderboardSubmitRequest {
    Text player_uid{};
    Text player_name{};
    Text avatar_id{};
    int score = 0;
    int score_delta = 0;
    Text score_update_mode{};
    Text opponent_player_uid{};
    Text opponent_player_name{};
    Text opponent_avatar_id{};
    int opponent_score = 0;
    int opponent_score_delta = 0;
    int online_seconds = 0;
    int pvp_matches = 0;
    int friend_matches = 0;
    /// The secret that the id is bound to; empty from a game that knows none.
    Text player_key{};

    JSON_FIELDS(LeaderboardSubmitRequest, player_uid, player_name, avatar_id, score, score_delta,
                score_update_mode, opponent_player_uid, opponent_player_name, opponent_avatar_id,
                opponent_score, opponent_score_delta, online_seconds, pvp_matches, friend_matches, player_key)
};

template <class Text = std::string>
struct LeaderboardSubmitResponse {
    Text status{};
    Text message{};
    /// Not 0 for a banned player.
    std::optional<int> band{};
    int score = 0;
    /// Not 0 when `score` may replace the local one.
    int score_synced = 0;
    /// How far this submit moved the sender's score, when it asked for a change; `message` says why that
    /// is less than asked.
    std::optional<int> score_change{};
    /// The same for the opponent of a match result.
    std::optional<int> opponent_score_change{};

    JSON_FIELDS(LeaderboardSubmitResponse, status, message, band, score, score_synced, score_change,
                opponent_score_change)
};

template <class Text = std::string>
struct RankingEntryData {
    /// 1 is first; 0 or less is unranked.
    int rank = 0;
    Text player_uid{};
    Text player_name{};
    Text avatar_id{};
    int score = 0;
    int band = 0;
    int is_bot = 0;

    bool IsBanned() const { return band != 0; }

    JSON_FIELDS(RankingEntryData, rank, player_uid, player_name, avatar_id, score, band, is_bot)
};

template <class Text = std::string>
struct LeaderboardResponse {
    Text status{};
    Text message{};
    std::vector<RankingEntryData<Text>> top{};
    std::optional<RankingEntryData<Text>> me{};

    JSON_FIELDS(LeaderboardResponse, status, message, top, me)
};

template <class Text = std::string>
struct BotOpponentData {
    Text bot_uid{};
    Text bot_name{};
    Text avatar_id{};
    int score = 0;
    int strength = 0;

    JSON_FIELDS(BotOpponentData, bot_uid, bot_name, avatar_id, score, strength)
};

template <class Text = std::string>
struct BotOpponentResponse {
    Text status{};
    Text message{};
    std::optional<BotOpponentData<Text>> bot{};

    JSON_FIELDS(BotOpponentResponse, status, message, bot)
};

template <class Text = std::string>
struct BotScoreSubmitRequest {
    Text bot_uid{};
    int score = 0;
    /// The player who battled the bot.
    Text player_uid{};
    Text player_key{};

    JSON_FIELDS(BotScoreSubmitRequest, bot_uid, score, player_uid, player_key)
};

template <class Text = std::string>
struct BotScoreSubmitResponse {
    Text status{};
    /// Why the bot's score stopped short of the one asked for.
    Text message{};
    /// The bot's score now.
    std::optional<int> score{};

    JSON_FIELDS(BotScoreSubmitResponse, status, message, score)
};

}  // namespace kestrun::api
