/*
 * Merges server replies into the energy figures and derives countdowns from stored moments. Times
 * are in seconds on the caller's clock, so each `now` must come from the same one.
 */
#include "economy/energy/energy_state.h"

namespace kestrun {

void EnergyState::Apply(const EnergyServerResponse& response, double now) {
    // Stores a given figure, never below 0. A missing one becomes 0 in an "ok" reply and leaves
    // the field alone in any other.
    const auto take = [isOk = response.status == "ok"](std::optional<int> figure, int& field) {
        if (figure || isOk) field = std::max(0, figure.value_or(0));
        return figure || isOk;
    };

    // An empty optional compares as less than 1, so it is never dereferenced.
    if (response.max_energy >= 1) maxEnergy = *response.max_energy;
    if (response.recovery_seconds >= 1) recoverySecondsPerEnergy = *response.recovery_seconds;
    if (take(response.energy, currentEnergy)) hasServerEnergy = true;
    if (take(response.next_refill_seconds, nextRefillSeconds)) nextRefillReceivedAt = now;

    take(response.rewarded_ads_limit, rewardedAdsLimit);
    take(response.rewarded_ads_left, rewardedAdsLeft);
    // A limit of 0 stands for no limit, so this has to follow the line that stores the count left.
    if (rewardedAdsLimit == 0) rewardedAdsLeft = INT_MAX;
    take(response.rewarded_interstitial_ads_limit, rewardedInterstitialAdsLimit);
    take(response.rewarded_interstitial_ads_left, rewardedInterstitialAdsLeft);
    if (rewardedInterstitialAdsLimit == 0) rewardedInterstitialAdsLeft = INT_MAX;
    if (response.ad_cooldown_seconds >= 1) nextRewardedAdTime = now + *response.ad_cooldown_seconds;
}

int EnergyState::GetRewardedAdCooldownSeconds(double now) const {
    // Rounded up: 0.2 seconds left still gives 1.
    return std::max(0, Saturate(std::ceil(nextRewardedAdTime - now)));
}

void EnergyState::StartRewardedAdCooldown(std::optional<int> serverSeconds, float localSeconds, double now) {
    nextRewardedAdTime = now + (serverSeconds >= 1 ? *serverSeconds : std::max(0.0f, localSeconds));
}

int EnergyState::GetVisibleNextRefillSeconds(double now) const {
    // 90 seconds received at 100 give 60 at 130.
    return std::max(0, nextRefillSeconds - Saturate(now - nextRefillReceivedAt));
}

QString FormatCountdown(int seconds) {
    // 125 gives "02:05" and 3725 gives "1:02:05".
    const QString withinHour = QString::asprintf("%02d:%02d", seconds / 60 % 60, seconds % 60);
    return seconds < 3600 ? withinHour : QString::number(seconds / 3600) + ":" + withinHour;
}

}  // namespace kestrun
