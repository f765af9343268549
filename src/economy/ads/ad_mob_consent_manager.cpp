/*
 * Runs at most one consent flow at a time and answers all who asked from a shared queue. A flow
 * updates the consent information, shows a form if one is required, then starts the ad network if
 * ads may be requested. Failures on the way are logged but do not decide the result, which rests
 * on `CanRequestAds`. Every path ends in `CompleteRequest`, which must run for the next flow to be
 * able to start.
 */
#include "economy/ads/ad_mob_consent_manager.h"

#include "engine/log.h"
#include "services/ads/ad_network.h"

namespace kestrun {
namespace {

ConsentService& Consent() {
    return App().Service<ConsentService>();
}

}  // namespace

// Answers at once when the network is ready, or when a finished flow left ads disallowed, so that
// automatic callers do not bring the form up again. Otherwise the caller is queued, and only the
// first in the queue starts a flow.
void AdMobConsentManager::EnsureAdsReady(const Callback<bool>& onComplete) {
    EnsureInstance();
    const SharedState& shared = Shared();
    if (shared.adsReady) return onComplete(true);
    if (shared.requestFinished && !Consent().CanRequestAds()) return onComplete(false);
    if (!Enqueue(onComplete)) return;
    Log("[AdMob] Updating privacy consent");
    StartConsentInfoUpdate();
}

void AdMobConsentManager::RequestAdsConsent(const Callback<bool>& onComplete) {
    AdMobConsentManager& self = EnsureInstance();
    if (Shared().adsReady) return onComplete(true);
    if (!Enqueue(onComplete)) return;
    Log("[AdMob] Requesting privacy consent from player action");
    // The options form is used only after an earlier flow has finished and when the service
    // requires such options. In other cases the whole update runs, which also covers a first
    // request that comes from the player.
    if (!Shared().requestFinished || !Consent().IsPrivacyOptionsRequired()) return StartConsentInfoUpdate();

    Consent().ShowPrivacyOptionsForm({&self, [&self](const FormError& error) {
                                          if (error)
                                              LogWarning("[AdMob] Privacy options form failed: " + *error);
                                          self.FinishConsentFlow();
                                      }});
}

void AdMobConsentManager::ShowPrivacyOptions(const Callback<FormError>& onComplete) {
    Consent().ShowPrivacyOptionsForm(onComplete);
}

// The callback is stored before the check, so a caller that joins a running flow is answered along
// with the one that started it. True obliges the caller to start a flow, since `requestInProgress`
// is now set and only `CompleteRequest` clears it.
bool AdMobConsentManager::Enqueue(const Callback<bool>& onComplete) {
    SharedState& shared = Shared();
    shared.pendingCallbacks.push_back(onComplete);
    if (shared.requestInProgress) return false;
    shared.requestInProgress = true;
    return true;
}

ConsentRequestParameters AdMobConsentManager::BuildConsentRequestParameters() const {
    ConsentRequestParameters parameters;
    parameters.tagForUnderAgeOfConsent = false;
    if (useDebugSettings)
        parameters.debugSettings = ConsentDebugSettings{debugGeography, testDeviceHashedIds};
    return parameters;
}

void AdMobConsentManager::StartConsentInfoUpdate() {
    AdMobConsentManager& self = EnsureInstance();
    Consent().RequestConsentInfoUpdate(
        self.BuildConsentRequestParameters(),
        {&self, [&self](const FormError& error) { self.HandleConsentInfoUpdated(error); }});
}

void AdMobConsentManager::HandleConsentInfoUpdated(const FormError& error) {
    // A failed update skips the form but still goes through `FinishConsentFlow`, so ads can start
    // if the service already allows them.
    if (error) {
        LogWarning("[AdMob] Consent update failed: " + *error);
        return FinishConsentFlow();
    }
    Consent().LoadAndShowConsentFormIfRequired({this, [this](const FormError& formError) {
                                                    if (formError)
                                                        LogWarning("[AdMob] Consent form failed: " +
                                                                   *formError);
                                                    FinishConsentFlow();
                                                }});
}

void AdMobConsentManager::FinishConsentFlow() {
    if (!Consent().CanRequestAds()) {
        LogWarning("[AdMob] Ads cannot be requested before consent is available.");
        return CompleteRequest(false);
    }
    Log("[AdMob] Consent ready, initializing Mobile Ads");
    AdNetwork& network = App().Service<AdNetwork>();
    network.RaiseEventsOnMainThread();
    network.Initialize({this, [] {
                            Log("[AdMob] Mobile Ads initialized");
                            CompleteRequest(true);
                        }});
}

void AdMobConsentManager::CompleteRequest(bool success) {
    SharedState& shared = Shared();
    // The flags are settled before the callbacks run, so one that asks again meets the final
    // state: after success it gets its answer at once, and after a failure a player's request can
    // start a new flow.
    shared.requestInProgress = false;
    shared.requestFinished = true;
    shared.adsReady = success;
    // Off the queue before any runs, since one may ask again.
    for (const Callback<bool>& onComplete : std::exchange(shared.pendingCallbacks, {})) onComplete(success);
}

}  // namespace kestrun
