#pragma once

#include <vector>

namespace kestrun {

/// A way into a battle from the lobby. Only one runs at a time.
class MatchFlow {
public:
    virtual bool IsFlowRunning() const = 0;
    virtual bool IsEnteringGame() const = 0;
    /// Gives the flow up, as its own cancel would.
    virtual void CancelFlow() = 0;

protected:
    ~MatchFlow() = default;
};

/// The enabled flows of the lobby.
class MatchFlows {
public:
    static void Add(MatchFlow& flow);
    static void Remove(MatchFlow& flow);

    /// Whether one other than `self` is already taking its players into a battle.
    static bool OtherIsEntering(const MatchFlow& self);
    /// Cancels every other flow that runs; none of them may be entering.
    static void CancelOthers(const MatchFlow& self);

private:
    static std::vector<MatchFlow*>& Flows();
};

}  // namespace kestrun
