#pragma once

#include <QString>

#include <memory>

#include "engine/callback.h"

namespace kestrun {

/// What the game needs of an ads network. Every answer and event comes later, on the main thread, and
/// an ad may be destroyed inside one of its own events.
enum class AdPosition { Top, Bottom };

struct BannerSize {
    int width = 0;
    int height = 0;
};

/// The standard banner, tried when the adaptive one gets nothing.
inline constexpr BannerSize StandardBannerSize{320, 50};

class BannerAd {
public:
    virtual ~BannerAd() = default;

    virtual void Load() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Destroy() = 0;

    Callback<> onLoaded;
    Callback<QString> onFailedToLoad;
};

/// An interstitial, rewarded or rewarded interstitial ad; it shows once.
class FullScreenAd {
public:
    virtual ~FullScreenAd() = default;

    virtual bool CanShow() const = 0;
    /// `onReward` runs when the player has earned the reward, for the kinds that give one.
    virtual void Show(const Callback<>& onReward = {}) = 0;
    virtual void Destroy() = 0;

    Callback<> onOpened;
    Callback<> onClosed;
    Callback<QString> onFailedToShow;
};

enum class FullScreenAdKind { Interstitial, Rewarded, RewardedInterstitial };

class AdNetwork {
public:
    virtual ~AdNetwork() = default;

    virtual void RaiseEventsOnMainThread() = 0;
    virtual void Initialize(const Callback<>& onComplete) = 0;

    /// The anchored adaptive size for the full width of the screen.
    virtual BannerSize AdaptiveBannerSize() const = 0;
    virtual std::shared_ptr<BannerAd> CreateBanner(const QString& unitId, BannerSize size,
                                                   AdPosition position) = 0;
    /// Answers the ad, or null and the error's text. A dropped callback releases the ad.
    virtual void Load(FullScreenAdKind kind, const QString& unitId,
                      const Callback<std::shared_ptr<FullScreenAd>, QString>& onLoaded) = 0;
};

/// The units of this provider's sample ads, which development builds use.
namespace SampleAdUnits {
inline constexpr auto Banner = "house-sample/banner";
inline constexpr auto Interstitial = "house-sample/interstitial";
inline constexpr auto Rewarded = "house-sample/rewarded";
inline constexpr auto RewardedInterstitial = "house-sample/rewarded-interstitial";
}  // namespace SampleAdUnits

/// The test unit, where development builds allow it, else the production one.
inline QString ChooseAdUnit(bool useTestAdsInDevelopment, const QString& production, const QString& test) {
#ifdef NDEBUG
    constexpr bool isDevelopmentBuild = false;
#else
    constexpr bool isDevelopmentBuild = true;
#endif
    return useTestAdsInDevelopment && isDevelopmentBuild ? test : production;
}

}  // namespace kestrun
