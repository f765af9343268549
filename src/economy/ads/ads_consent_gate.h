#pragma once

#include "engine/application.h"
#include "engine/callback.h"

namespace kestrun {

/// The run-wide pair of flags that each ad manager class keeps, and its one question at a time to the
/// consent manager. The flags are settled when the answer comes, also when the asker is gone by then.
class AdsConsentGate {
public:
    /// `waitingFor` names the ads in the log's wait line ("banner ads"), `ads` in its answer ("Banner ads").
    AdsConsentGate(QString waitingFor, QString ads)
        : waitingFor(std::move(waitingFor)), ads(std::move(ads)) {}

    /// For the manager class `Manager`, whose `ConsentGateNames` name its ads.
    template <class Manager>
    static AdsConsentGate& Of();

    bool adsInitializing = false;
    bool adsInitialized = false;

    /// Asks whether ads are ready, unless a question is waiting (false then).
    bool Ask(const Callback<bool>& onAnswer);
    /// The same on the player's request, which may show the privacy options again.
    bool AskFromPlayer(const Callback<bool>& onAnswer);

private:
    Callback<bool> Settle(const Callback<bool>& onAnswer, bool logs);

    QString waitingFor;
    QString ads;
};

template <class Manager>
struct AdsConsentGateOf {
    AdsConsentGate gate{Manager::ConsentGateNames[0], Manager::ConsentGateNames[1]};
};

template <class Manager>
AdsConsentGate& AdsConsentGate::Of() {
    return App().State<AdsConsentGateOf<Manager>>().gate;
}

}  // namespace kestrun
