#include <QtTest/qtestkeyboard.h>
#include <QtTest/qtestmouse.h>

#include "matchmaking/lobby_test.h"

namespace kestrun {
namespace {

class LobbyRankings : public LobbyTest {};

TEST_F(LobbyRankings, BothPopupsOpenAndCloseEveryWayWithTheServerDown) {
    http->isDown = true;
    EnterLobby();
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
        for (const RankingItemUI* row : app.scenes.FindAll<RankingItemUI>()) {
            EXPECT_FALSE(row->Object().IsActiveInHierarchy()) << "only placeholders";
        }
        test.close();
        Step();
        EXPECT_FALSE(Shown(test.popup));
    }
    EXPECT_EQ(TakeWarnings("[Supporters] Load failed: Connection refused"), 3) << "asked at each opening";
    TakeWarnings("[");
}

}  // namespace
}  // namespace kestrun
