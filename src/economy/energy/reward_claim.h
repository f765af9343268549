#pragma once

#include "economy/energy/energy_state.h"

namespace kestrun {

/// What a claim for a watched ad came to; the server alone decides.
enum class RewardClaimOutcome { Granted, NoReply, CoolingDown, LimitReached, Refused };

/// Only the exact word for the action grants it.
bool IsRewardGrantMessage(const QString& action, const QString& message);
/// `reply` is null when there was none to apply.
RewardClaimOutcome JudgeRewardClaim(const QString& action, bool isOk, const EnergyServerResponse* reply);

/// "Please wait {0}s" with the seconds, at least 1; a template without a usable "{0}" gets them appended.
QString FormatLocalizedCountdown(const QString& pattern, int seconds);

}  // namespace kestrun
