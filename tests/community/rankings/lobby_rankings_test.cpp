/*
 * Works the ranking popups inside the full lobby, using real clicks and keys on the stage. One
 * test opens and closes both popups in every listed way while no server answers. The other changes
 * the player's name and avatar and expects the leaderboard to show them at its next opening, then
 * checks how old a list may grow before it is loaded again.
 */
#include <QtTest/qtestkeyboard.h>
#include <QtTest/qtestmouse.h>

#include "community/profile/avatar_selection_ui.h"
#include "community/profile/player_name_change_ui.h"
#include "matchmaking/lobby_test.h"

namespace kestrun {
namespace {

class LobbyRankings : public LobbyTest {};

TEST_F(LobbyRankings, BothPopupsOpenAndCloseEveryWayWithTheServerDown) {
    http->isDown = true;
    EnterLobby();
    // A point in the corner of the stage, outside the popup's card, where a click counts as one
    // beside the popup.
    const auto outside = [this] { QTest::mouseClick(&app.stage, Qt::LeftButton, {}, QPoint(2, 2)); };
    const auto escape = [this] { QTest::keyClick(&app.stage, Qt::Key_Escape); };
    struct Case {
        const char* open;
        const char* popup;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"OpenLeaderboard", "LeaderboardPopup", [this] { Tap("LeaderboardPopupClose"); }},
        {"OpenLeaderboard", "LeaderboardPopup", [this] { Tap("LeaderboardDone"); }},
        {"OpenLeaderboard", "LeaderboardPopup", escape},
        {"OpenLeaderboard", "LeaderboardPopup", outside},
        {"OpenSupporters", "SupportersPopup", [this] { Tap("SupportersPopupClose"); }},
        {"OpenSupporters", "SupportersPopup", escape},
        {"OpenSupporters", "SupportersPopup", outside},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.popup);
        Tap(test.open);
        Step(2);
        ASSERT_TRUE(Shown(test.popup));
        // Looks at the rows of the whole scene, not just of the popup under test, so the sample
        // content of a row can't show through in either of them after a failed load.
        for (const RankingItemUI* row : app.scenes.FindAll<RankingItemUI>()) {
            EXPECT_FALSE(row->Object().IsActiveInHierarchy()) << "only placeholders";
        }
        test.close();
        Step();
        EXPECT_FALSE(Shown(test.popup));
    }
    // Three of the cases open the supporters, and a failed load isn't kept, so each of them asks
    // and fails once.
    EXPECT_EQ(TakeWarnings("[Supporters] Load failed: Connection refused"), 3) << "asked at each opening";
    TakeWarnings("[");
}

TEST_F(LobbyRankings, ANewNameAndAvatarShowAtTheLeaderboardsNextOpening) {
    EnterLobby();
    auto& rankings = *app.scenes.Find<RankingPopupUI>();
    // Waits for the first load to finish, so that `before` holds what the server said and not an
    // empty row.
    ASSERT_TRUE(RunUntil([&] { return rankings.HasLoadedThisScene(); }, 5));
    // Reads the entry behind the own row instead of its labels, since the avatar id isn't shown as
    // text.
    const auto mine = [&] {
        const auto& row = rankings.myRankingItem->CurrentData();
        return row ? row->player_name + " " + row->avatar_id : QString();
    };
    const QString before = mine();

    auto& names = *app.scenes.Find<PlayerNameChangeUI>();
    names.OpenNameChangePopup();
    names.nameInput->SetText("Renamed Rex");
    names.ConfirmNameChange();
    Step(3);
    auto& avatars = *app.scenes.Find<AvatarSelectionUI>();
    avatars.OpenPopup();
    avatars.SelectAvatar("avatar_05");
    avatars.ConfirmAvatar();
    Step(3);
    Tap("OpenLeaderboard");
    Step(5);
    // Guards the check below it: had the player been called this from the start, the test would
    // pass without any reload.
    EXPECT_NE(before, "Renamed Rex avatar_05");
    EXPECT_EQ(mine(), "Renamed Rex avatar_05");
    EXPECT_EQ(rankings.myRankingItem->playerNameText->Text().remove(QChar(0x2068)).remove(QChar(0x2069)),
              "Renamed Rex");

    // Another window learns of others' changes when its list has grown old.
    Tap("LeaderboardDone");
    // Counted after the first reopening, which may itself have loaded the list because of the
    // changes.
    const int loads = http->Count("leaderboard.php");
    // Half the allowed age passes twice. After the first half the list is still young enough to be
    // kept; after the second, with the frames in between, it is past the limit and the opening
    // loads it once more.
    RunFor(rankings.reloadAfterSeconds / 2);
    Tap("OpenLeaderboard");
    Step(5);
    EXPECT_EQ(http->Count("leaderboard.php"), loads);
    Tap("LeaderboardDone");
    RunFor(rankings.reloadAfterSeconds / 2);
    Tap("OpenLeaderboard");
    Step(5);
    EXPECT_EQ(http->Count("leaderboard.php"), loads + 1);
    TakeLines("[Leaderboard] ");
}

}  // namespace
}  // namespace kestrun
