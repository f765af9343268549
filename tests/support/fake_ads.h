#pragma once

#include <map>

#include "services/ads/ad_network.h"
#include "services/ads/consent_service.h"
#include "services/later.h"

namespace kestrun {

/// A full-screen ad that the test watches to the end, closes early or fails.
class FakeFullScreenAd : public FullScreenAd, public std::enable_shared_from_this<FakeFullScreenAd> {
public:
    explicit FakeFullScreenAd(FullScreenAdKind kind) : kind(kind) {}

    bool CanShow() const override { return !shown && !destroyed; }
    void Show(const Callback<>& onReward) override;
    void Destroy() override { destroyed = true; }

    /// Ends the showing: with the reward before the close, after it, or without one.
    void WatchToTheEnd() { Close(true, false); }
    void RewardAfterClose() { Close(true, true); }
    void CloseEarly() { Close(false, false); }
    /// Reports the reward while the ad stays on screen, as a network does when its countdown ends.
    void EarnReward() { std::exchange(reward, {})(); }
    void FailToShow(const QString& error);

    FullScreenAdKind kind;
    bool shown = false;
    bool destroyed = false;

private:
    void Close(bool earned, bool rewardLast);

    Callback<> reward;
};

class FakeBanner : public BannerAd {
public:
    void Load() override { ++loads; }
    void Show() override { isVisible = true; }
    void Hide() override { isVisible = false; }
    void Destroy() override { destroyed = true; }

    BannerSize size;
    AdPosition position = AdPosition::Bottom;
    int loads = 0;
    bool isVisible = false;
    bool destroyed = false;
};

/// Answers a frame later, as a network does, and fills what the test says.
class FakeAdNetwork : public AdNetwork {
public:
    void RaiseEventsOnMainThread() override { raisesOnMainThread = true; }
    void Initialize(const Callback<>& onComplete) override;
    BannerSize AdaptiveBannerSize() const override { return {360, 56}; }
    std::shared_ptr<BannerAd> CreateBanner(const QString& unitId, BannerSize size,
                                           AdPosition position) override;
    void Load(FullScreenAdKind kind, const QString& unitId,
              const Callback<std::shared_ptr<FullScreenAd>, QString>& onLoaded) override;

    /// The banner that was created last and not destroyed, else null.
    FakeBanner* Banner() const;
    /// Answers the banner's load.
    void FinishBanner(bool filled);
    /// The ad that is on screen, else null.
    std::shared_ptr<FakeFullScreenAd> Showing() const;

    std::map<FullScreenAdKind, bool> noFill;
    /// Loads of these kinds take all day.
    std::map<FullScreenAdKind, bool> slow;
    std::map<FullScreenAdKind, int> loads;
    bool raisesOnMainThread = false;
    int initializations = 0;
    double loadSeconds = 0.5;

private:
    friend class FakeFullScreenAd;

    std::vector<std::shared_ptr<FakeBanner>> banners;
    std::vector<std::weak_ptr<FakeFullScreenAd>> ads;
    Later later;
};

/// The player's answer to the consent form, given when the test says.
class FakeConsent : public ConsentService {
public:
    void RequestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                  const Callback<FormError>& onUpdated) override;
    bool CanRequestAds() const override { return canRequestAds; }
    bool IsPrivacyOptionsRequired() const override { return answered; }
    void LoadAndShowConsentFormIfRequired(const Callback<FormError>& onDismissed) override;
    void ShowPrivacyOptionsForm(const Callback<FormError>& onDismissed) override;

    /// Answers the form that is held.
    void Release();

    /// The player's answer, and whether it waits for `Release`; both read a frame after a form shows.
    bool allowsAds = true;
    bool holdForms = false;
    FormError updateError;
    int updates = 0;
    int forms = 0;
    int privacyForms = 0;

private:
    void Answer(const Callback<FormError>& onDismissed);

    bool answered = false;
    bool canRequestAds = false;
    std::vector<Callback<FormError>> held;
    Later later;
};

}  // namespace kestrun
