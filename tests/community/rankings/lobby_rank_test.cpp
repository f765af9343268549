/*
 * Checks how a score becomes a current rank, a next rank and a progress between them, and how the
 * lobby widget shows these. The widget puts up the locally stored score at once and asks the
 * server for its own; the answer replaces what is shown and stored, with a toast if it differs.
 * The first test needs no scene, while the others read the widget's texts, sprites and slider as
 * one string.
 */
#include "community/rankings/lobby_rank_ui.h"
#include "community/rankings/rank_progress.h"
#include "core/player/match_player_data.h"
#include "core/scores/leaderboard_api_client.h"
#include "game_test.h"

namespace kestrun {
namespace {

// The current rank is the last one in list order whose requirement the score meets, or the first
// if none is met. The next rank is the entry after it, or the same one at the end of the list,
// where progress is 1.
TEST(RankProgressOf, FollowsTheListsOrderAndShowsAnEmptyEntryAsNoRank) {
    using Ranks = std::vector<std::optional<RankMilestone>>;
    // Named after its requirement, so the expected strings below tell which entry was picked.
    const auto rank = [](int required) {
        return std::optional(RankMilestone{QString::number(required), {}, required, {}});
    };
    struct Case {
        Ranks ranks;
        int score;
        const char* current;
        const char* next;
        float progress;
    };
    // For the unsorted list 200, 100, 300 and score 150, the last requirement met is 100, so the
    // next is 300 and progress is (150 - 100) / (300 - 100) = 0.25. The INT_MIN and INT_MAX rows
    // would show an overflow in that subtraction. An empty neighbour gives 0, as there is nothing
    // to measure against, but a lone empty entry is the end of the list and gives 1.
    const Case cases[] = {
        {{rank(0), rank(100), rank(250)}, 180, "100", "250", 80.0f / 150},
        {{rank(0), rank(100), rank(250)}, 300, "250", "250", 1},
        {{rank(50), rank(100)}, 20, "50", "100", 0},
        {{rank(100), rank(0)}, 150, "0", "0", 1},
        {{rank(0), rank(100)}, INT_MIN, "0", "100", 0},
        {{rank(0), rank(INT_MAX)}, INT_MAX - 1, "0", "2147483647", 1},
        {{rank(100), rank(100)}, 100, "100", "100", 1},
        {{rank(200), rank(100), rank(300)}, 150, "100", "300", 0.25f},
        {{std::nullopt, rank(100)}, 50, "", "100", 0},
        {{rank(0), std::nullopt, rank(300)}, 50, "0", "", 0},
        {{std::nullopt}, 50, "", "", 1},
        {{}, 50, "", "", 0},
    };
    for (const Case& test : cases) {
        const RankProgress shown = RankProgress::Of(test.ranks, test.score);
        SCOPED_TRACE(test.score);
        EXPECT_EQ(shown.current ? shown.current->RankName() : "", test.current);
        EXPECT_EQ(shown.next ? shown.next->RankName() : "", test.next);
        EXPECT_NEAR(shown.progress, test.progress, 1e-6);
    }
}

class LobbyRankTest : public GameTest {
protected:
    LobbyRankTest() { app.settings.SetString("PlayerUid", "0123456789abcdef0123456789abcdef"); }

    void Enter() {
        LoadScene("LobbyRank {} Toasts {}");
        widget = &Named<LobbyRankUI>("LobbyRank");
    }
    // Score, rank name, current sprite, next sprite and slider value, in that order. Empty parts
    // keep their spaces, so a widget without ranks reads "77", four spaces and "0".
    QString Shown() const {
        return QString("%1 %2 %3 %4 %5")
            .arg(widget->scoreTextPrimary->Text(), widget->rankNameText->Text(),
                 widget->currentRankImage->GetSprite(), widget->nextRankImage->GetSprite())
            .arg(widget->rankProgressSlider->GetValue());
    }

    LobbyRankUI* widget = nullptr;
};

TEST_F(LobbyRankTest, ShowsTheStoredScoreAtOnceAndTheServersOnceItAnswers) {
    // Three wins on the server, which this phone has lost track of.
    const std::string uid = MatchPlayerData::PlayerUid().toStdString();
    // Three changes of 20 give the server a score of 60, which the later answer brings back.
    for (int i = 0; i < 3; ++i) {
        http->server.botBattles.Pay(uid);
        http->server.botBattles.Hand(uid, "bot_001");
        LeaderboardApiClient::SubmitCurrentPlayerScoreDelta(20);
    }
    Step(2);
    // Written after the submissions have been answered, so the local 200 disagrees with the
    // server's 60. The toast then reports 60 - 200 = -140.
    MatchPlayerData::SavePlayerScore(200);
    Enter();
    EXPECT_EQ(Shown(), "200 Barker ranks/barker ranks/watchdog 0.25");
    EXPECT_TRUE(widget->IsSyncingScore());
    Step(2);
    EXPECT_EQ(Shown(), "60 Yapper ranks/yapper ranks/barker 0.1");
    EXPECT_FALSE(widget->IsSyncingScore());
    EXPECT_EQ(ShownToasts(), QStringList{"Your score changed by -140 while you were away"});
    EXPECT_EQ(TakeLines("[Leaderboard] The score moved by -140 where no result showed it, to 60"), 1);

    // One sync at a time, and a failed one changes nothing but lets the next one go.
    http->isDown = true;
    MatchPlayerData::SavePlayerScore(4000);
    widget->Object().SetActive(false);
    widget->Object().SetActive(true);
    widget->SyncScoreFromServer();
    // One request from entering and one from switching the widget off and on; the direct call
    // finds that sync still running and adds none.
    EXPECT_EQ(http->Count("submit_player_stats.php"), 2);
    Step(2);
    EXPECT_EQ(Shown(), "4000 Legend ranks/legend ranks/legend 1");
    EXPECT_FALSE(widget->IsSyncingScore());
    EXPECT_EQ(TakeWarnings("[Leaderboard] Submit stats failed: Connection refused"), 1);
    http->isDown = false;
    // A negative score is shown as 0, with the lowest rank and no progress.
    widget->SetScore(-9);
    EXPECT_EQ(Shown(), "0 Puppy ranks/puppy ranks/yapper 0");
    widget->SyncScoreFromServer();
    Step(2);
    EXPECT_EQ(Shown(), "60 Yapper ranks/yapper ranks/barker 0.1");
}

TEST_F(LobbyRankTest, WithoutRanksShowsTheScoreAlone) {
    Enter();
    widget->rankConfig = nullptr;
    // Moved off zero first, so that the 0 read below proves that the refresh resets the slider.
    widget->rankProgressSlider->SetValue(0.5f);
    MatchPlayerData::SavePlayerScore(77);
    widget->Refresh();
    EXPECT_EQ(Shown(), "77    0");
    EXPECT_FALSE(widget->currentRankImage->IsActive());
    EXPECT_FALSE(widget->nextRankImage->IsActive());
    // Lets the sync that started on entering run its course before the test ends.
    Step(2);
}

}  // namespace
}  // namespace kestrun
