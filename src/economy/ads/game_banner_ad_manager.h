/*
 * Declares the manager of the single banner, whose public calls are static so that popups and
 * other ad managers need no reference to it. Scene events set what is wanted, blockers set whether
 * it may be seen, and the private methods bring `bannerView` into line with both.
 */
#pragma once

#include <QPointer>

#include "economy/ads/ads_consent_gate.h"
#include "engine/single_instance.h"
#include "services/ads/ad_network.h"

namespace kestrun {

/// The one banner: at the top of the lobby and the bottom of the battle, hidden while a popup covers it.
class GameBannerAdManager : public Behaviour, public SingleInstance<GameBannerAdManager> {
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr auto ObjectName = "Game Banner Ad Manager";
    // The order matters: the gate takes the first for its waiting line and the second for its
    // answer.
    static constexpr const char* ConsentGateNames[] = {"banner ads", "Banner ads"};

    FIELD(bool, useTestAdsInEditorAndDevelopmentBuilds, true)
    FIELD(QString, lobbySceneName, "Sanh")
    FIELD(QString, gameSceneName, "Game")
    FIELD(bool, showBannerInLobby, true)
    FIELD(QString, bannerAdUnitId, "kestrun/banner")
    AdPosition bannerPosition = AdPosition::Bottom;
    AdPosition lobbyBannerPosition = AdPosition::Top;
    AdPosition gameBannerPosition = AdPosition::Bottom;

    static void Bootstrap() { EnsureInstance(); }
    static void AddVisibilityBlocker(QObject* blocker);
    /// Creates no manager.
    static void RemoveVisibilityBlocker(QObject* blocker);
    static void RefreshVisibleBanner();

    // Lives in the application's state and not in the manager, so the flags do not depend on this
    // object's life.
    static AdsConsentGate& Gate() { return AdsConsentGate::Of<GameBannerAdManager>(); }

    bool IsBlocked() const { return !visibilityBlockers.empty(); }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void SetVisibilityBlocked(QObject* blocker, bool blocked);
    void ApplyBannerVisibility();
    void InitializeAds();
    void EnsureBannerLoaded();
    void CreateBanner(bool useFallbackBannerSize);
    void DestroyBanner();
    void HandleSceneLoaded(const QString& name);
    bool ShouldShowBannerInScene(const QString& name) const;
    QString AdUnitId() const;

    // Weak pointers, as the manager does not own its blockers; those that turn null are dropped
    // when visibility is next worked out.
    std::vector<QPointer<QObject>> visibilityBlockers;
    // Set as soon as loading starts, so a banner here may not have loaded yet; `isLoadingBanner`
    // tells the two apart.
    std::shared_ptr<BannerAd> bannerView;
    QString currentSceneName;
    bool wantsBannerInCurrentScene = false;
    bool isLoadingBanner = false;
    bool triedFallbackBannerSize = false;
};

}  // namespace kestrun
