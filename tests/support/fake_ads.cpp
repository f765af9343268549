/*
 * Stands in for the ad network and the consent service, with answers that the test steers through
 * public fields. Requests are counted and answered through `later`, never inside the call, while
 * the test itself triggers what happens to a banner or a shown ad. The network keeps its banners
 * alive but holds full-screen ads weakly, so those live as long as their owner wants them.
 */
#include "support/fake_ads.h"

namespace kestrun {

void FakeFullScreenAd::Show(const Callback<>& onReward) {
    // An ad shows once: a second call, or one after `Destroy`, ends in the failure event and
    // leaves the first reward callback in place.
    if (!CanShow()) return FailToShow("shown already");
    shown = true;
    reward = onReward;
    onOpened();
}

void FakeFullScreenAd::FailToShow(const QString& error) {
    const auto keep = shared_from_this();
    onFailedToShow(error);
}

void FakeFullScreenAd::Close(bool earned, bool rewardLast) {
    // The owner may let go of its ad inside the event.
    const auto keep = shared_from_this();
    // Taken out first, so that a reward given after the close does not depend on what the close
    // handler did to the ad.
    const Callback<> earnedReward = std::exchange(reward, {});
    if (earned && !rewardLast) earnedReward();
    onClosed();
    if (earned && rewardLast) earnedReward();
}

void FakeAdNetwork::Initialize(const Callback<>& onComplete) {
    ++initializations;
    later.Run(0, [onComplete] { onComplete(); });
}

std::shared_ptr<BannerAd> FakeAdNetwork::CreateBanner(const QString& /*unitId*/, BannerSize size,
                                                      AdPosition position) {
    auto banner = std::make_shared<FakeBanner>();
    banner->size = size;
    banner->position = position;
    banners.push_back(banner);
    return banner;
}

FakeBanner* FakeAdNetwork::Banner() const {
    // Newest first, so a replaced banner is passed over even when it was not destroyed.
    for (auto it = banners.rbegin(); it != banners.rend(); ++it) {
        if (!(*it)->destroyed) return it->get();
    }
    return nullptr;
}

void FakeAdNetwork::FinishBanner(bool filled) {
    if (FakeBanner* banner = Banner()) {
        if (filled) {
            banner->onLoaded();
        } else {
            banner->onFailedToLoad("no fill");
        }
    }
}

void FakeAdNetwork::Load(FullScreenAdKind kind, const QString& /*unitId*/,
                         const Callback<std::shared_ptr<FullScreenAd>, QString>& onLoaded) {
    ++loads[kind];
    // The delay is fixed at the call, but `noFill` is read when the answer is due, so a test can
    // still change it in between.
    later.Run(slow[kind] ? 86400 : loadSeconds, [this, kind, onLoaded] {
        if (noFill[kind]) return onLoaded(nullptr, "no fill");
        auto ad = std::make_shared<FakeFullScreenAd>(kind);
        ads.push_back(ad);
        onLoaded(ad, {});
    });
}

std::shared_ptr<FakeFullScreenAd> FakeAdNetwork::Showing() const {
    for (const auto& weak : ads) {
        // Closing leaves `shown` set, so an ad drops out here once it is destroyed or let go.
        if (auto ad = weak.lock(); ad && ad->shown && !ad->destroyed) return ad;
    }
    return nullptr;
}

void FakeConsent::RequestConsentInfoUpdate(const ConsentRequestParameters& /*parameters*/,
                                           const Callback<FormError>& onUpdated) {
    ++updates;
    later.Run(0, [this, onUpdated] { onUpdated(updateError); });
}

void FakeConsent::LoadAndShowConsentFormIfRequired(const Callback<FormError>& onDismissed) {
    // After one answer no further form is shown or counted here, whereas the privacy form opens
    // each time.
    if (answered) return later.Run(0, [onDismissed] { onDismissed({}); });
    ++forms;
    Answer(onDismissed);
}

void FakeConsent::ShowPrivacyOptionsForm(const Callback<FormError>& onDismissed) {
    ++privacyForms;
    Answer(onDismissed);
}

void FakeConsent::Answer(const Callback<FormError>& onDismissed) {
    held.push_back(onDismissed);
    // The player answers a frame later, as the test has said by then.
    later.Run(0, [this] {
        if (!holdForms) Release();
    });
}

void FakeConsent::Release() {
    // The list is emptied before the callbacks run, so one that opens another form adds to a fresh
    // list and not to the one being walked. The answer is stored before each call, so the callback
    // already sees it in `CanRequestAds`.
    for (const auto& onDismissed : std::exchange(held, {})) {
        answered = true;
        canRequestAds = allowsAds;
        onDismissed({});
    }
}

}  // namespace kestrun
