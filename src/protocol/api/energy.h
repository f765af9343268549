#pragma once

// The energy that a quick match costs and a watched ad gives.

#include "protocol/json_record.h"

namespace kestrun::api {

inline constexpr auto StatusAction = "status";
inline constexpr auto SpendAction = "spend";
inline constexpr auto RewardAdAction = "reward_ad";
inline constexpr auto RewardInterstitialAdAction = "reward_interstitial_ad";

template <class Text = std::string>
struct EnergyServerRequest {
    Text action{};
    Text player_uid{};
    int amount = 0;
    /// The secret that the id is bound to; empty from a game that knows none.
    Text player_key{};

    JSON_FIELDS(EnergyServerRequest, action, player_uid, amount, player_key)
};

/// A quota with a limit of 0 is unlimited.
template <class Text = std::string>
struct EnergyServerResponse {
    Text status{};
    Text message{};
    std::optional<int> energy{};
    std::optional<int> max_energy{};
    std::optional<int> recovery_seconds{};
    std::optional<int> next_refill_seconds{};
    std::optional<int> rewarded_ads_left{};
    std::optional<int> rewarded_ads_limit{};
    std::optional<int> rewarded_interstitial_ads_left{};
    std::optional<int> rewarded_interstitial_ads_limit{};
    std::optional<int> ad_cooldown_seconds{};
    Text server_time{};

    JSON_FIELDS(EnergyServerResponse, status, message, energy, max_energy, recovery_seconds,
                next_refill_seconds, rewarded_ads_left, rewarded_ads_limit, rewarded_interstitial_ads_left,
                rewarded_interstitial_ads_limit, ad_cooldown_seconds, server_time)
};

}  // namespace kestrun::api
