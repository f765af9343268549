#include "economy/energy/lobby_energy_manager.h"
#include "engine/json.h"
#include "game_test.h"

namespace kestrun {
namespace {

class EnergyMeter : public GameTest {
protected:
    void EnterLobby() {
        LoadScene("EnergyMeter {}");
        Step();
        manager = LobbyEnergyManager::Instance();
    }

    QString Shown() const { return manager->energyText->Text() + " " + manager->recoveryTimeText->Text(); }

    /// The answer, with the energy as the callback saw it.
    QString Spend(int amount) {
        QString outcome;
        manager->SpendEnergyOnServer(
            amount, {manager, [&](bool isOk) {
                         outcome += QString(isOk ? "ok %1" : "refused %1").arg(manager->CurrentEnergy());
                     }});
        Step(2);
        return outcome;
    }

    LobbyEnergyManager* manager = nullptr;
};

TEST_F(EnergyMeter, FollowsTheServerThroughASpendAndARefill) {
    EnterLobby();
    EXPECT_EQ(Shown(), "10/10 Full");
    EXPECT_EQ(Spend(0), "ok 10");
    EXPECT_EQ(http->Count("spend"), 0);
    EXPECT_EQ(Spend(7), "ok 3");
    EXPECT_EQ(Spend(5), "refused 3");
    EXPECT_EQ(Shown(), "3/10 05:00");

    manager->passiveRefreshSeconds = 1000;
    RunFor(235.5);
    EXPECT_EQ(Shown(), "3/10 01:05");
    EXPECT_NEAR(RunUntil([this] { return manager->HasEnergy(4); }).value(), 64.5, 0.1);
    EXPECT_EQ(http->Count("status"), 3) << "at the start, after 30 s and at the end of the countdown";
}

TEST_F(EnergyMeter, ShowsTheCacheUntilTheServerAnswers) {
    EnterLobby();
    Spend(4);
    http->hold = "energy";
    EnterLobby();
    RunFor(40);
    EXPECT_EQ(Shown(), "6/10 --:--");
    EXPECT_EQ(http->Count("status"), 2) << "none while one is in flight";
    http->Release();
    Step(2);
    EXPECT_EQ(Shown(), "6/10 04:20");
}

TEST_F(EnergyMeter, AFailingServerIsAskedOnlyPeriodically) {
    const HttpResponse failures[] = {{"HTTP 500", ""}, {"", "?"}, {"", ""}, {"", R"({"status":"error"})"}};
    for (const HttpResponse& failure : failures) {
        http->sent.clear();
        http->scripted.assign(9, failure);
        http->scripted.push_front({"", R"({"status":"ok","energy":4,"next_refill_seconds":1})"});
        EnterLobby();
        RunFor(40);
        EXPECT_EQ(http->sent.size(), 3);
        EXPECT_EQ(Shown(), "4/10 00:00");
        EXPECT_EQ(app.settings.GetInt("PlayerEnergy"), 4);
    }
    EXPECT_EQ(TakeWarnings("[Energy] Server request failed: HTTP 500 Body: "), 2);
    EXPECT_EQ(TakeWarnings("[Energy] Response parse failed: "), 2);
}

TEST_F(EnergyMeter, TheAdButtonWaitsForEveryRequestAndALeftLobbyAnswersNone) {
    LoadScene("Button { id: ad; name: 'Ad' } LobbyEnergyManager { watchAdButton: ad; maxEnergy: 0 }");
    http->hold = "energy";
    Step();
    manager = LobbyEnergyManager::Instance();
    EXPECT_EQ(manager->CurrentEnergy(), 1);
    http->hold.clear();
    EXPECT_EQ(Spend(1), "ok 9");
    EXPECT_FALSE(Named<Button>("Ad").IsInteractable());
    http->Release();
    Step(2);
    EXPECT_TRUE(Named<Button>("Ad").IsInteractable());

    http->hold = "energy";
    manager->RefreshEnergyFromServer({&app.scenes, [](bool) { ADD_FAILURE(); }});
    LoadScene("");
    http->Release();
    Step();
    EXPECT_EQ(LobbyEnergyManager::Instance(), nullptr);
}

TEST(EnergyReplies, OddFiguresAreTamedAndABareErrorChangesNothing) {
    EnergyState state{.maxEnergy = 10};
    const auto apply = [&](const char* json) {
        state.Apply(ReadJson<EnergyServerResponse>(json).record.value(), 100);
        return QString("%1/%2 %3 ads %4 %5 at %6")
            .arg(state.currentEnergy)
            .arg(state.maxEnergy)
            .arg(FormatCountdown(state.GetVisibleNextRefillSeconds(100.9)))
            .arg(state.rewardedAdsLeft)
            .arg(state.rewardedInterstitialAdsLeft)
            .arg(state.nextRewardedAdTime);
    };
    EXPECT_EQ(
        apply(
            R"({"status":"ok","energy":15,"max_energy":12,"next_refill_seconds":3725,"ad_cooldown_seconds":5,
                        "rewarded_ads_limit":3,"rewarded_ads_left":-1,"rewarded_interstitial_ads_left":2})"),
        "15/12 1:02:05 ads 0 2147483647 at 105");
    EXPECT_EQ(apply(R"({"status":"error"})"), "15/12 1:02:05 ads 0 2147483647 at 105");
    EXPECT_EQ(apply(R"({"status":"error","energy":2})"), "2/12 1:02:05 ads 0 2147483647 at 105");
    EXPECT_EQ(apply(R"({"status":"ok","energy":-3,"max_energy":0,"next_refill_seconds":-5})"),
              "0/12 00:00 ads 2147483647 2147483647 at 105");
}

}  // namespace
}  // namespace kestrun
