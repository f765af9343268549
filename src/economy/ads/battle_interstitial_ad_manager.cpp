/*
 * Shows an interstitial after a battle, once the lobby is loaded and a short delay has passed. The
 * end of a match arms a request and makes sure an ad is loading. Whichever comes last, the lobby
 * or the loaded ad, starts the delay, and the scene is checked again before the ad is shown. The
 * request stays armed through a missing ad or missing consent, and is dropped when the ad is
 * shown, when a load fails in the lobby or when the ads are switched off. After an ad closes or
 * fails to show, it is destroyed and the next one is loaded.
 */
#include "economy/ads/battle_interstitial_ad_manager.h"

#include "economy/ads/game_banner_ad_manager.h"
#include "engine/log.h"
#include "engine/text.h"

namespace kestrun {

void BattleInterstitialAdManager::ShowAfterMatch() {
    BattleInterstitialAdManager& manager = EnsureInstance();
    if (manager.interstitialAdsEnabled) manager.RequestShowOnNextLobby();
}

void BattleInterstitialAdManager::Awake() {
    // An instance that does not get the claim must neither listen for scenes nor load ads, or the
    // same lobby would be handled twice.
    if (!ClaimInstanceForRun()) return;
    connect(&App().scenes, &Scenes::SceneLoaded, this, &BattleInterstitialAdManager::HandleSceneLoaded);
    if (interstitialAdsEnabled) InitializeAds();
}

void BattleInterstitialAdManager::OnDestroy() {
    disconnect(&App().scenes, nullptr, this, nullptr);
    DestroyAd();
}

void BattleInterstitialAdManager::InitializeAds() {
    if (!interstitialAdsEnabled) return DestroyAd();
    if (Gate().adsInitialized) return LoadInterstitialAd();
    Gate().Ask({this, [this](bool ready) {
                    if (ready) LoadInterstitialAd();
                }});
}

void BattleInterstitialAdManager::RequestShowOnNextLobby() {
    if (DropIfDisabled()) return;
    if (!showAfterReturningToLobby) return;
    shouldShowOnNextLobby = true;
    Log("[AdMob] Interstitial requested for next lobby");
    // Nothing more to do here with an ad at hand: the lobby's `SceneLoaded` finds the request
    // armed and starts the delay.
    if (interstitialAd.CanShow()) return Log("[AdMob] Interstitial already ready for next lobby");
    LoadInterstitialAd();
}

void BattleInterstitialAdManager::LoadInterstitialAd() {
    if (!interstitialAdsEnabled) return DestroyAd();
    // `isShowingAd` matters because the slot's `Load` begins by destroying its current ad and
    // clearing its events. A load during a show would lose `onClosed`, and with it the reset of
    // `isShowingAd`.
    if (interstitialAd.CanShow() || !Gate().adsInitialized || interstitialAd.IsLoading() || isShowingAd)
        return;
    Log("[AdMob] Loading battle interstitial: " + AdUnitId());
    interstitialAd.Load(*this, AdUnitId(),
                        [this](FullScreenAd* ad, const QString& error) { HandleLoaded(ad, error); });
}

void BattleInterstitialAdManager::HandleLoaded(FullScreenAd* ad, const QString& error) {
    if (!ad) {
        LogWarning("[AdMob] Battle interstitial failed to load: " + error);
        // A failure in the lobby gives the request up, so that a later load does not bring an ad
        // up long after the return. A failure during the battle keeps it, and the arrival in the
        // lobby then leads to another try.
        if (shouldShowOnNextLobby && IsLobbyActive()) shouldShowOnNextLobby = false;
        return;
    }
    ad->onOpened = {this, [] { Log("[AdMob] Battle interstitial opened"); }};
    ad->onClosed = {this, [this] { HandleClosed(); }};
    ad->onFailedToShow = {this, [this](const QString& showError) { HandleFailedToShow(showError); }};
    Log("[AdMob] Battle interstitial loaded");
    if (shouldShowOnNextLobby && IsLobbyActive()) StartDelayedShowInterstitial();
}

void BattleInterstitialAdManager::HandleSceneLoaded(const QString& name) {
    Log(QString("[AdMob] Interstitial scene loaded: %1 waitingForLobby=%2")
            .arg(name, TrueOrFalse(shouldShowOnNextLobby)));
    if (DropIfDisabled()) return;
    if (shouldShowOnNextLobby && name.compare(lobbySceneName, Qt::CaseInsensitive) == 0) {
        StartDelayedShowInterstitial();
    }
}

void BattleInterstitialAdManager::StartDelayedShowInterstitial() {
    // The lobby's loading and the ad's loading can both start the delay. Stopping the earlier one
    // leaves a single show, timed from the later event.
    delayedShowRoutine.Stop();
    delayedShowRoutine = StartRoutine(ShowInterstitialAfterDelay());
}

Routine BattleInterstitialAdManager::ShowInterstitialAfterDelay() {
    if (showDelayAfterLobbySeconds > 0) co_await RealSeconds(showDelayAfterLobbySeconds);
    delayedShowRoutine = {};
    // A battle may have begun meanwhile, and an ad must not cover it.
    if (IsLobbyActive()) ShowInterstitialNow();
}

void BattleInterstitialAdManager::ShowInterstitialNow() {
    if (DropIfDisabled()) return;
    if (!showAfterReturningToLobby) return;
    // Neither of the next two exits clears `shouldShowOnNextLobby`. An armed request is therefore
    // taken up again by `HandleLoaded`, with a new delay, if the lobby is still active when the ad
    // arrives.
    if (!Gate().adsInitialized) {
        Log("[AdMob] Interstitial show delayed: ads not initialized");
        return InitializeAds();
    }
    if (!interstitialAd.CanShow()) {
        Log("[AdMob] Interstitial show delayed: ad not ready");
        return LoadInterstitialAd();
    }
    // Both flags change before `Show`, so an event raised from within it finds them set and its
    // own changes are not overwritten.
    isShowingAd = true;
    shouldShowOnNextLobby = false;
    Log("[AdMob] Showing battle interstitial");
    interstitialAd.Ad()->Show();
}

void BattleInterstitialAdManager::HandleClosed() {
    // Must come first, since `LoadInterstitialAd` returns early while an ad counts as showing.
    isShowingAd = false;
    DestroyAd();
    LoadInterstitialAd();
    GameBannerAdManager::RefreshVisibleBanner();
}

void BattleInterstitialAdManager::HandleFailedToShow(const QString& error) {
    isShowingAd = false;
    LogWarning("[AdMob] Battle interstitial failed to show: " + error);
    DestroyAd();
    LoadInterstitialAd();
    shouldShowOnNextLobby = false;
    GameBannerAdManager::RefreshVisibleBanner();
}

void BattleInterstitialAdManager::DestroyAd() {
    interstitialAd.Destroy();
}

bool BattleInterstitialAdManager::DropIfDisabled() {
    if (interstitialAdsEnabled) return false;
    shouldShowOnNextLobby = false;
    DestroyAd();
    return true;
}

bool BattleInterstitialAdManager::IsLobbyActive() const {
    return App().scenes.ActiveName().compare(lobbySceneName, Qt::CaseInsensitive) == 0;
}

QString BattleInterstitialAdManager::AdUnitId() const {
    if (useTestAdsInAllBuilds) return SampleAdUnits::Interstitial;
    return ChooseAdUnit(useTestAdsInEditorAndDevelopmentBuilds, interstitialAdUnitId,
                        SampleAdUnits::Interstitial);
}

}  // namespace kestrun
