/*
 * Plays through the house ads as a player would, by tapping the consent form and the ad in a scene
 * that is otherwise empty. Consent is kept in the app's settings and so outlives the object that
 * asked for it, while an ad is loaded with a delay, shown once and then spent. Callbacks append to
 * one list of events, which shows what was called and in which order.
 */
#include "services/ads/house_ads.h"

#include "game_test.h"

namespace kestrun {
namespace {

class HouseAds : public GameTest {
protected:
    HouseAds() { LoadScene("GameObject {}"); }

    std::shared_ptr<FullScreenAd> LoadOne(FullScreenAdKind kind) {
        std::shared_ptr<FullScreenAd> loaded;
        network.Load(
            kind, SampleAdUnits::Rewarded,
            {&app, [&](std::shared_ptr<FullScreenAd> ad, const QString&) { loaded = std::move(ad); }});
        EXPECT_FALSE(loaded) << "not within the call";
        RunFor(HouseAdNetwork::LoadSeconds + 0.1);
        return loaded;
    }

    HouseAdNetwork network;
    HouseConsent consent;
    QStringList events;
};

TEST_F(HouseAds, TheFirstAnswerIsAskedInAFormAndRemembered) {
    consent.LoadAndShowConsentFormIfRequired({&app, [this](const FormError&) { events << "dismissed"; }});
    Step();
    ASSERT_TRUE(Named("ConsentForm").IsActiveInHierarchy());
    EXPECT_FALSE(consent.CanRequestAds());
    Tap("RefuseAds");
    Step();
    EXPECT_EQ(events, QStringList({"dismissed"}));
    EXPECT_FALSE(consent.CanRequestAds());

    // A later run is not asked again, but the privacy options are there to change it.
    const HouseConsent nextRun;
    // A second object stands in for the later run. It sees the answer that consent stored, and
    // further down also the changed one, so neither object may keep a copy of its own.
    EXPECT_TRUE(nextRun.IsPrivacyOptionsRequired());
    consent.LoadAndShowConsentFormIfRequired({&app, [this](const FormError&) { events << "again"; }});
    Step(2);
    EXPECT_EQ(events.last(), "again");
    EXPECT_FALSE(app.scenes.FindByName("ConsentForm"));
    consent.ShowPrivacyOptionsForm({});
    Step();
    Tap("AllowAds");
    EXPECT_TRUE(nextRun.CanRequestAds());
    EXPECT_EQ(app.settings.GetString(HouseConsent::ConsentKey), "granted");
}

TEST_F(HouseAds, ARewardNeedsTheWholeCountdownAndAnAdShowsOnce) {
    for (const bool watched : {false, true}) {
        SCOPED_TRACE(watched ? "watched" : "closed early");
        events.clear();
        const auto ad = LoadOne(FullScreenAdKind::Rewarded);
        ASSERT_TRUE(ad && ad->CanShow());
        ad->onClosed = {&app, [&] { events << "closed"; }};
        ad->onFailedToShow = {&app, [&](const QString& error) { events << error; }};
        ad->Show({&app, [&] { events << "reward"; }});
        Step();
        EXPECT_FALSE(ad->CanShow());
        // The two times lie on either side of the countdown's end: after 4.5 seconds the reward is
        // not there yet, after 5.1 it is.
        RunFor(watched ? 5.1 : 4.5);
        EXPECT_EQ(Named("HouseAdReward").IsActiveInHierarchy(), watched);
        Tap("HouseAdClose");
        EXPECT_EQ(events, watched ? QStringList({"reward", "closed"}) : QStringList({"closed"}));

        // The second Show gives no reward and reports through onFailedToShow.
        ad->Show({&app, [&] { events << "reward again"; }});
        Step();
        EXPECT_EQ(events.last(), "The ad was shown already");
    }
}

}  // namespace
}  // namespace kestrun
