/*
 * Keeps the list of enabled flows in the application's state, so that one flow can check or cancel
 * the others without knowing their types.
 */
#include "matchmaking/match_flows.h"

#include <algorithm>

#include "engine/application.h"

namespace kestrun {

std::vector<MatchFlow*>& MatchFlows::Flows() {
    return App().State<std::vector<MatchFlow*>>();
}

void MatchFlows::Add(MatchFlow& flow) {
    // A flow that is added twice stays listed once, so one Remove is enough.
    if (std::ranges::find(Flows(), &flow) == Flows().end()) Flows().push_back(&flow);
}

void MatchFlows::Remove(MatchFlow& flow) {
    std::erase(Flows(), &flow);
}

bool MatchFlows::OtherIsEntering(const MatchFlow& self) {
    return std::ranges::any_of(
        Flows(), [&](const MatchFlow* flow) { return flow != &self && flow->IsEnteringGame(); });
}

void MatchFlows::CancelOthers(const MatchFlow& self) {
    // A copy, since a cancel may change the list.
    for (MatchFlow* flow : std::vector(Flows())) {
        // Asked when its turn comes, so a flow that an earlier cancel has already ended is not
        // cancelled again.
        if (flow != &self && flow->IsFlowRunning()) flow->CancelFlow();
    }
}

}  // namespace kestrun
