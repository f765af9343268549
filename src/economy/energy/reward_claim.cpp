/*
 * Sorts the server's answer to an ad claim into an outcome and builds the text of the cooldown
 * toast.
 */
#include "economy/energy/reward_claim.h"

#include "core/text/composite_format.h"
#include "engine/text.h"

namespace kestrun {
namespace {

constexpr auto DefaultCountdownPattern = "Please wait {0}s";

}  // namespace

bool IsRewardGrantMessage(const QString& action, const QString& message) {
    if (action == api::RewardAdAction) return message == "rewarded";
    if (action == api::RewardInterstitialAdAction) return message == "rewarded_interstitial";
    return false;
}

RewardClaimOutcome JudgeRewardClaim(const QString& action, bool isOk, const EnergyServerResponse* reply) {
    using enum RewardClaimOutcome;
    // Both the "ok" and the matching word are needed: an "ok" with another word falls through to
    // the checks below.
    if (isOk && reply && IsRewardGrantMessage(action, reply->message)) return Granted;
    if (!reply) return NoReply;
    if (reply->message == "reward_cooldown") return CoolingDown;
    if (reply->message == "reward_limit_reached") return LimitReached;
    return Refused;
}

QString FormatLocalizedCountdown(const QString& pattern, int seconds) {
    const QString n = QString::number(std::max(1, seconds));
    const QString text = IsBlank(pattern) ? DefaultCountdownPattern : pattern;
    if (text.contains("{0}")) {
        // A pattern that cannot be filled falls through to the plain form: "Wait" with 0 seconds
        // becomes "Wait 1s".
        if (auto filled = FormatComposite(text, n)) return *filled;
    }
    return text + " " + n + "s";
}

}  // namespace kestrun
