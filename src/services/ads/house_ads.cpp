/*
 * Implements the ads network and the consent service with overlays drawn from the program's own
 * QML resources. Answers go through `Later`, so that they arrive after the call has returned, and
 * ads check that they still exist before raising such an event. A full-screen ad hands callbacks
 * to `HouseAdScreen`, which counts down, reports the finish and passes on the click that closes
 * it. Consent is a text in the settings, written by `HouseConsentForm` and read by `HouseConsent`.
 */
#include "services/ads/house_ads.h"

#include "engine/log.h"

namespace kestrun {
namespace {

// Kept in the settings: if this text changed, consent stored earlier would read as not given.
constexpr auto GrantedValue = "granted";
constexpr auto RefusedValue = "refused";
constexpr double CanvasWidth = 1080;
constexpr double CanvasHeight = 1920;
constexpr double DeviceWidth = 360;

// The result can be null, which callers check before using it.
GameObject* ShowHouseOverlay(const QString& file) {
    return App().scenes.ShowOverlay(QUrl("qrc:/qml/Kestrun/Services/" + file));
}

class HouseBanner : public BannerAd {
public:
    HouseBanner(BannerSize size, AdPosition position, Later& later)
        : size(size), position(position), later(later) {}
    ~HouseBanner() override { HouseBanner::Destroy(); }

    void Load() override {
        later.Run(HouseAdNetwork::LoadSeconds, [this, alive = std::weak_ptr<bool>(alive)] {
            // `alive` has to be tested first, as `destroyed` can be read only while the banner
            // exists. The flag covers a banner that was destroyed but is still held.
            if (!alive.expired() && !destroyed) onLoaded();
        });
    }

    void Show() override {
        if (destroyed) return;
        // The overlay is made at the first `Show` and reused after a `Hide`.
        if (!overlay) Place();
        if (overlay) overlay->SetActive(true);
    }

    void Hide() override {
        if (overlay) overlay->SetActive(false);
    }

    void Destroy() override {
        destroyed = true;
        onLoaded = {};
        onFailedToLoad = {};
        if (overlay) App().scenes.Destroy(overlay.data());
    }

private:
    void Place() {
        overlay = ShowHouseOverlay("HouseBanner.qml");
        if (!overlay) return;
        // The scale is 1080 / 360 = 3, so a banner of 320 by 50 becomes 960 by 150, with 60 free
        // on each side. At the bottom its top edge lies at 1770.
        const double scale = CanvasWidth / DeviceWidth;
        const double width = std::min(CanvasWidth, size.width * scale);
        const double height = size.height * scale;
        overlay->setSize({width, height});
        overlay->setPosition(
            {(CanvasWidth - width) / 2, position == AdPosition::Top ? 0 : CanvasHeight - height});
    }

    BannerSize size;
    AdPosition position;
    // Held by reference, so it must outlive the banner.
    Later& later;
    // Turns null by itself once the overlay is deleted, whoever deletes it.
    QPointer<GameObject> overlay;
    bool destroyed = false;
    // Its one lasting owner is the banner, so weak copies expire together with it.
    std::shared_ptr<bool> alive = std::make_shared<bool>();
};

// Has to be owned by a `shared_ptr`, as `Load` makes it, because `Show` and `Close` call
// `shared_from_this`.
class HouseFullScreenAd : public FullScreenAd, public std::enable_shared_from_this<HouseFullScreenAd> {
public:
    HouseFullScreenAd(FullScreenAdKind kind, Later& later) : kind(kind), later(later) {}
    ~HouseFullScreenAd() override { HouseFullScreenAd::Destroy(); }

    bool CanShow() const override { return !shown && !destroyed; }

    void Show(const Callback<>& onReward) override {
        // Weak, so that neither a pending event nor the screen's close callback keeps a released
        // ad alive.
        std::weak_ptr<HouseFullScreenAd> self = shared_from_this();
        if (!CanShow()) {
            const QString error = destroyed ? "The ad was destroyed" : "The ad was shown already";
            return later.Run(0, [self, error] {
                if (auto ad = self.lock()) ad->onFailedToShow(error);
            });
        }
        // Set before anything is drawn, so an ad whose screen fails is used up too.
        shown = true;
        screen = ShowHouseOverlay("HouseAd.qml");
        auto* behaviour = screen ? screen->Get<HouseAdScreen>() : nullptr;
        if (!behaviour) {
            return later.Run(0, [self] {
                if (auto ad = self.lock()) ad->onFailedToShow("The house ad could not be drawn");
            });
        }
        const bool givesReward = kind != FullScreenAdKind::Interstitial;
        if (behaviour->rewardBadge) behaviour->rewardBadge->SetActive(false);
        // `Countdown` reads this once as it begins, so it must be set before then.
        behaviour->seconds = givesReward ? 5 : 3;
        // The reward is earned when the countdown ends, not when the ad is closed. `behaviour` is
        // the object that runs this callback, so it exists when the call begins.
        behaviour->onFinished = [self, onReward, givesReward, behaviour] {
            if (!givesReward) return;
            if (behaviour->rewardBadge) behaviour->rewardBadge->SetActive(true);
            onReward();
        };
        behaviour->onClose = [self] {
            if (auto ad = self.lock()) ad->Close();
        };
        later.Run(0, [self] {
            if (auto ad = self.lock()) ad->onOpened();
        });
    }

    void Destroy() override {
        destroyed = true;
        onOpened = {};
        onClosed = {};
        onFailedToShow = {};
        if (screen) App().scenes.Destroy(screen.data());
    }

private:
    void Close() {
        // The owner may release its last reference inside the event.
        const auto keep = shared_from_this();
        if (screen) App().scenes.Destroy(screen.data());
        onClosed();
    }

    FullScreenAdKind kind;
    Later& later;
    QPointer<GameObject> screen;
    bool shown = false;
    bool destroyed = false;
};

}  // namespace

void HouseAdNetwork::Initialize(const Callback<>& onComplete) {
    later.Run(0, [onComplete] { onComplete(); });
}

std::shared_ptr<BannerAd> HouseAdNetwork::CreateBanner(const QString& /*unitId*/, BannerSize size,
                                                       AdPosition position) {
    return std::make_shared<HouseBanner>(size, position, later);
}

void HouseAdNetwork::Load(FullScreenAdKind kind, const QString& /*unitId*/,
                          const Callback<std::shared_ptr<FullScreenAd>, QString>& onLoaded) {
    // The ad is created when the wait is over and handed straight to the callback, with an empty
    // error text.
    later.Run(LoadSeconds,
              [this, kind, onLoaded] { onLoaded(std::make_shared<HouseFullScreenAd>(kind, later), {}); });
}

void HouseConsent::RequestConsentInfoUpdate(const ConsentRequestParameters& /*parameters*/,
                                            const Callback<FormError>& onUpdated) {
    later.Run(0, [onUpdated] { onUpdated({}); });
}

bool HouseConsent::CanRequestAds() const {
    // Both a refusal and a choice not yet made mean no ads.
    return App().settings.GetString(ConsentKey) == GrantedValue;
}

bool HouseConsent::IsPrivacyOptionsRequired() const {
    // True once a choice is stored, whichever it was. `LoadAndShowConsentFormIfRequired` uses the
    // same test to tell that the player need not be asked again.
    return !App().settings.GetString(ConsentKey).isEmpty();
}

void HouseConsent::LoadAndShowConsentFormIfRequired(const Callback<FormError>& onDismissed) {
    if (IsPrivacyOptionsRequired()) return later.Run(0, [onDismissed] { onDismissed({}); });
    ShowPrivacyOptionsForm(onDismissed);
}

void HouseConsent::ShowPrivacyOptionsForm(const Callback<FormError>& onDismissed) {
    // A form that is already open is shared: each caller joins `waiting`, and one choice answers
    // them all.
    auto* form = App().scenes.Find<HouseConsentForm>();
    if (!form || !form->IsActiveAndEnabled()) {
        GameObject* overlay = ShowHouseOverlay("ConsentForm.qml");
        form = overlay ? overlay->Get<HouseConsentForm>() : nullptr;
    }
    if (!form) return later.Run(0, [onDismissed] { onDismissed("The consent form could not be drawn"); });
    form->waiting.push_back(onDismissed);
}

void HouseConsentForm::OnEnable() {
    ListenWhileEnabled(allowButton, &Button::Clicked, [this] { Conclude(true); });
    ListenWhileEnabled(refuseButton, &Button::Clicked, [this] { Conclude(false); });
}

void HouseConsentForm::Conclude(bool allowed) {
    // Stored before the callbacks run, so `CanRequestAds` gives the new answer inside them.
    App().settings.SetString(HouseConsent::ConsentKey, allowed ? GrantedValue : RefusedValue);
    App().settings.Save();
    App().scenes.Destroy(&Object());
    // The list is moved out first, so a callback that touches `waiting` does not disturb the loop.
    for (const auto& onDismissed : std::exchange(waiting, {})) onDismissed({});
}

void HouseAdScreen::OnEnable() {
    ListenWhileEnabled(closeButton, &Button::Clicked, [this] {
        // Emptied before it is called, so a second click does nothing, and the callable survives
        // even if the call destroys this screen.
        if (onClose) std::exchange(onClose, {})();
    });
}

void HouseAdScreen::Start() {
    StartRoutine(Countdown());
}

Routine HouseAdScreen::Countdown() {
    // With 3 seconds it shows 3, 2 and 1, waiting a second after each. Zero or less finishes at
    // once.
    for (int left = std::max(0, seconds); left > 0; --left) {
        SetText(countdownText, QString::number(left));
        co_await RealSeconds(1);
    }
    if (countdownText) countdownText->SetActive(false);
    if (onFinished) std::exchange(onFinished, {})();
}

}  // namespace kestrun
