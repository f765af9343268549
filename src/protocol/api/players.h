/*
 * Defines the JSON records for player profiles, name checks, the supporter ranking and the online
 * status. Responses carry a status text beside their data, and the data members have defaults, so
 * a reader should look at status before it trusts a 0 or an empty list.
 */
#pragma once

// Profiles, names, supporters and who is online.

#include "protocol/json_record.h"

namespace kestrun::api {

template <class Text = std::string>
struct PlayerProfileData {
    Text player_uid{};
    Text player_name{};
    Text avatar_id{};
    int score = 0;
    int highest_score = 0;
    int leaderboard_rank = 0;
    int pvp_matches = 0;
    int friend_matches = 0;
    int account_age_days = 0;
    int chat_messages = 0;
    // Starts at 0, unlike the -1 in ChatSubmitResponse, so an unset value cannot be told from a 0
    // that was sent.
    int band = 0;

    JSON_FIELDS(PlayerProfileData, player_uid, player_name, avatar_id, score, highest_score, leaderboard_rank,
                pvp_matches, friend_matches, account_age_days, chat_messages, band)
};

template <class Text = std::string>
struct PlayerProfileResponse {
    Text status{};
    Text message{};
    // Unset means that no profile came, which a default PlayerProfileData with its zeros could not
    // show.
    std::optional<PlayerProfileData<Text>> profile{};

    JSON_FIELDS(PlayerProfileResponse, status, message, profile)
};

template <class Text = std::string>
struct NameCheckRequest {
    Text player_uid{};
    Text player_name{};

    JSON_FIELDS(NameCheckRequest, player_uid, player_name)
};

template <class Text = std::string>
struct NameCheckResponse {
    Text status{};
    // Starts at 1, so a name counts as available unless the response sets another value.
    int available = 1;
    Text player_name{};

    JSON_FIELDS(NameCheckResponse, status, available, player_name)
};

template <class Text = std::string>
struct SupportRankingEntry {
    int rank = 0;
    Text player_uid{};
    Text player_name{};
    Text avatar_id{};
    int score = 0;
    int band = 0;
    // The number and support_usd_text are separate members, and nothing here keeps them in step.
    double support_usd = 0;
    Text support_usd_text{};

    JSON_FIELDS(SupportRankingEntry, rank, player_uid, player_name, avatar_id, score, band, support_usd,
                support_usd_text)
};

template <class Text = std::string>
struct SupportLeaderboardResponse {
    Text status{};
    Text message{};
    std::vector<SupportRankingEntry<Text>> top{};

    JSON_FIELDS(SupportLeaderboardResponse, status, message, top)
};

template <class Text = std::string>
struct PhotonStatusPayload {
    Text player_uid{};
    Text player_name{};
    Text platform{};
    Text app_version{};
    /// The secret that the id is bound to; empty from a game that knows none.
    Text player_key{};

    JSON_FIELDS(PhotonStatusPayload, player_uid, player_name, platform, app_version, player_key)
};

}  // namespace kestrun::api
