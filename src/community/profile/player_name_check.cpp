/*
 * Turns a finished name check into one verdict: a request error is looked at first, then a parse
 * error, then the record, so that the server's fields are read only when there are any.
 */
#include "community/profile/player_name_check.h"

#include "engine/log.h"
#include "engine/text.h"

namespace kestrun {

NameCheckOutcome JudgeNameCheck(const JsonRequest<NameCheckResponse>& request, const QString& proposedName,
                                bool allowWhenUnavailable) {
    if (!request.error.isEmpty()) {
        LogWarning("[PlayerName] Name check failed: " + request.error + " Body: " + request.body);
        return {allowWhenUnavailable, proposedName};
    }
    if (!request.parseError.isEmpty()) {
        LogWarning("[PlayerName] Invalid name check response: " + request.parseError +
                   " Body: " + request.body);
        return {allowWhenUnavailable, proposedName};
    }
    // An answer with neither error nor record refuses nothing, whatever allowWhenUnavailable says.
    if (!request.record) return {true, proposedName};
    const NameCheckResponse& reply = *request.record;
    if (reply.available == 0 || reply.status == "duplicate") return {false, proposedName};
    return {true, IsBlank(reply.player_name) ? proposedName : reply.player_name};
}

}  // namespace kestrun
