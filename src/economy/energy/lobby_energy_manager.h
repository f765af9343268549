/*
 * Declares the lobby component that joins an energy meter, its server requests and two kinds of
 * rewarded ad. The scene fills in the labels, button, texts and limits, and Start then reads them.
 * All figures live in one EnergyState, which the getters read and server replies change; the ad
 * methods consult the same state for quota and cooldown. The two ad slots share one showing flag,
 * so the methods treat them as one screen that is either taken or free.
 */
#pragma once

#include "economy/ads/ads_consent_gate.h"
#include "economy/ads/full_screen_ad_slot.h"
#include "economy/energy/energy_state.h"
#include "engine/callback.h"
#include "engine/single_instance.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "services/server_address.h"

namespace kestrun {

/// The lobby's energy meter. The server keeps the energy; this only asks it and shows the answer. A
/// watched ad is claimed there too, so nothing is ever credited here.
class LobbyEnergyManager : public Behaviour, public SingleInstance<LobbyEnergyManager> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int maxEnergy READ MaxEnergy WRITE SetMaxEnergy)
    Q_PROPERTY(int recoverySecondsPerEnergy READ RecoverySecondsPerEnergy WRITE SetRecoverySecondsPerEnergy)

public:
    REFERENCE(Label, energyText)
    REFERENCE(Label, recoveryTimeText)
    REFERENCE(Button, watchAdButton)
    FIELD(kestrun::LocalizedString, fullRecoveryText, "energy.full")
    FIELD(QString, syncingRecoveryText, "--:--")
    FIELD(QString, apiBaseUrl, ServerAddress::ApiBase())
    FIELD(int, requestTimeoutSeconds, 12)
    FIELD(float, passiveRefreshSeconds, 30)

    FIELD(bool, useTestAdsInEditorAndDevelopmentBuilds, true)
    FIELD(bool, useRewardedInterstitialFallback, true)
    FIELD(int, rewardedInterstitialFallbackAfterLoadingClicks, 3)
    FIELD(float, rewardedAdCooldownSeconds, 20)
    FIELD(int, adRewardEnergy, 5)
    FIELD(QString, rewardedAdUnitId, "kestrun/rewarded")
    FIELD(QString, rewardedInterstitialAdUnitId, "kestrun/rewarded-interstitial")
    FIELD(kestrun::LocalizedString, adLoadingMessage, "energy.ad_loading")
    FIELD(kestrun::LocalizedString, adsOffMessage, "energy.ads_off")
    FIELD(kestrun::LocalizedString, adCooldownMessage, "energy.ad_cooldown")
    FIELD(kestrun::LocalizedString, adLimitReachedMessage, "energy.ad_limit_reached")
    FIELD(kestrun::LocalizedString, adRewardMessage, "energy.reward")
    FIELD(kestrun::LocalizedString, rewardSyncFailedMessage, "energy.reward_sync_failed")

    static constexpr const char* ConsentGateNames[] = {"rewarded ads", "Rewarded ads"};
    static AdsConsentGate& Gate() { return AdsConsentGate::Of<LobbyEnergyManager>(); }

    // Before the first reply this is the cached figure, or the maximum on a first run;
    // HasServerEnergy() tells the two stages apart.
    int CurrentEnergy() const { return energy.currentEnergy; }
    int MaxEnergy() const { return energy.maxEnergy; }
    bool HasServerEnergy() const { return energy.hasServerEnergy; }
    // Judges by the local figure only, so the server may still refuse the spend. With 3 energy, 3
    // passes and 4 does not; 0 or less passes, as in SpendEnergyOnServer.
    bool HasEnergy(int amount) const { return amount <= 0 || energy.currentEnergy >= amount; }
    // Covers refreshes, spends and ad claims alike.
    bool IsEnergyRequestRunning() const { return activeEnergyRequests > 0; }

    // Each calls back once, after the reply has been applied, with whether the server said "ok".
    void RefreshEnergyFromServer(const Callback<bool>& onComplete = {});
    // Takes nothing off the meter in advance; the figure changes when the reply is applied.
    void SpendEnergyOnServer(int amount, const Callback<bool>& onComplete = {});
    /// Also hands over the reply, or null when there was none to apply.
    void SendEnergyRequest(const QString& action, int amount,
                           const Callback<bool, const EnergyServerResponse*>& onComplete);

    // Also writes the new amount to the settings. The labels follow at the next RefreshUi(), which
    // Update calls each frame.
    void ApplyServerEnergy(const EnergyServerResponse& response);
    void RefreshUi();

    /// The watch-ad button.
    void ShowRewardedAd();
    void InitializeAds();
    void RequestRewardedAdConsent();
    void LoadRewardedAd();
    void LoadRewardedInterstitialAd();
    // Checks only that an ad can be shown. Cooldown, quota and consent are checked in
    // ShowRewardedAd, so a direct call passes them by.
    void ShowLoadedAdMobRewarded();
    void ShowLoadedAdMobRewardedInterstitial();
    // Sends a claim on each call; the limit of one per showing is kept by ShowFullScreen, not
    // here.
    void GrantRewardedAdEnergy(const QString& action);
    void ShowAdCooldownToast(int seconds);
    void DestroyRewardedAd();
    void DestroyRewardedInterstitialAd();

    bool IsShowingAd() const { return isShowingAd; }
    bool IsRewardedAdReady() const { return rewardedAd.CanShow(); }
    bool IsRewardedInterstitialAdReady() const { return rewardedInterstitialAd.CanShow(); }
    int GetRewardedAdCooldownSeconds() const { return energy.GetRewardedAdCooldownSeconds(App().time.real); }

protected:
    void Awake() override { ClaimInstance(); }
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // The scene's values hold until the server sends its own.
    void SetMaxEnergy(int value) { energy.maxEnergy = value; }
    int RecoverySecondsPerEnergy() const { return energy.recoverySecondsPerEnergy; }
    // Takes the value as it is; LoadEnergyCache raises this and the maximum to at least 1 in
    // Start.
    void SetRecoverySecondsPerEnergy(int value) { energy.recoverySecondsPerEnergy = value; }

    // The parameters are taken by value because the routine goes on after its caller has returned;
    // references could dangle across the wait.
    Routine EnergyRequest(api::EnergyServerRequest<QString> body,
                          Callback<bool, const EnergyServerResponse*> onComplete);
    void LoadEnergyCache();
    void SaveEnergyCache() const;
    void ScheduleNextPassiveRefresh();
    QString GetRecoveryTimeText() const;

    bool ShouldUseRewardedInterstitialFallback() const;
    void ShowFullScreen(FullScreenAdSlot& slot, const QString& action);
    void HandleAdGone(FullScreenAdSlot& slot);
    void LoadBothKinds();
    Routine WaitForAdsInitialization();
    Routine RetryLoad(bool rewarded);
    QString AdUnitId(bool rewarded) const;
    void Toast(const LocalizedString& message, const QString& fallback);
    void Say(const QString& message);

    // The other members keep their defaults: energy 0 until the cache is read, no server figures,
    // and ad limits of 0, which allow loading before the first reply.
    EnergyState energy{.maxEnergy = 10, .recoverySecondsPerEnergy = 300};
    int activeEnergyRequests = 0;
    // Measured on App().time.real, like the ad cooldown, so both must be compared with that clock.
    double nextPassiveRefreshTime = 0;
    /// A countdown that has run out then waits for the periodic refresh, or we would ask on every frame.
    bool lastRequestFailed = false;

    FullScreenAdSlot rewardedAd{FullScreenAdKind::Rewarded};
    FullScreenAdSlot rewardedInterstitialAd{FullScreenAdKind::RewardedInterstitial};
    bool isShowingAd = false;
    // Empty means that nothing is waiting to be shown.
    QString toastAfterAd;
    // Goes back to 0 when a rewarded ad loads or when a click finds an ad of either kind ready.
    int rewardedAdUnavailableClickCount = 0;
    // Set by a failed load or a failed showing; only a successful load of a rewarded ad clears it.
    bool rewardedAdHadRecentNoFill = false;
    RoutineHandle initWaitRoutine;
};

}  // namespace kestrun
