#pragma once

#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "services/ads/ad_network.h"
#include "services/ads/consent_service.h"
#include "services/later.h"

namespace kestrun {

/// Our own ads network: it draws house ads for the game's own features and contacts nobody. It answers
/// like a real one: later, between frames.
class HouseAdNetwork : public AdNetwork {
public:
    static constexpr double LoadSeconds = 0.4;

    void RaiseEventsOnMainThread() override {}
    void Initialize(const Callback<>& onComplete) override;
    BannerSize AdaptiveBannerSize() const override { return {360, 56}; }
    std::shared_ptr<BannerAd> CreateBanner(const QString& unitId, BannerSize size,
                                           AdPosition position) override;
    void Load(FullScreenAdKind kind, const QString& unitId,
              const Callback<std::shared_ptr<FullScreenAd>, QString>& onLoaded) override;

    Later later;
};

/// Asks once, in a form of its own, and remembers the answer; the privacy options form asks again.
class HouseConsent : public ConsentService {
public:
    static constexpr auto ConsentKey = "Kestrun.Ads.Consent";

    void RequestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                  const Callback<FormError>& onUpdated) override;
    bool CanRequestAds() const override;
    bool IsPrivacyOptionsRequired() const override;
    void LoadAndShowConsentFormIfRequired(const Callback<FormError>& onDismissed) override;
    void ShowPrivacyOptionsForm(const Callback<FormError>& onDismissed) override;

    Later later;
};

/// The consent form's buttons.
class HouseConsentForm : public Behaviour {
    Q_OBJECT
    QML_ELEMENT

public:
    REFERENCE(Button, allowButton)
    REFERENCE(Button, refuseButton)

protected:
    void OnEnable() override;

private:
    friend class HouseConsent;

    void Conclude(bool allowed);

    std::vector<Callback<FormError>> waiting;
};

/// A full-screen house ad: a countdown that earns the reward when it runs out, and a close button.
class HouseAdScreen : public Behaviour {
    Q_OBJECT
    QML_ELEMENT

public:
    REFERENCE(Button, closeButton)
    REFERENCE(Label, countdownText)
    REFERENCE(GameObject, rewardBadge)
    FIELD(int, seconds, 5)

    std::function<void()> onFinished;
    std::function<void()> onClose;

protected:
    void OnEnable() override;
    void Start() override;

private:
    Routine Countdown();
};

}  // namespace kestrun
