#pragma once

#include <QString>

#include <climits>

#include "protocol/api/energy.h"

namespace kestrun {

using EnergyServerResponse = api::EnergyServerResponse<QString>;

/// What the server last said of the player's energy. Times are real time.
struct EnergyState {
    int currentEnergy = 0;
    int maxEnergy = 0;
    int recoverySecondsPerEnergy = 0;
    int nextRefillSeconds = 0;
    double nextRefillReceivedAt = 0;
    bool hasServerEnergy = false;

    // A limit of 0 is unlimited.
    int rewardedAdsLeft = INT_MAX;
    int rewardedAdsLimit = 0;
    int rewardedInterstitialAdsLeft = INT_MAX;
    int rewardedInterstitialAdsLimit = 0;
    double nextRewardedAdTime = 0;

    /// In a reply of "ok" an absent figure is 0; any other reply changes only what it carries.
    void Apply(const EnergyServerResponse& response, double now);

    bool IsFull() const { return currentEnergy >= maxEnergy; }
    bool HasRewardedAdQuota() const { return rewardedAdsLimit <= 0 || rewardedAdsLeft > 0; }
    bool HasRewardedInterstitialQuota() const {
        return rewardedInterstitialAdsLimit <= 0 || rewardedInterstitialAdsLeft > 0;
    }
    int GetRewardedAdCooldownSeconds(double now) const;
    /// The server's cooldown when it names one, else the local one.
    void StartRewardedAdCooldown(std::optional<int> serverSeconds, float localSeconds, double now);
    int GetVisibleNextRefillSeconds(double now) const;
};

/// "01:05", or from an hour on "1:02:05".
QString FormatCountdown(int seconds);

}  // namespace kestrun
