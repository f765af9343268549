#pragma once

#include "economy/ads/ads_consent_gate.h"
#include "economy/ads/full_screen_ad_slot.h"
#include "engine/single_instance.h"

namespace kestrun {

/// One interstitial a little after a battle's return to the lobby; off unless switched on.
class BattleInterstitialAdManager : public Behaviour, public SingleInstance<BattleInterstitialAdManager> {
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr auto ObjectName = "Battle Interstitial Ad Manager";
    static constexpr const char* ConsentGateNames[] = {"interstitials", "Interstitial ads"};

    FIELD(bool, interstitialAdsEnabled, false)
    FIELD(bool, useTestAdsInEditorAndDevelopmentBuilds, true)
    FIELD(bool, showAfterReturningToLobby, true)
    FIELD(QString, lobbySceneName, "Sanh")
    FIELD(bool, useTestAdsInAllBuilds, false)
    FIELD(float, showDelayAfterLobbySeconds, 2)
    FIELD(QString, interstitialAdUnitId, "kestrun/interstitial")

    static void Bootstrap() { EnsureInstance(); }
    /// Called by the battle on its way back to the lobby.
    static void ShowAfterMatch();

    void RequestShowOnNextLobby();
    void ShowInterstitialNow();

    static AdsConsentGate& Gate() { return AdsConsentGate::Of<BattleInterstitialAdManager>(); }
    bool IsArmed() const { return shouldShowOnNextLobby; }
    bool IsShowingAd() const { return isShowingAd; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void InitializeAds();
    void LoadInterstitialAd();
    void HandleLoaded(FullScreenAd* ad, const QString& error);
    void HandleSceneLoaded(const QString& name);
    void StartDelayedShowInterstitial();
    Routine ShowInterstitialAfterDelay();
    void HandleClosed();
    void HandleFailedToShow(const QString& error);
    void DestroyAd();
    /// With the ads switched off, no ad is kept and none waits for the lobby.
    bool DropIfDisabled();
    bool IsLobbyActive() const;
    QString AdUnitId() const;

    FullScreenAdSlot interstitialAd{FullScreenAdKind::Interstitial};
    RoutineHandle delayedShowRoutine;
    bool isShowingAd = false;
    bool shouldShowOnNextLobby = false;
};

}  // namespace kestrun
