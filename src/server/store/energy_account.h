#pragma once

#include "protocol/api/energy.h"
#include "server/server_settings.h"
#include "server/store/database.h"

namespace kestrun {

/// One player's energy at one moment. Nothing ticks: the refill is worked out as the account is opened.
class EnergyAccount {
public:
    enum class Ad { Rewarded, RewardedInterstitial };
    enum class Claim { Granted, CoolingDown, LimitReached };

    EnergyAccount(Database& database, const EnergyRules& rules, std::string uid, UnixTime now);

    /// False, and nothing is taken, when there is too little.
    bool Spend(int amount);
    /// A reward may take the energy above its maximum.
    Claim Reward(Ad kind);

    /// The reply's figures, without its words.
    api::EnergyServerResponse<> Statement() const;

private:
    struct Row {
        int energy = 0;
        /// From when the next point is counted.
        UnixTime refilled_at = 0;
        UnixTime rewarded_at = 0;
        // On the day of `rewarded_at`.
        int rewarded_ads = 0;
        int rewarded_interstitial_ads = 0;

        BOOST_DESCRIBE_CLASS(Row, (),
                             (energy, refilled_at, rewarded_at, rewarded_ads, rewarded_interstitial_ads), (),
                             ())
    };

    int CooldownSeconds() const;
    void Save();

    Database& database;
    const EnergyRules& rules;
    std::string uid;
    UnixTime now;
    Row row;
};

}  // namespace kestrun
