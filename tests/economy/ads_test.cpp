#include "app/startup.h"
#include "community/profile/avatar_selection_ui.h"
#include "community/profile/player_name_change_ui.h"
#include "core/ui/banner_ad_popup_blocker.h"
#include "economy/ads/ad_mob_consent_manager.h"
#include "economy/ads/battle_interstitial_ad_manager.h"
#include "economy/ads/game_banner_ad_manager.h"
#include "game_test.h"
#include "matchmaking/lobby_test.h"

namespace kestrun {
namespace {

class AdsConsent : public GameTest {
protected:
    Callback<bool> Note(const QString& who) {
        return {&app, [this, who](bool ready) { answers << who + (ready ? " yes" : " no"); }};
    }

    QStringList answers;
};

TEST_F(AdsConsent, ManyAskersShareOneFlowAndHearInTheirOrder) {
    for (const QString who : {"banner", "interstitial", "rewarded"})
        AdMobConsentManager::EnsureAdsReady(Note(who));
    Step(4);
    EXPECT_EQ(answers, QStringList({"banner yes", "interstitial yes", "rewarded yes"}));
    EXPECT_EQ(consent->updates, 1);
    EXPECT_EQ(ads->initializations, 1);
    EXPECT_TRUE(ads->raisesOnMainThread);
    EXPECT_EQ(TakeLines("[AdMob] Updating privacy consent"), 1);

    AdMobConsentManager::EnsureAdsReady(Note("late"));
    EXPECT_EQ(answers.last(), "late yes") << "at once";
    EXPECT_EQ(TakeLines("[AdMob]"), 2)
        << "the consent and the start of the network, nothing for the late one";
    EXPECT_EQ(App().scenes.FindByName("AdMob Consent Manager")->Get<AdMobConsentManager>(),
              AdMobConsentManager::Instance());
}

TEST_F(AdsConsent, ARefusalAnswersAtOnceUntilThePlayerAsksAgain) {
    consent->allowsAds = false;
    // One who asks again inside the answer joins a new flow, not the one that is ending.
    AdMobConsentManager::EnsureAdsReady({&app, [this](bool ready) {
                                             answers << (ready ? "first yes" : "first no");
                                             consent->allowsAds = true;
                                             AdMobConsentManager::RequestAdsConsent(Note("again"));
                                         }});
    Step(2);
    EXPECT_EQ(answers, QStringList({"first no"}));
    AdMobConsentManager::EnsureAdsReady(Note("meanwhile"));
    EXPECT_EQ(answers.last(), "meanwhile no") << "at once, while consent still says no";
    Step(3);
    EXPECT_EQ(answers, QStringList({"first no", "meanwhile no", "again yes"}));
    EXPECT_EQ(consent->privacyForms, 1) << "the player's request shows the privacy options again";
    EXPECT_EQ(consent->updates, 1);
    EXPECT_EQ(TakeWarnings("[AdMob] Ads cannot be requested before consent is available."), 1);
    EXPECT_EQ(TakeLines("[AdMob] Requesting privacy consent from player action"), 1);
}

TEST_F(AdsConsent, ErrorsAreToldAndTheFinalTestAloneDecides) {
    consent->updateError = "offline";
    AdMobConsentManager::EnsureAdsReady(Note("banner"));
    Step(3);
    EXPECT_EQ(answers, QStringList({"banner no"})) << "no form was ever answered";
    EXPECT_EQ(TakeWarnings("[AdMob] Consent update failed: offline"), 1);
    EXPECT_EQ(TakeWarnings("[AdMob] Ads cannot be requested before consent is available."), 1);
}

TEST_F(AdsConsent, DebugSettingsGoOnlyWhenSwitchedOn) {
    AdMobConsentManager& manager = AdMobConsentManager::EnsureInstance();
    manager.testDeviceHashedIds = {"hash"};
    for (const bool on : {false, true}) {
        manager.useDebugSettings = on;
        manager.debugGeography = 2;
        const ConsentRequestParameters parameters = manager.BuildConsentRequestParameters();
        EXPECT_FALSE(parameters.tagForUnderAgeOfConsent);
        ASSERT_EQ(parameters.debugSettings.has_value(), on);
        if (on) {
            EXPECT_EQ(parameters.debugSettings->testDeviceHashedIds, QStringList{"hash"});
        }
    }
}

/// The banner in scenes of our own, with two popups.
class Banner : public GameTest {
protected:
    Banner() { GameBannerAdManager::Bootstrap(); }

    void Enter(const QString& scene) {
        LoadScene("GameObject { name: 'First'; active: false } GameObject { name: 'Second'; active: false }",
                  scene);
        Step(4);
        manager = GameBannerAdManager::Instance();
    }

    GameObject* Popup(const QString& name) { return &Named(name); }
    bool Visible() const { return ads->Banner() && ads->Banner()->isVisible; }

    GameBannerAdManager* manager = nullptr;
};

TEST_F(Banner, FollowsTheSceneAndHidesUnderEveryOpenPopup) {
    Enter("sanh");
    ASSERT_TRUE(ads->Banner());
    EXPECT_EQ(ads->Banner()->position, AdPosition::Top) << "the lobby, whatever the case of its name";
    EXPECT_EQ(ads->Banner()->size.width, 360);
    ads->FinishBanner(true);
    EXPECT_TRUE(Visible());

    BannerAdPopupBlocker::Begin(Popup("First"));
    EXPECT_TRUE(Visible()) << "a marked popup that is not shown";
    Popup("First")->SetActive(true);
    EXPECT_FALSE(Visible());
    BannerAdPopupBlocker::Begin(Popup("Second"));
    Popup("Second")->SetActive(true);
    BannerAdPopupBlocker::End(Popup("First"));
    Popup("First")->SetActive(false);
    EXPECT_FALSE(Visible()) << "one is still open";
    Popup("Second")->SetActive(false);
    EXPECT_TRUE(Visible()) << "hiding it is enough";
    Popup("Second")->SetActive(true);
    EXPECT_FALSE(Visible()) << "it stays marked";
    app.scenes.Destroy(Popup("Second"));
    Step();
    EXPECT_TRUE(Visible());

    Popup("First")->SetActive(true);
    BannerAdPopupBlocker::Begin(Popup("First"));
    Enter("Game");
    ASSERT_TRUE(ads->Banner());
    EXPECT_EQ(ads->Banner()->position, AdPosition::Bottom);
    ads->FinishBanner(true);
    EXPECT_TRUE(Visible()) << "the old scene's popups are forgotten";
}

TEST_F(Banner, AFailedBannerTriesTheStandardSizeOnceThenWaitsForAChange) {
    Enter("Sanh");
    ads->FinishBanner(false);
    ASSERT_TRUE(ads->Banner());
    EXPECT_EQ(ads->Banner()->size.width, 320);
    EXPECT_EQ(ads->Banner()->size.height, 50);
    ads->FinishBanner(false);
    EXPECT_FALSE(ads->Banner());
    RunFor(30);
    EXPECT_FALSE(ads->Banner()) << "nothing on its own";

    BannerAdPopupBlocker::Begin(Popup("First"));
    Popup("First")->SetActive(true);
    ASSERT_TRUE(ads->Banner());
    EXPECT_EQ(ads->Banner()->size.width, 360) << "a new adaptive attempt";
    EXPECT_EQ(TakeWarnings("[AdMob] Banner failed to load: no fill"), 2);
    EXPECT_EQ(TakeLines("[AdMob] Retrying banner with standard size"), 1);
}

TEST_F(Banner, AnotherSceneOrASwitchedOffLobbyHasNone) {
    Enter("Sanh");
    ads->FinishBanner(true);
    Enter("Elsewhere");
    EXPECT_FALSE(ads->Banner());
    manager->showBannerInLobby = false;
    Enter("Game");
    ads->FinishBanner(true);
    Enter("Sanh");
    EXPECT_FALSE(ads->Banner()) << "the battle's banner is gone too";
}

TEST_F(Banner, WithoutConsentThereIsNoneAndEachChangeAsksAgain) {
    consent->allowsAds = false;
    Enter("Sanh");
    EXPECT_FALSE(ads->Banner());
    consent->allowsAds = true;
    AdMobConsentManager::RequestAdsConsent();
    Step(3);
    EXPECT_FALSE(ads->Banner()) << "until the banner asks again";
    BannerAdPopupBlocker::Begin(Popup("First"));
    Popup("First")->SetActive(true);
    EXPECT_TRUE(ads->Banner());
    EXPECT_GE(TakeWarnings("[AdMob] Banner ads blocked until consent allows ad requests."), 1);
    EXPECT_EQ(TakeWarnings("[AdMob] Ads cannot be requested before consent is available."), 1);
}

using BannerBlocker = GameTest;

TEST_F(BannerBlocker, OnlyBlockingBringsTheManager) {
    LoadScene("GameObject { name: 'Popup' }");
    GameObject* popup = &Named("Popup");
    EXPECT_EQ(BannerAdPopupBlocker::EnsureOn(popup), BannerAdPopupBlocker::EnsureOn(popup));
    EXPECT_FALSE(BannerAdPopupBlocker::EnsureOn(nullptr));
    BannerAdPopupBlocker::End(popup);
    popup->SetActive(false);
    EXPECT_FALSE(GameBannerAdManager::Instance()) << "releasing creates none";
    popup->SetActive(true);
    BannerAdPopupBlocker::Begin(popup);
    ASSERT_TRUE(GameBannerAdManager::Instance());
    EXPECT_TRUE(GameBannerAdManager::Instance()->IsBlocked());
}

/// The interstitial after a battle, between two scenes of our own.
class Interstitial : public GameTest {
protected:
    /// The service as a scene would place it, switched on, before anything else creates one.
    void SwitchOn(float delay = 2) {
        LoadScene(QString("GameObject { BattleInterstitialAdManager { interstitialAdsEnabled: true; "
                          "showDelayAfterLobbySeconds: %1 } }")
                      .arg(delay),
                  "Game");
        RunFor(1);
        manager = BattleInterstitialAdManager::Instance();
    }

    void Enter(const QString& scene) {
        LoadScene("GameObject {}", scene);
        Step();
    }

    BattleInterstitialAdManager* manager = nullptr;
};

TEST_F(Interstitial, OffByDefaultABattleChangesNothing) {
    Enter("Game");
    BattleInterstitialAdManager::ShowAfterMatch();
    manager = BattleInterstitialAdManager::Instance();
    Enter("Sanh");
    RunFor(5);
    EXPECT_FALSE(manager->IsArmed());
    EXPECT_TRUE(ads->loads.empty());
    EXPECT_EQ(consent->updates, 0) << "not asked on its behalf";
    EXPECT_EQ(TakeLines("[AdMob] Interstitial scene loaded: Sanh waitingForLobby=False"), 1);
}

TEST_F(Interstitial, OnItShowsOnceAShortWhileAfterTheLobbyLoads) {
    SwitchOn();
    BattleInterstitialAdManager::ShowAfterMatch();
    RunFor(1);
    ASSERT_EQ(ads->loads[FullScreenAdKind::Interstitial], 1);
    EXPECT_EQ(TakeLines("[AdMob] Interstitial already ready for next lobby"), 1);
    Enter("Sanh");
    EXPECT_NEAR(RunUntil([this] { return ads->Showing() != nullptr; }, 5).value(), 2, 0.05);
    EXPECT_FALSE(manager->IsArmed());
    ads->Showing()->CloseEarly();
    Step(2);
    RunFor(10);
    EXPECT_FALSE(ads->Showing()) << "once per battle";
    EXPECT_EQ(ads->loads[FullScreenAdKind::Interstitial], 2) << "the next one waits ready";
}

TEST_F(Interstitial, ABattleThatBeginsDuringTheDelayIsNotCovered) {
    SwitchOn();
    BattleInterstitialAdManager::ShowAfterMatch();
    RunFor(1);
    Enter("Sanh");
    RunFor(1);
    Enter("Game");
    RunFor(3);
    EXPECT_FALSE(ads->Showing());
    EXPECT_TRUE(manager->IsArmed()) << "for the next lobby";
    Enter("Sanh");
    EXPECT_TRUE(RunUntil([this] { return ads->Showing() != nullptr; }, 3));
}

TEST_F(Interstitial, AFailedShowRestoresTheBannerAndEndsTheArming) {
    SwitchOn(-1);
    BattleInterstitialAdManager::ShowAfterMatch();
    RunFor(1);
    Enter("Sanh");
    ASSERT_TRUE(ads->Showing());
    ads->Showing()->FailToShow("busy");
    EXPECT_FALSE(manager->IsArmed());
    EXPECT_FALSE(manager->IsShowingAd());
    EXPECT_EQ(TakeWarnings("[AdMob] Battle interstitial failed to show: busy"), 1);
}

class LobbyBanner : public LobbyTest {
protected:
    bool Visible() const { return ads->Banner() && ads->Banner()->isVisible; }
};

TEST_F(LobbyBanner, EveryPopupThatCoversTheLobbyHidesIt) {
    AnswerMicrophone("allow");
    quick->botMinWaitTime = quick->botMaxWaitTime = 1000;
    Step(10);
    ads->FinishBanner(true);
    ASSERT_TRUE(Visible());
    EXPECT_EQ(ads->Banner()->position, AdPosition::Top);

    struct Case {
        QStringList opening;
        const char* popup;
        const char* close;
    };
    const Case cases[] = {
        {{"PvP"}, "Play_Matching", "Play_MatchingClose"},
        {{"FriendBattle", "JoinRoom"}, "JoinRoomPopup", "JoinRoomPopupClose"},
        {{"OpenChat"}, "ChatPopup", "ChatPopupClose"},
        {{"OpenLeaderboard"}, "LeaderboardPopup", "LeaderboardPopupClose"},
        {{"OpenSupporters"}, "SupportersPopup", "SupportersPopupClose"},
        {{"LobbyName"}, "ProfilePopup", "ProfilePopupClose"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.popup);
        for (const QString& button : test.opening) {
            EXPECT_TRUE(Visible()) << "the friend battle's first popup leaves it alone";
            Tap(button);
            Step(2);
        }
        ASSERT_TRUE(Shown(test.popup));
        EXPECT_FALSE(Visible());
        Tap(test.close);
        Step(2);
        ASSERT_FALSE(Shown(test.popup));
        EXPECT_TRUE(Visible());
    }
}

TEST_F(LobbyBanner, TheNameAndAvatarPopupsLeaveItAlone) {
    Step(10);
    ads->FinishBanner(true);
    ASSERT_TRUE(Visible());
    Named<PlayerNameChangeUI>("LobbyProfile").OpenNameChangePopup();
    Step(2);
    ASSERT_TRUE(Shown("NameChangePopup"));
    EXPECT_TRUE(Visible());
    Tap("NameChangePopupClose");
    Named<AvatarSelectionUI>("LobbyProfile").OpenPopup();
    Step(2);
    ASSERT_TRUE(Shown("AvatarPopup"));
    EXPECT_TRUE(Visible());
}

}  // namespace
}  // namespace kestrun
