#pragma once

#include "engine/net/json_request.h"
#include "protocol/api/players.h"

namespace kestrun {

using NameCheckRequest = api::NameCheckRequest<QString>;
using NameCheckResponse = api::NameCheckResponse<QString>;

/// What the server's answer about a wanted name comes to.
struct NameCheckOutcome {
    bool usable = true;
    /// The server's form of the name when it sent one, else the wanted one.
    QString nameToStore;
};

/// Logs a failed or unreadable answer, which lets the name through only when `allowWhenUnavailable`.
/// Only an exact "duplicate" or an `available` of 0 says that it is taken.
NameCheckOutcome JudgeNameCheck(const JsonRequest<NameCheckResponse>& request, const QString& proposedName,
                                bool allowWhenUnavailable);

}  // namespace kestrun
