/*
 * Keeps the lobby's energy meter in step with the server and turns watched ads into claims for
 * energy. Start shows a cached figure and then asks the server; Update asks again on a timer or
 * when the countdown runs out. Refreshes, spends and claims all pass through EnergyRequest, which
 * applies a reply before it calls back. A click on the ad button runs from ShowRewardedAd to
 * ShowFullScreen, the reported reward sends the claim, and HandleAdGone empties the slot and loads
 * again. While isShowingAd is set, periodic refreshes, loads and toasts are held back.
 */
#include "economy/energy/lobby_energy_manager.h"

#include "core/player/match_player_data.h"
#include "core/text/kestrun_localized_text.h"
#include "core/ui/toast_manager.h"
#include "economy/energy/reward_claim.h"
#include "engine/net/json_request.h"

namespace kestrun {
namespace {

// Marks that a value was stored once, so that a saved energy of 0 is not taken for a first run.
constexpr auto EnergyInitializedKey = "PlayerEnergyInitialized";
constexpr auto EnergyKey = "PlayerEnergy";
constexpr auto AdLoadingFallback = "Ad is loading";
constexpr auto AdsOffFallback = "Ads are off. Your energy comes back with time.";
constexpr auto AdLimitReachedFallback = "Daily ad limit reached";
// The 5 is plain text that agrees with the default of adRewardEnergy; it does not follow that
// field.
constexpr auto AdRewardFallback = "+5 <sprite name=\"Enegry\">";
constexpr auto RewardSyncFailedFallback = "Reward sync failed";
constexpr double AdRetrySeconds = 10;

}  // namespace

void LobbyEnergyManager::Start() {
    // The cache comes first, so that the meter has a figure to show before a reply arrives.
    LoadEnergyCache();
    if (watchAdButton) connect(watchAdButton, &Button::Clicked, this, &LobbyEnergyManager::ShowRewardedAd);
    InitializeAds();
    RefreshEnergyFromServer();
    ScheduleNextPassiveRefresh();
    RefreshUi();
}

void LobbyEnergyManager::Update() {
    const double now = App().time.real;
    const bool isRefillDue = energy.hasServerEnergy && !energy.IsFull() && !lastRequestFailed &&
                             energy.GetVisibleNextRefillSeconds(now) == 0;
    const bool isPassiveDue = now >= nextPassiveRefreshTime && !isShowingAd;
    if ((isPassiveDue || isRefillDue) && !IsEnergyRequestRunning()) {
        RefreshEnergyFromServer();
        // A refresh for a finished countdown restarts the interval too, so a periodic one does not
        // follow right behind it.
        ScheduleNextPassiveRefresh();
    }
    RefreshUi();
}

void LobbyEnergyManager::ScheduleNextPassiveRefresh() {
    // The interval is at least 5 seconds: the default of 30 gives now + 30, while a scene value of
    // 0 gives now + 5 instead of a new request as soon as the last one ends.
    nextPassiveRefreshTime = App().time.real + std::max(5.0f, passiveRefreshSeconds);
}

void LobbyEnergyManager::RefreshEnergyFromServer(const Callback<bool>& onComplete) {
    SendEnergyRequest(api::StatusAction, 0, {this, [onComplete](bool isOk, auto) { onComplete(isOk); }});
}

void LobbyEnergyManager::SpendEnergyOnServer(int amount, const Callback<bool>& onComplete) {
    // Nothing to spend counts as success at once, without a request and without a change to the
    // meter.
    if (amount <= 0) return onComplete(true);
    SendEnergyRequest(api::SpendAction, amount, {this, [onComplete](bool isOk, auto) { onComplete(isOk); }});
}

void LobbyEnergyManager::SendEnergyRequest(const QString& action, int amount,
                                           const Callback<bool, const EnergyServerResponse*>& onComplete) {
    StartRoutine(EnergyRequest({action, MatchPlayerData::PlayerUid(), amount}, onComplete));
}

Routine LobbyEnergyManager::EnergyRequest(api::EnergyServerRequest<QString> body,
                                          Callback<bool, const EnergyServerResponse*> onComplete) {
    // This is a count and not a flag because requests can overlap: with a refresh and a claim
    // under way it is 2, and the first to return leaves 1, so the button stays disabled.
    ++activeEnergyRequests;
    JsonRequest<EnergyServerResponse> request(ServerAddress::BuildUrl(apiBaseUrl, "energy_v2.php"), body,
                                              requestTimeoutSeconds);
    co_await request.Wait();
    --activeEnergyRequests;

    if (!request.error.isEmpty()) {
        LogWarning("[Energy] Server request failed: " + request.error + " Body: " + request.body);
    }
    if (!request.parseError.isEmpty()) LogWarning("[Energy] Response parse failed: " + request.parseError);

    // A record with a blank status counts as no reply. The pointer leads into the local `request`,
    // so a callback may use it only while it runs and must not keep it.
    const EnergyServerResponse* reply =
        request.record && !IsBlank(request.record->status) ? &*request.record : nullptr;
    const bool isOk = reply && reply->status == "ok";
    // A refusal that brings a new countdown is as good as a success for the meter.
    lastRequestFailed = !isOk && !(reply && reply->next_refill_seconds >= 1);
    // Refusals are applied as well, and before the callback, which can therefore read the new
    // figures from `energy`.
    if (reply) ApplyServerEnergy(*reply);
    onComplete(isOk, reply);
}

void LobbyEnergyManager::ApplyServerEnergy(const EnergyServerResponse& response) {
    energy.Apply(response, App().time.real);
    SaveEnergyCache();
}

void LobbyEnergyManager::LoadEnergyCache() {
    SettingsStore& settings = App().settings;
    // With a maximum of 0, IsFull() would hold at 0 energy and the meter would read as full.
    energy.maxEnergy = std::max(1, energy.maxEnergy);
    energy.recoverySecondsPerEnergy = std::max(1, energy.recoverySecondsPerEnergy);
    // After the first run the stored figure is used, raised to 0 if negative but not cut to the
    // maximum. hasServerEnergy stays false, since a cached figure is no answer from the server.
    if (settings.GetInt(EnergyInitializedKey) != 0) {
        energy.currentEnergy = std::max(0, settings.GetInt(EnergyKey, energy.maxEnergy));
        return;
    }
    energy.currentEnergy = energy.maxEnergy;
    // Set before SaveEnergyCache(), whose Save() then covers the flag and the amount together.
    settings.SetInt(EnergyInitializedKey, 1);
    SaveEnergyCache();
}

void LobbyEnergyManager::SaveEnergyCache() const {
    App().settings.SetInt(EnergyKey, energy.currentEnergy);
    App().settings.Save();
}

void LobbyEnergyManager::RefreshUi() {
    SetText(energyText, QString("%1/%2").arg(energy.currentEnergy).arg(energy.maxEnergy));
    SetText(recoveryTimeText, GetRecoveryTimeText());
    if (watchAdButton) watchAdButton->SetInteractable(!isShowingAd && !IsEnergyRequestRunning());
}

QString LobbyEnergyManager::GetRecoveryTimeText() const {
    // Tested before hasServerEnergy, so a cached full meter reads as full even while the first
    // reply is awaited.
    if (energy.IsFull()) return KestrunLocalizedText::Get(fullRecoveryText, "Full");
    if (!energy.hasServerEnergy) return syncingRecoveryText;
    return FormatCountdown(energy.GetVisibleNextRefillSeconds(App().time.real));
}

void LobbyEnergyManager::OnDestroy() {
    DestroyRewardedAd();
    DestroyRewardedInterstitialAd();
}

void LobbyEnergyManager::InitializeAds() {
    if (Gate().adsInitialized) return LoadBothKinds();
    const bool asked = Gate().Ask({this, [this](bool ready) {
                                       if (ready) LoadBothKinds();
                                   }});
    // When Ask returns false, a routine watches the gate instead and loads the ads once its
    // initialization has ended.
    if (!asked) initWaitRoutine = StartRoutine(WaitForAdsInitialization());
}

Routine LobbyEnergyManager::WaitForAdsInitialization() {
    while (Gate().adsInitializing) co_await NextFrame();
    // The wait also ends when initialization fails, so the result has to be checked before
    // loading.
    if (Gate().adsInitialized) LoadBothKinds();
}

void LobbyEnergyManager::LoadBothKinds() {
    LoadRewardedAd();
    LoadRewardedInterstitialAd();
}

void LobbyEnergyManager::ShowRewardedAd() {
    // Until the first reply both ad limits are 0, which reads as unlimited, so the quota checks
    // below would mean nothing yet. The click fetches the figures instead.
    if (!energy.hasServerEnergy) {
        Toast(adLoadingMessage, AdLoadingFallback);
        return RefreshEnergyFromServer();
    }
    if (const int seconds = GetRewardedAdCooldownSeconds(); seconds > 0) return ShowAdCooldownToast(seconds);
    // Switched off, the other kind has no quota to offer.
    if (!energy.HasRewardedAdQuota() &&
        !(useRewardedInterstitialFallback && energy.HasRewardedInterstitialQuota())) {
        return Toast(adLimitReachedMessage, AdLimitReachedFallback);
    }
    // Consent comes after the cooldown and quota checks, so the player is not asked when no ad
    // could follow anyway.
    if (!Gate().adsInitialized) return RequestRewardedAdConsent();

    if (energy.HasRewardedAdQuota()) {
        if (rewardedAd.CanShow()) {
            rewardedAdUnavailableClickCount = 0;
            return ShowLoadedAdMobRewarded();
        }
        // With the default of 3, clicks one and two show the loading toast and prepare the other
        // kind; the third falls through to it. After a recent failure to load or show, the first
        // click already does.
        ++rewardedAdUnavailableClickCount;
        LoadRewardedAd();
        if (!energy.HasRewardedInterstitialQuota() || !ShouldUseRewardedInterstitialFallback()) {
            Toast(adLoadingMessage, AdLoadingFallback);
            return LoadRewardedInterstitialAd();
        }
    }
    // Reached when the rewarded quota is used up or when the fallback has been chosen above.
    if (rewardedInterstitialAd.CanShow()) {
        rewardedAdUnavailableClickCount = 0;
        return ShowLoadedAdMobRewardedInterstitial();
    }
    LoadRewardedInterstitialAd();
    Toast(adLoadingMessage, AdLoadingFallback);
}

bool LobbyEnergyManager::ShouldUseRewardedInterstitialFallback() const {
    // A setting of 0 or less works like 1: the click that finds no rewarded ad is then enough.
    return useRewardedInterstitialFallback &&
           (rewardedAdHadRecentNoFill ||
            rewardedAdUnavailableClickCount >= std::max(1, rewardedInterstitialFallbackAfterLoadingClicks));
}

void LobbyEnergyManager::RequestRewardedAdConsent() {
    // A refusal promises no ad: the player learns where energy comes from instead.
    // While a question is on screen already, its answer speaks.
    Gate().AskFromPlayer({this, [this](bool ready) {
                              if (!ready) return Toast(adsOffMessage, AdsOffFallback);
                              Toast(adLoadingMessage, AdLoadingFallback);
                              LoadBothKinds();
                          }});
}

void LobbyEnergyManager::LoadRewardedAd() {
    // A load asked for while an ad is on screen is dropped, not queued; HandleAdGone asks again
    // afterwards.
    if (!Gate().adsInitialized || !energy.HasRewardedAdQuota() || rewardedAd.IsLoading() || isShowingAd)
        return;
    Log("[AdMob] Loading rewarded ad: " + AdUnitId(true));
    rewardedAd.Load(*this, AdUnitId(true), [this](FullScreenAd* ad, const QString& error) {
        if (!ad) {
            LogWarning("[AdMob] Rewarded ad failed to load: " + error);
            // Lets the next click turn to the rewarded interstitial without waiting for the click
            // count.
            rewardedAdHadRecentNoFill = true;
            RefreshUi();
            LoadRewardedInterstitialAd();
            // The handle is tested so that repeated failures share one waiting retry instead of
            // each starting its own.
            if (!rewardedAd.retry) rewardedAd.retry = StartRoutine(RetryLoad(true));
            return;
        }
        ad->onClosed = {this, [this] { HandleAdGone(rewardedAd); }};
        ad->onFailedToShow = {this, [this](const QString& showError) {
                                  LogWarning("[AdMob] Rewarded ad failed to show: " + showError);
                                  rewardedAdHadRecentNoFill = true;
                                  HandleAdGone(rewardedAd);
                              }};
        rewardedAdUnavailableClickCount = 0;
        rewardedAdHadRecentNoFill = false;
        Log("[AdMob] Rewarded ad loaded");
        RefreshUi();
    });
}

void LobbyEnergyManager::LoadRewardedInterstitialAd() {
    // Unlike LoadRewardedAd, this also leaves a slot alone that already has an ad to show, so it
    // can be called on every click.
    if (!useRewardedInterstitialFallback || !Gate().adsInitialized ||
        !energy.HasRewardedInterstitialQuota() || rewardedInterstitialAd.IsLoading() || isShowingAd ||
        rewardedInterstitialAd.CanShow()) {
        return;
    }
    Log("[AdMob] Loading rewarded interstitial ad: " + AdUnitId(false));
    rewardedInterstitialAd.Load(*this, AdUnitId(false), [this](FullScreenAd* ad, const QString& error) {
        if (!ad) {
            LogWarning("[AdMob] Rewarded interstitial ad failed to load: " + error);
            RefreshUi();
            if (!rewardedInterstitialAd.retry && useRewardedInterstitialFallback) {
                rewardedInterstitialAd.retry = StartRoutine(RetryLoad(false));
            }
            return;
        }
        ad->onClosed = {this, [this] { HandleAdGone(rewardedInterstitialAd); }};
        ad->onFailedToShow = {this, [this](const QString& showError) {
                                  LogWarning("[AdMob] Rewarded interstitial ad failed to show: " + showError);
                                  HandleAdGone(rewardedInterstitialAd);
                              }};
        Log("[AdMob] Rewarded interstitial ad loaded");
        RefreshUi();
    });
}

Routine LobbyEnergyManager::RetryLoad(bool rewarded) {
    // The handle is cleared after the wait and before the load; otherwise a second failure would
    // find it set and no further retry would start.
    co_await RealSeconds(AdRetrySeconds);
    (rewarded ? rewardedAd : rewardedInterstitialAd).retry = {};
    if (rewarded) {
        LoadRewardedAd();
    } else {
        LoadRewardedInterstitialAd();
    }
}

void LobbyEnergyManager::ShowLoadedAdMobRewarded() {
    ShowFullScreen(rewardedAd, api::RewardAdAction);
}

void LobbyEnergyManager::ShowLoadedAdMobRewardedInterstitial() {
    ShowFullScreen(rewardedInterstitialAd, api::RewardInterstitialAdAction);
}

void LobbyEnergyManager::ShowFullScreen(FullScreenAdSlot& slot, const QString& action) {
    if (!slot.CanShow()) return;
    // Stays set until HandleAdGone, which runs when the ad closes or fails to show.
    isShowingAd = true;
    RefreshUi();
    // One claim per showing, however often, and whenever, the network reports the reward.
    auto claimed = std::make_shared<bool>(false);
    // The flag is shared because the reward may be reported after this function has returned. The
    // first report swaps false for true and sends the claim; a second finds true and does nothing.
    slot.Ad()->Show({this, [this, action, claimed] {
                         if (!std::exchange(*claimed, true)) GrantRewardedAdEnergy(action);
                     }});
}

void LobbyEnergyManager::HandleAdGone(FullScreenAdSlot& slot) {
    // Cleared first, because both loaders return early while it is set.
    isShowingAd = false;
    // Emptied before loading, since LoadRewardedInterstitialAd skips a slot that can still show.
    slot.Destroy();
    LoadBothKinds();
    RefreshUi();
    // The exchange empties the held message, so it appears once and not again after the next ad.
    if (!toastAfterAd.isEmpty()) ToastManager::Show(std::exchange(toastAfterAd, {}));
}

void LobbyEnergyManager::DestroyRewardedAd() {
    rewardedAd.Destroy();
}

void LobbyEnergyManager::DestroyRewardedInterstitialAd() {
    rewardedInterstitialAd.Destroy();
}

void LobbyEnergyManager::GrantRewardedAdEnergy(const QString& action) {
    SendEnergyRequest(action, adRewardEnergy,
                      {this, [this, action](bool isOk, const EnergyServerResponse* reply) {
                           // Dereferences `reply` unchecked, so it may be called only for Granted
                           // and CoolingDown, which JudgeRewardClaim returns only with a reply.
                           const auto startCooldown = [&] {
                               energy.StartRewardedAdCooldown(reply->ad_cooldown_seconds,
                                                              rewardedAdCooldownSeconds, App().time.real);
                           };
                           switch (JudgeRewardClaim(action, isOk, reply)) {
                               case RewardClaimOutcome::Granted:
                                   startCooldown();
                                   return Toast(adRewardMessage, AdRewardFallback);
                               case RewardClaimOutcome::CoolingDown:
                                   // Must precede the toast, which reads back the seconds that
                                   // this sets.
                                   startCooldown();
                                   return ShowAdCooldownToast(GetRewardedAdCooldownSeconds());
                               case RewardClaimOutcome::LimitReached:
                                   return Toast(adLimitReachedMessage, AdLimitReachedFallback);
                               case RewardClaimOutcome::NoReply:
                               // Neither case starts a cooldown, so these outcomes do not
                               // themselves make the player wait before another ad.
                               case RewardClaimOutcome::Refused:
                                   return Toast(rewardSyncFailedMessage, RewardSyncFailedFallback);
                           }
                       }});
}

void LobbyEnergyManager::ShowAdCooldownToast(int seconds) {
    Say(FormatLocalizedCountdown(KestrunLocalizedText::Get(adCooldownMessage, "Please wait {0}s"), seconds));
}

void LobbyEnergyManager::Toast(const LocalizedString& message, const QString& fallback) {
    Say(KestrunLocalizedText::Get(message, fallback));
}

void LobbyEnergyManager::Say(const QString& message) {
    // A claim's answer comes while the full-screen ad still stands, and a toast would fade unseen there.
    if (isShowingAd) {
        // Only the latest message is kept; a second one during the same ad replaces the first.
        toastAfterAd = message;
    } else {
        ToastManager::Show(message);
    }
}

QString LobbyEnergyManager::AdUnitId(bool rewarded) const {
    if (rewarded)
        return ChooseAdUnit(useTestAdsInEditorAndDevelopmentBuilds, rewardedAdUnitId,
                            SampleAdUnits::Rewarded);
    return ChooseAdUnit(useTestAdsInEditorAndDevelopmentBuilds, rewardedInterstitialAdUnitId,
                        SampleAdUnits::RewardedInterstitial);
}

}  // namespace kestrun
