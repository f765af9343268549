/*
 * Keeps a single banner in step with the scene, the consent gate and the objects that block its
 * view. Each scene load discards the old banner and, where one is wanted, builds another at that
 * scene's position. `ApplyBannerVisibility` is the common end of all changes: it destroys, asks
 * for consent, loads, shows or hides, depending on which condition is the first not met. Because
 * it can be called at any time, callers need not know how far the banner has come.
 */
#include "economy/ads/game_banner_ad_manager.h"

#include "engine/log.h"
#include "engine/text.h"

namespace kestrun {
namespace {

bool IsScene(const QString& name, const QString& wanted) {
    return name.compare(wanted, Qt::CaseInsensitive) == 0;
}

}  // namespace

void GameBannerAdManager::AddVisibilityBlocker(QObject* blocker) {
    EnsureInstance().SetVisibilityBlocked(blocker, true);
}

void GameBannerAdManager::RemoveVisibilityBlocker(QObject* blocker) {
    if (auto* manager = Instance()) manager->SetVisibilityBlocked(blocker, false);
}

void GameBannerAdManager::RefreshVisibleBanner() {
    if (auto* manager = Instance()) manager->ApplyBannerVisibility();
}

void GameBannerAdManager::Awake() {
    if (!ClaimInstanceForRun()) return;
    connect(&App().scenes, &Scenes::SceneLoaded, this, &GameBannerAdManager::HandleSceneLoaded);
    InitializeAds();
}

void GameBannerAdManager::Start() {
    // The connection made in `Awake` reports only later loads, so the scene that is already active
    // is handled here.
    HandleSceneLoaded(App().scenes.ActiveName());
}

void GameBannerAdManager::OnDestroy() {
    disconnect(&App().scenes, nullptr, this, nullptr);
    DestroyBanner();
}

void GameBannerAdManager::SetVisibilityBlocked(QObject* blocker, bool blocked) {
    if (!blocker) return;
    // A blocker destroyed without being removed has turned null and must not keep the banner
    // hidden.
    std::erase(visibilityBlockers, nullptr);
    const auto found = std::find(visibilityBlockers.begin(), visibilityBlockers.end(), blocker);
    // Adding a present blocker or removing an absent one changes nothing. Blockers are not
    // counted: one added twice is gone after a single removal.
    if (blocked == (found != visibilityBlockers.end())) return;
    if (blocked) {
        visibilityBlockers.emplace_back(blocker);
    } else {
        visibilityBlockers.erase(found);
    }
    ApplyBannerVisibility();
}

void GameBannerAdManager::ApplyBannerVisibility() {
    if (!wantsBannerInCurrentScene) return DestroyBanner();
    // This and `InitializeAds` call each other without looping: the call there happens only with
    // `adsInitialized` false, the call back only once it is true. The gate sets that flag before
    // it gives its answer.
    if (!Gate().adsInitialized) return InitializeAds();
    if (!bannerView) return EnsureBannerLoaded();
    std::erase(visibilityBlockers, nullptr);
    if (visibilityBlockers.empty()) {
        bannerView->Show();
    } else {
        bannerView->Hide();
    }
}

void GameBannerAdManager::InitializeAds() {
    if (Gate().adsInitialized) {
        EnsureBannerLoaded();
        return ApplyBannerVisibility();
    }
    Gate().Ask({this, [this](bool ready) {
                    if (!ready) return;
                    EnsureBannerLoaded();
                    ApplyBannerVisibility();
                }});
}

void GameBannerAdManager::EnsureBannerLoaded() {
    if (wantsBannerInCurrentScene && Gate().adsInitialized && !isLoadingBanner && !bannerView)
        CreateBanner(false);
}

void GameBannerAdManager::CreateBanner(bool useFallbackBannerSize) {
    DestroyBanner();
    if (!wantsBannerInCurrentScene || !Gate().adsInitialized) return;
    // Set after `DestroyBanner`, which clears it.
    isLoadingBanner = true;
    // Kept for the failure handler, which limits a banner to two tries: the adaptive size fails
    // with false here and leads to the standard size, whose failure finds true and stops.
    triedFallbackBannerSize = useFallbackBannerSize;

    AdNetwork& network = App().Service<AdNetwork>();
    const BannerSize size = useFallbackBannerSize ? StandardBannerSize : network.AdaptiveBannerSize();
    // Names match without regard to case: with the default fields, a scene called "sanh" counts as
    // the lobby and gets the top position.
    const AdPosition position = IsScene(currentSceneName, lobbySceneName)  ? lobbyBannerPosition
                                : IsScene(currentSceneName, gameSceneName) ? gameBannerPosition
                                                                           : bannerPosition;
    bannerView = network.CreateBanner(AdUnitId(), size, position);
    // Both handlers are attached before `Load`, so that a result that comes at once is not missed.
    bannerView->onLoaded = {this, [this] {
                                isLoadingBanner = false;
                                Log("[AdMob] Banner loaded");
                                ApplyBannerVisibility();
                            }};
    bannerView->onFailedToLoad = {this, [this](const QString& error) {
                                      isLoadingBanner = false;
                                      LogWarning("[AdMob] Banner failed to load: " + error);
                                      const bool wasStandard = triedFallbackBannerSize;
                                      DestroyBanner();
                                      if (!wantsBannerInCurrentScene || wasStandard) return;
                                      Log("[AdMob] Retrying banner with standard size");
                                      CreateBanner(true);
                                  }};
    Log(QString("[AdMob] Loading banner: %1 Size=%2x%3 FallbackSize=%4")
            .arg(AdUnitId())
            .arg(size.width)
            .arg(size.height)
            .arg(TrueOrFalse(useFallbackBannerSize)));
    bannerView->Load();
}

void GameBannerAdManager::DestroyBanner() {
    // Reset even without a banner, since a flag left set would make `EnsureBannerLoaded` refuse
    // every later load.
    isLoadingBanner = false;
    if (!bannerView) return;
    bannerView->onLoaded = {};
    bannerView->onFailedToLoad = {};
    std::exchange(bannerView, {})->Destroy();
}

void GameBannerAdManager::HandleSceneLoaded(const QString& name) {
    currentSceneName = name;
    // Each scene starts unblocked. A blocker that outlives the change of scene has to be added
    // again.
    visibilityBlockers.clear();
    wantsBannerInCurrentScene = ShouldShowBannerInScene(name);
    Log(QString("[AdMob] Banner scene=%1 wants=%2").arg(name, TrueOrFalse(wantsBannerInCurrentScene)));
    if (!wantsBannerInCurrentScene) return DestroyBanner();
    DestroyBanner();
    if (Gate().adsInitialized) CreateBanner(false);
    ApplyBannerVisibility();
}

bool GameBannerAdManager::ShouldShowBannerInScene(const QString& name) const {
    // The lobby is tested first, so its switch decides even if both fields hold the same name.
    // Scenes that match neither get no banner.
    if (IsScene(name, lobbySceneName)) return showBannerInLobby;
    return IsScene(name, gameSceneName);
}

QString GameBannerAdManager::AdUnitId() const {
    return ChooseAdUnit(useTestAdsInEditorAndDevelopmentBuilds, bannerAdUnitId, SampleAdUnits::Banner);
}

}  // namespace kestrun
