#pragma once

#include "engine/single_instance.h"
#include "services/ads/consent_service.h"

namespace kestrun {

/// Settles the player's privacy consent once for the whole game, then starts the ads network, and
/// answers every ad manager from one queue.
class AdMobConsentManager : public Behaviour, public SingleInstance<AdMobConsentManager> {
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr auto ObjectName = "AdMob Consent Manager";

    FIELD(bool, useDebugSettings, false)
    FIELD(int, debugGeography, 0)
    FIELD(QStringList, testDeviceHashedIds)

    static void Bootstrap() { EnsureInstance(); }

    /// True once ads may be requested and the network is started, false when consent does not allow ads.
    static void EnsureAdsReady(const Callback<bool>& onComplete = {});
    /// The same on the player's request: runs the flow again after a refusal.
    static void RequestAdsConsent(const Callback<bool>& onComplete = {});
    static void ShowPrivacyOptions(const Callback<FormError>& onComplete);

    ConsentRequestParameters BuildConsentRequestParameters() const;

protected:
    void Awake() override { ClaimInstanceForRun(); }

private:
    struct SharedState {
        std::vector<Callback<bool>> pendingCallbacks;
        bool adsReady = false;
        bool requestInProgress = false;
        bool requestFinished = false;
    };
    static SharedState& Shared() { return App().State<SharedState>(); }

    /// False when the caller only joined the running request.
    static bool Enqueue(const Callback<bool>& onComplete);
    static void StartConsentInfoUpdate();
    void HandleConsentInfoUpdated(const FormError& error);
    void FinishConsentFlow();
    static void CompleteRequest(bool success);
};

}  // namespace kestrun
