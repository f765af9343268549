#include "economy/energy/reward_claim.h"

#include "engine/text.h"

namespace kestrun {
namespace {

constexpr auto DefaultCountdownPattern = "Please wait {0}s";

/// Composite formatting with one argument; nothing for a pattern that is not a valid format.
std::optional<QString> FormatComposite(const QString& pattern, const QString& argument) {
    QString result;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        const bool isDoubled = i + 1 < pattern.size() && pattern[i + 1] == c;
        if ((c == '{' || c == '}') && isDoubled) {
            result += c;
            ++i;
        } else if (c == '}') {
            return std::nullopt;
        } else if (c == '{') {
            const qsizetype close = pattern.indexOf('}', i);
            if (close < 0 || pattern.sliced(i + 1, close - i - 1).trimmed() != "0") return std::nullopt;
            result += argument;
            i = close;
        } else {
            result += c;
        }
    }
    return result;
}

}  // namespace

bool IsRewardGrantMessage(const QString& action, const QString& message) {
    if (action == api::RewardAdAction) return message == "rewarded";
    if (action == api::RewardInterstitialAdAction) return message == "rewarded_interstitial";
    return false;
}

RewardClaimOutcome JudgeRewardClaim(const QString& action, bool isOk, const EnergyServerResponse* reply) {
    using enum RewardClaimOutcome;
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
        if (auto filled = FormatComposite(text, n)) return *filled;
    }
    return text + " " + n + "s";
}

}  // namespace kestrun
