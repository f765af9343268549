#include "economy/energy/lobby_energy_manager.h"
#include "economy/energy/reward_claim.h"
#include "matchmaking/lobby_test.h"

namespace kestrun {
namespace {

constexpr auto Reward = R"(+5 <sprite name="Enegry">)";

/// The real lobby, whose meter has the watch-ad button.
class RewardedAds : public LobbyTest {
protected:
    // Each test enters the lobby again, since the first one's consent is answered in its first frame.
    RewardedAds() { AnswerMicrophone("allow"); }

    void EnterLobbyAgain() {
        EnterLobby();
        Step(60);
        meter = LobbyEnergyManager::Instance();
    }

    void Drain() {
        meter->SpendEnergyOnServer(meter->CurrentEnergy());
        Step(2);
    }

    /// Taps the button and gives the toasts of the next moment.
    QStringList Press() {
        RunFor(2.5);  // until earlier toasts have gone
        Tap("WatchAd");
        Step(2);
        return ShownToasts();
    }

    bool ButtonUsable() { return Named<Button>("WatchAd").IsInteractable(); }
    int Claims() { return http->Count("reward"); }

    LobbyEnergyManager* meter = nullptr;
};

TEST_F(RewardedAds, AnEmptyMeterWatchesAnAdAndStartsAQuickMatch) {
    EnterLobbyAgain();
    Drain();
    ASSERT_EQ(meter->CurrentEnergy(), 0);
    ASSERT_TRUE(meter->IsRewardedAdReady());

    EXPECT_THAT(Press(), testing::IsEmpty());
    const auto ad = ads->Showing();
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->kind, FullScreenAdKind::Rewarded);
    EXPECT_FALSE(ButtonUsable()) << "while the ad is on screen";
    ad->WatchToTheEnd();
    Step(2);

    EXPECT_EQ(meter->CurrentEnergy(), 5) << "as the server has it";
    EXPECT_THAT(ShownToasts(), testing::ElementsAre(Reward));
    EXPECT_TRUE(ButtonUsable());
    EXPECT_THAT(Press(), testing::ElementsAre("Please wait 18s"));

    quick->botMinWaitTime = quick->botMaxWaitTime = 1;
    Tap("PvP");
    ASSERT_TRUE(RunUntil([this] { return InGame(); }, 10));
    EXPECT_EQ(app.settings.GetInt("PlayerEnergy"), 0) << "the match took the five";
}

TEST_F(RewardedAds, NothingGoesWrongTwiceAndNothingIsCreditedHere) {
    struct Case {
        const char* name;
        std::function<void(RewardedAds&, FakeFullScreenAd&)> end;
        int energy;
        int claims;
        QStringList toasts;
    };
    const Case cases[] = {
        {"closed early", [](auto&, FakeFullScreenAd& ad) { ad.CloseEarly(); }, 0, 0, {}},
        {"failed to show", [](auto&, FakeFullScreenAd& ad) { ad.FailToShow("no screen"); }, 0, 0, {}},
        {"server down during the claim",
         [](RewardedAds& test, FakeFullScreenAd& ad) {
             test.http->isDown = true;
             ad.WatchToTheEnd();
             test.Step(2);
             test.http->isDown = false;
         },
         0,
         1,
         {"Reward sync failed"}},
        // Last, since the server's cooldown then holds back the next ad.
        {"reward after the close",
         [](auto&, FakeFullScreenAd& ad) { ad.RewardAfterClose(); },
         5,
         1,
         {Reward}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EnterLobbyAgain();
        Drain();
        http->sent.clear();
        EXPECT_THAT(Press(), testing::IsEmpty());
        const auto ad = ads->Showing();
        ASSERT_TRUE(ad);
        const int loadsBefore = ads->loads[FullScreenAdKind::Rewarded];
        test.end(*this, *ad);
        Step(2);

        EXPECT_EQ(meter->CurrentEnergy(), test.energy);
        EXPECT_EQ(app.settings.GetInt("PlayerEnergy"), test.energy);
        EXPECT_EQ(Claims(), test.claims);
        EXPECT_EQ(ShownToasts(), test.toasts);
        EXPECT_TRUE(ButtonUsable());
        EXPECT_TRUE(ad->destroyed);
        EXPECT_EQ(ads->loads[FullScreenAdKind::Rewarded], loadsBefore + 1) << "a new one at once";
    }
    EXPECT_EQ(TakeWarnings("[AdMob] Rewarded ad failed to show: no screen"), 1);
    EXPECT_EQ(TakeWarnings("[Energy] Server request failed: Connection refused"), 1);
}

TEST_F(RewardedAds, TheClaimsOutcomeIsToldOnceTheAdHasGone) {
    // The failure first, since a granted reward starts the server's cooldown.
    for (const bool reachable : {false, true}) {
        SCOPED_TRACE(reachable ? "claimed" : "the server is gone");
        EnterLobbyAgain();
        Drain();
        EXPECT_THAT(Press(), testing::IsEmpty());
        const auto ad = ads->Showing();
        ASSERT_TRUE(ad);
        http->isDown = !reachable;
        ad->EarnReward();
        Step(10);
        http->isDown = false;
        EXPECT_EQ(Claims(), 1) << "answered while the ad stands";
        EXPECT_THAT(ShownToasts(), testing::IsEmpty()) << "nothing fades unseen beneath the ad";

        ad->CloseEarly();
        Step();
        EXPECT_THAT(ShownToasts(), testing::ElementsAre(reachable ? Reward : "Reward sync failed"));
        EXPECT_EQ(meter->CurrentEnergy(), reachable ? 5 : 0);
        http->sent.clear();
    }
    TakeWarnings("[Energy] Server request failed: Connection refused");
}

TEST_F(RewardedAds, AStubbornNoFillFallsBackToTheRewardedInterstitial) {
    ads->noFill[FullScreenAdKind::Rewarded] = true;
    EnterLobbyAgain();
    EXPECT_EQ(TakeWarnings("[AdMob] Rewarded ad failed to load: no fill"), 1);
    ASSERT_TRUE(meter->IsRewardedInterstitialAdReady());

    Press();
    const auto ad = ads->Showing();
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->kind, FullScreenAdKind::RewardedInterstitial) << "at once after a no-fill";
    ad->WatchToTheEnd();
    Step(2);
    EXPECT_EQ(http->Count("reward_interstitial_ad"), 1);
    EXPECT_THAT(ShownToasts(), testing::ElementsAre(Reward));

    RunFor(10.5);
    EXPECT_EQ(TakeWarnings("[AdMob] Rewarded ad failed to load: no fill"), 2)
        << "after the close, then 10 s on";
}

TEST_F(RewardedAds, AnAdStillLoadingTakesThreePressesToFallBack) {
    ads->slow[FullScreenAdKind::Rewarded] = true;
    EnterLobbyAgain();
    ASSERT_TRUE(meter->IsRewardedInterstitialAdReady());
    EXPECT_THAT(Press(), testing::ElementsAre("Ad is loading"));
    EXPECT_THAT(Press(), testing::ElementsAre("Ad is loading"));
    EXPECT_FALSE(ads->Showing());
    Press();
    ASSERT_TRUE(ads->Showing());
    EXPECT_EQ(ads->Showing()->kind, FullScreenAdKind::RewardedInterstitial);
}

TEST_F(RewardedAds, TheServerDecidesQuotasAndCooldowns) {
    struct Case {
        const char* reply;
        QStringList pressed;
    };
    const Case cases[] = {
        {R"({"status":"ok","energy":3,"rewarded_ads_limit":3,"rewarded_ads_left":0,"rewarded_interstitial_ads_limit":3,"rewarded_interstitial_ads_left":0,"next_refill_seconds":300})",
         {"Daily ad limit reached"}},
        {R"({"status":"ok","energy":3,"next_refill_seconds":300,"ad_cooldown_seconds":5})",
         {"Please wait 3s"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.reply);
        EnterLobbyAgain();
        http->scripted.push_back({"", test.reply});
        meter->RefreshEnergyFromServer();
        Step(2);
        const int loads = ads->loads[FullScreenAdKind::Rewarded];
        EXPECT_EQ(Press(), test.pressed);
        EXPECT_FALSE(ads->Showing());
        EXPECT_EQ(ads->loads[FullScreenAdKind::Rewarded], loads);
    }

    // The rewarded quota used up: straight to the other kind, though a rewarded ad is ready.
    EnterLobbyAgain();
    ASSERT_TRUE(meter->IsRewardedAdReady());
    http->scripted.push_back(
        {"",
         R"({"status":"ok","energy":3,"next_refill_seconds":300,"rewarded_ads_limit":3,"rewarded_ads_left":0})"});
    meter->RefreshEnergyFromServer();
    Step(2);
    Press();
    ASSERT_TRUE(ads->Showing());
    EXPECT_EQ(ads->Showing()->kind, FullScreenAdKind::RewardedInterstitial);
}

TEST_F(RewardedAds, WithoutTheFallbackTheRewardedQuotaAloneCounts) {
    EnterLobbyAgain();
    ASSERT_TRUE(meter->IsRewardedInterstitialAdReady());
    meter->useRewardedInterstitialFallback = false;
    http->scripted.push_back(
        {"",
         R"({"status":"ok","energy":3,"next_refill_seconds":300,"rewarded_ads_limit":3,"rewarded_ads_left":0})"});
    meter->RefreshEnergyFromServer();
    Step(2);
    EXPECT_THAT(Press(), testing::ElementsAre("Daily ad limit reached"));
    EXPECT_FALSE(ads->Showing()) << "the other kind is not used at all";
}

TEST_F(RewardedAds, TheLocalCooldownMayBeAFractionOfASecond) {
    EnterLobbyAgain();
    meter->setProperty("rewardedAdCooldownSeconds", 20.4);
    http->scripted.push_back(
        {"", R"({"status":"error","message":"reward_cooldown","ad_cooldown_seconds":0})"});
    meter->GrantRewardedAdEnergy(api::RewardAdAction);
    Step(2);
    EXPECT_THAT(ShownToasts(), testing::ElementsAre("Please wait 21s"));
}

TEST_F(RewardedAds, AClaimIsJudgedByTheServersExactWord) {
    struct Case {
        const char* reply;
        QStringList toasts;
        int cooldown;
        int energy;
    };
    // The reply's energy applies whatever it says of the reward.
    const Case cases[] = {
        {R"({"status":"ok","message":"rewarded_interstitial","energy":7})", {Reward}, 20, 7},
        {R"({"status":"ok","message":"rewarded","energy":7})", {"Reward sync failed"}, 0, 7},
        {R"({"status":"error","message":"reward_cooldown","energy":7,"ad_cooldown_seconds":0})",
         {"Please wait 20s"},
         20,
         7},
        {R"({"status":"error","message":"reward_limit_reached","energy":7})",
         {"Daily ad limit reached"},
         0,
         7},
        {"not json", {"Reward sync failed"}, 0, 10},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.reply);
        EnterLobbyAgain();
        http->scripted.push_back({"", test.reply});
        meter->GrantRewardedAdEnergy(api::RewardInterstitialAdAction);
        Step(2);
        EXPECT_EQ(ShownToasts(), test.toasts);
        EXPECT_EQ(meter->GetRewardedAdCooldownSeconds(), test.cooldown);
        EXPECT_EQ(meter->CurrentEnergy(), test.energy);
    }
    EXPECT_EQ(TakeWarnings("[Energy] Response parse failed: "), 1);
}

TEST_F(RewardedAds, ARefusalLoadsNothingAndTheButtonAsksAgain) {
    consent->allowsAds = false;
    EnterLobbyAgain();
    EXPECT_EQ(TakeWarnings("[AdMob] Ads cannot be requested before consent is available."), 1);
    EXPECT_EQ(TakeWarnings("[AdMob] Rewarded ads blocked until consent allows ad requests."), 2)
        << "for the lobby that asked first and left, and for the one that asked after the refusal";
    EXPECT_GE(TakeWarnings("[AdMob] Banner ads blocked until consent allows ad requests."), 1);
    EXPECT_TRUE(ads->loads.empty());
    EXPECT_FALSE(ads->Banner());
    EXPECT_EQ(ads->initializations, 0);

    // The button brings up the privacy options; a second refusal promises no ad.
    EXPECT_THAT(Press(), testing::ElementsAre("Ads are off. Your energy comes back with time."));
    EXPECT_EQ(consent->privacyForms, 1);
    EXPECT_TRUE(ads->loads.empty());
    TakeWarnings("[AdMob] Ads cannot be requested before consent is available.");

    // There the player changes their mind.
    consent->allowsAds = true;
    EXPECT_THAT(Press(), testing::ElementsAre("Ad is loading"));
    EXPECT_EQ(consent->privacyForms, 2);
    Press();
    ASSERT_TRUE(ads->Showing());

    // The rest of the game never waited for ads.
    ads->Showing()->CloseEarly();
    quick->botMinWaitTime = quick->botMaxWaitTime = 1;
    Tap("PvP");
    EXPECT_TRUE(RunUntil([this] { return InGame(); }, 10));
}

TEST_F(RewardedAds, AnAnswerForALobbyThatIsGoneStillLetsTheNextOneLoad) {
    consent->allowsAds = false;
    EnterLobbyAgain();
    TakeWarnings("[AdMob]");
    consent->holdForms = true;
    Press();
    ASSERT_EQ(consent->privacyForms, 1);

    // Gone before the player answers; so is a load that it started.
    LoadScene("GameObject {}", "Elsewhere");
    consent->allowsAds = true;
    consent->Release();
    Step(2);
    EXPECT_FALSE(LobbyEnergyManager::Gate().adsInitializing);
    EXPECT_TRUE(LobbyEnergyManager::Gate().adsInitialized);

    EnterLobbyAgain();
    EXPECT_TRUE(meter->IsRewardedAdReady());
    EXPECT_TRUE(meter->IsRewardedInterstitialAdReady());
    ads->loadSeconds = 5;
    meter->DestroyRewardedAd();
    meter->LoadRewardedAd();
    LoadScene("GameObject {}", "Elsewhere");
    RunFor(6);
    EXPECT_EQ(TakeLines("[AdMob] Rewarded ad loaded"), 1) << "the second lobby's, not the one after it left";
}

TEST(RewardCountdown, FillsATemplateOrAppendsTheSeconds) {
    const std::pair<QString, QString> cases[] = {
        {"Please wait {0}s", "Please wait 5s"},
        {"Bitte {0} s warten", "Bitte 5 s warten"},
        {"Wait", "Wait 5s"},
        {"Wait {0", "Wait {0 5s"},
        {"", "Please wait 5s"},
        {"{{0}} {0}", "{0} 5"},
    };
    for (const auto& [pattern, text] : cases)
        EXPECT_EQ(FormatLocalizedCountdown(pattern, 5), text) << pattern.toStdString();
    EXPECT_EQ(FormatLocalizedCountdown("{0}", 0), "1");
}

}  // namespace
}  // namespace kestrun
