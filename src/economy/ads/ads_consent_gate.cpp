#include "economy/ads/ads_consent_gate.h"

#include "economy/ads/ad_mob_consent_manager.h"
#include "engine/log.h"

namespace kestrun {

bool AdsConsentGate::Ask(const Callback<bool>& onAnswer) {
    if (adsInitializing) return false;
    adsInitializing = true;
    Log("[AdMob] Waiting for consent before " + waitingFor);
    AdMobConsentManager::EnsureAdsReady(Settle(onAnswer, true));
    return true;
}

bool AdsConsentGate::AskFromPlayer(const Callback<bool>& onAnswer) {
    if (adsInitializing) return false;
    adsInitializing = true;
    AdMobConsentManager::RequestAdsConsent(Settle(onAnswer, false));
    return true;
}

Callback<bool> AdsConsentGate::Settle(const Callback<bool>& onAnswer, bool logs) {
    // Bound to the run, not to the asker: a lobby that is gone must not keep the next one from asking.
    return {&App(), [this, onAnswer, logs](bool ready) {
                adsInitializing = false;
                adsInitialized = ready;
                if (logs && ready) Log("[AdMob] " + ads + " ready");
                if (logs && !ready)
                    LogWarning("[AdMob] " + ads + " blocked until consent allows ad requests.");
                onAnswer(ready);
            }};
}

}  // namespace kestrun
