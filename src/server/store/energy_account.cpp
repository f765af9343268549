/*
 * Works out a player's energy, its refill and the ad rewards from one stored row and the time
 * given at construction. The constructor loads the row and brings it up to `now` in memory, and
 * the other methods work on that copy. `Spend` and `Reward` write it back when they succeed, so
 * opening an account and reading its `Statement` leaves the table as it was.
 */
#include "server/store/energy_account.h"

namespace kestrun {

EnergyAccount::EnergyAccount(Database& database, const EnergyRules& rules, std::string uid, UnixTime now)
    : database(database), rules(rules), uid(std::move(uid)), now(now) {
    // A player without a row starts full, so the first branch below also sets their refill time.
    row = database.SelectOne<Row>("SELECT * FROM energy WHERE player_uid = ?", this->uid)
              .value_or(Row{.energy = rules.max_energy});

    // A clock that was set back earns nothing.
    const UnixTime earned = std::max<UnixTime>(0, now - row.refilled_at) / rules.recovery_seconds;
    if (row.energy + earned >= rules.max_energy) {
        // Energy above the maximum, which rewards can give, is kept rather than cut back.
        row.energy = std::max(row.energy, rules.max_energy);
        row.refilled_at = now;
    } else {
        row.energy += static_cast<int>(earned);
        // Moves on by whole points, so the rest still counts: at 300 s a point, 700 s add 2 points
        // and leave 100 s towards the third.
        row.refilled_at += earned * rules.recovery_seconds;
    }

    // Compares day numbers in UTC, so the counts restart at midnight there, not 24 hours after the
    // last ad.
    if (now / SecondsPerDay > row.rewarded_at / SecondsPerDay)
        row.rewarded_ads = row.rewarded_interstitial_ads = 0;
}

bool EnergyAccount::Spend(int amount) {
    if (amount > row.energy) return false;
    row.energy -= amount;
    Save();
    return true;
}

EnergyAccount::Claim EnergyAccount::Reward(Ad kind) {
    int& watched = kind == Ad::Rewarded ? row.rewarded_ads : row.rewarded_interstitial_ads;
    const int limit = kind == Ad::Rewarded ? rules.rewarded_ads_limit : rules.rewarded_interstitial_ads_limit;
    // A limit of 0 or less refuses no claim here.
    if (limit > 0 && watched >= limit) return Claim::LimitReached;
    if (CooldownSeconds() > 0) return Claim::CoolingDown;

    ++watched;
    row.energy = SaturatingAdd(row.energy, rules.ad_reward);
    // Both kinds of ad share this time, so either one starts the cooldown for both.
    row.rewarded_at = now;
    Save();
    return Claim::Granted;
}

api::EnergyServerResponse<> EnergyAccount::Statement() const {
    const bool isFull = row.energy >= rules.max_energy;
    return {.energy = row.energy,
            .max_energy = rules.max_energy,
            .recovery_seconds = rules.recovery_seconds,
            .next_refill_seconds = isFull ? 0 : Saturate(row.refilled_at + rules.recovery_seconds - now),
            .rewarded_ads_left = std::max(0, rules.rewarded_ads_limit - row.rewarded_ads),
            .rewarded_ads_limit = rules.rewarded_ads_limit,
            .rewarded_interstitial_ads_left =
                std::max(0, rules.rewarded_interstitial_ads_limit - row.rewarded_interstitial_ads),
            .rewarded_interstitial_ads_limit = rules.rewarded_interstitial_ads_limit,
            .ad_cooldown_seconds = CooldownSeconds()};
}

int EnergyAccount::CooldownSeconds() const {
    return std::max(0, Saturate(row.rewarded_at + rules.ad_cooldown_seconds - now));
}

void EnergyAccount::Save() {
    // The values go in by position and must follow the table's column order.
    database.Run("REPLACE INTO energy VALUES (?, ?, ?, ?, ?, ?)", uid, row.energy, row.refilled_at,
                 row.rewarded_at, row.rewarded_ads, row.rewarded_interstitial_ads);
}

}  // namespace kestrun
