/*
 * Checks how the game deals with its store: a required update that blocks the lobby, a question
 * for a review that is asked once, and a button that opens the store page. Server replies and the
 * store are scripted, so each test sets what they will answer, lets frames or seconds pass and
 * counts requests, opened links and warnings. The review tests write the match counts straight
 * into the settings, as if the matches had been played.
 */
#include "core/scores/player_stats_tracker.h"
#include "core/store/force_update_manager.h"
#include "core/store/in_app_review_prompt_manager.h"
#include "core/store/play_store_review_button.h"
#include "engine/ui/popup_closer.h"
#include "game_test.h"

namespace kestrun {
namespace {

class VersionCheck : public GameTest {
protected:
    void LoadLobby() {
        LoadScene(R"(
            UpdatePopup { id: update }
            GameObject { name: 'Check'; ForceUpdateManager { updatePopup: update; storeButton: update.storeButton } })");
        // The check starts by itself with the scene. The steps let its request go out and its
        // reply come back.
        Step(2);
    }

    GameObject& Popup() { return Named("UpdatePopup"); }
    ForceUpdateManager& Check() { return Named<ForceUpdateManager>("Check"); }
};

TEST_F(VersionCheck, AsksOnceForThisBuildAndBlocksWhileAnUpdateIsRequired) {
    // The build reports version 5. A minimum of 5 is met, while the 6 further down is not.
    http->server.settings.min_version_code = 5;
    LoadLobby();
    EXPECT_EQ(http->Count("app_update.php?platform=android&version_code=5"), 1);
    EXPECT_FALSE(Popup().IsActive());

    http->server.settings.min_version_code = 6;
    Check().CheckUpdateNow();
    Step(2);
    EXPECT_TRUE(Popup().IsActive());
    Popup().SetActive(false);
    Step();
    EXPECT_TRUE(Popup().IsActive()) << "back in the next frame";
    // Escape closes other popups, but must not get the player past this one.
    PopupCloser::PressEscape();
    Step();
    EXPECT_TRUE(Popup().IsActive());

    http->server.settings.min_version_code = 5;
    Check().CheckUpdateNow();
    Step(2);
    EXPECT_FALSE(Popup().IsActive()) << "a later reply may lift it";
}

TEST_F(VersionCheck, IgnoresRepliesItCannotTrust) {
    // Here "OK" in capitals is no valid status, and an empty body is dropped too, both without a
    // parse warning. The text "yes" is not a truth value, so that reply fails to parse as a whole.
    const std::pair<const char*, const char*> replies[] = {
        {R"({"status":"OK","force_update":true})", ""},
        {R"({"status":"ok","force_update":"yes"})", "[Update] Parse failed: "},
        {"", ""},
    };
    for (const auto& [body, warning] : replies) {
        http->scripted.push_back({"", body});
    }
    http->scripted.push_back({"HTTP 503", "busy"});
    LoadLobby();
    // The load used up the first of the four replies, and these three checks take the rest, the
    // HTTP error last.
    for (int i = 0; i < 3; ++i) {
        Check().CheckUpdateNow();
        Step(2);
    }
    EXPECT_EQ(TakeWarnings("[Update] Parse failed: "), 1);
    EXPECT_EQ(TakeWarnings("[Update] Check failed: HTTP 503 Body: busy"), 1);
    EXPECT_FALSE(Check().updateRequired);
    EXPECT_FALSE(Popup().IsActive());
}

TEST_F(VersionCheck, TheStoreButtonOpensOnlyWebAndStoreLinks) {
    // An empty link, a file link and a bare path lead to the game's own store page. Web and market
    // links are opened as they came.
    const std::pair<const char*, const char*> links[] = {
        {"", "market://details?id=com.kestrun.test"},
        {"https://example.com/kestrun", "https://example.com/kestrun"},
        {"market://details?id=other", "market://details?id=other"},
        {"file:///usr/bin/xterm", "market://details?id=com.kestrun.test"},
        {"/bin/sh", "market://details?id=com.kestrun.test"},
    };
    LoadLobby();
    for (const auto& [url, opened] : links) {
        http->scripted.push_back(
            {"", QByteArray(R"({"status":"ok","force_update":true,"store_url":")") + url + "\"}"});
        Check().CheckUpdateNow();
        Step(2);
        Tap("UpdateStoreButton");
        EXPECT_EQ(store->openedLinks.last(), opened) << url;
    }
    // Without a package name from the platform, a fixed one takes its place in the link.
    store->packageIdentifier.clear();
    Tap("UpdateStoreButton");
    EXPECT_EQ(store->openedLinks.last(), "market://details?id=com.kestrunarena");
}

class ReviewPrompt : public GameTest {
protected:
    void Played(int quick, int friends) {
        app.settings.SetInt(PlayerStatsTracker::PvpMatchesKey, quick);
        app.settings.SetInt(PlayerStatsTracker::FriendMatchesKey, friends);
    }

    void EnterLobby() {
        LoadScene("GameObject {}", "Sanh");
        // On the first entry the manager is created after the lobby has loaded, so it has to
        // notice a scene that is already there.
        InAppReviewPromptManager::EnsureInstance();
        Step();
    }

    // Read from the file, so the mark counts only if it would outlast a crash.
    int Attempted() {
        return SettingsStore(folder.filePath("settings.json"))
            .GetInt(InAppReviewPromptManager::AttemptedKey, 0);
    }
};

TEST_F(ReviewPrompt, AsksTheStoreOnceAfterEnoughMatchesAndLogsItsErrors) {
    // Both kinds of match are added up: 3 and 2 reach the needed 5. In the next test 4 and 0 do
    // not, but 4 and 1 do.
    Played(3, 2);
    store->requestError = "PlayStoreNotFound";
    EnterLobby();
    // Nothing is asked after 1.9 seconds, but the request is there at 2.1, so the wait is about
    // two seconds.
    RunFor(1.9);
    EXPECT_EQ(store->reviewRequests, 0);
    RunFor(0.2);
    EXPECT_EQ(store->reviewRequests, 1);
    EXPECT_EQ(Attempted(), 1) << "marked before the store answers";
    Step();
    EXPECT_EQ(TakeWarnings("[InAppReview] Request review flow failed: PlayStoreNotFound"), 1);
    // A failed request ends the attempt, and no review window is launched for it.
    EXPECT_EQ(store->reviewLaunches, 0);

    EnterLobby();
    RunFor(3);
    EXPECT_EQ(store->reviewRequests, 1) << "never again";
}

TEST_F(ReviewPrompt, WaitsForTheLobbyAndTheMatches) {
    Played(4, 0);
    EnterLobby();
    RunFor(3);
    EXPECT_EQ(store->reviewRequests, 0);

    Played(4, 1);
    app.settings.SetInt(InAppReviewPromptManager::AttemptedKey, 2);
    EnterLobby();
    RunFor(1);
    // Leaves after one second of the wait. The later entry still asks, so a wait that was broken
    // off is not marked as an attempt.
    LoadScene("GameObject {}", "Game");
    RunFor(2);
    EXPECT_EQ(store->reviewRequests, 0) << "the lobby was left during the wait";

    store->launchError = "ReviewFlowClosed";
    EnterLobby();
    RunFor(2.1);
    // The request has to be answered before the launch can start and fail.
    Step(2);
    EXPECT_EQ(store->reviewLaunches, 1) << "an attempt stored as 2 is no attempt";
    EXPECT_EQ(TakeWarnings("[InAppReview] Launch review flow failed: ReviewFlowClosed"), 1);
}

TEST_F(ReviewPrompt, NeedsAtLeastOneMatch) {
    EnterLobby();
    // A requirement of 0 works like 1: without a match nothing is asked, and a single friend match
    // is enough.
    InAppReviewPromptManager::Instance()->requiredMatches = 0;
    EnterLobby();
    RunFor(2.5);
    EXPECT_EQ(store->reviewRequests, 0);
    Played(0, 1);
    EnterLobby();
    RunFor(2.5);
    EXPECT_EQ(store->reviewRequests, 1);
}

TEST(StoreReviewButton, IsHiddenOnIosAndWhereThereIsNoStore) {
    using enum AppStore::Platform;
    for (const auto platform : {Android, Ios, Desktop}) {
        TestGame game;
        game.store->platform = platform;
        game.LoadScene("Button { name: 'Rate'; PlayStoreReviewButton {} }");
        // Tapped even where the button is hidden, to show that no link is opened there.
        game.Tap("Rate");
        const bool shown = platform == Android;
        EXPECT_EQ(game.Named("Rate").IsActive(), shown);
        EXPECT_EQ(game.store->openedLinks,
                  shown ? QStringList({"market://details?id=com.kestrun.test"}) : QStringList());
    }
}

}  // namespace
}  // namespace kestrun
