/*
 * Loads a popup that lists players by rank and compares what its rows show with strings such as "1
 * Old Cerberus 3900 Legend". A scene is built from text, a few frames run so that the score
 * submission and the list request can be answered, and the rows are then read back. Some tests go
 * through the fake server behind `http`, while others hand a built reply straight to
 * `HandleLeaderboardLoaded`. Request counts and log lines run on through repeated `Enter` calls in
 * one test, so the order of the checks matters.
 */
#include <QtTest/qtestmouse.h>

#include "community/profile/player_profile_popup_ui.h"
#include "community/rankings/ranking_popup_ui.h"
#include "core/player/match_player_data.h"
#include "core/text/chat_bad_words_filter.h"
#include "core/ui/banner_ad_popup_blocker.h"
#include "game_test.h"

namespace kestrun {
namespace {

// Stored as the player's uid before any scene loads. The hex letters are lower case, which lets a
// test use `toUpper()` to get an id that differs in case alone.
const QString Ann = "0123456789abcdef0123456789abcdef";

/// What a row shows, "-" when it is hidden.
QString Shown(const RankingItemUI* row) {
    // Asks for the row's own active flag, not that of its parents, because rows are filled and
    // read while the popup around them is still hidden.
    if (!row || !row->Object().IsActive()) return "-";
    // Player names come wrapped in the Unicode isolate marks U+2068 and U+2069, which would make a
    // plain expected string fail to match.
    const auto text = [](const Label* label) {
        return label->Text().remove(QChar(0x2068)).remove(QChar(0x2069));
    };
    // Trimming drops the space that an empty rank name leaves at the end, so a row with no rank
    // name reads "7 Player -5".
    return QStringList{text(row->rankNumberText), text(row->playerNameText), text(row->scoreText),
                       text(row->rankNameText)}
        .join(' ')
        .trimmed();
}

// Leaves hidden rows out instead of giving "-" for them, so the size of the result is the number
// of rows in use, not of rows made.
QStringList Shown(const std::vector<QPointer<RankingItemUI>>& rows) {
    QStringList shown;
    for (const auto& row : rows) {
        if (row && row->Object().IsActive()) shown << Shown(row);
    }
    return shown;
}

// Builds a reply with ranks 1 to `rows` and uids "p1", "p2" and so on, all with the default score.
// `me` stays unset unless a uid is given; its rank 40 lies outside the replies used here, so the
// own row can't be mistaken for one from the top.
LeaderboardResponse Reply(int rows, const QString& meUid = {}) {
    LeaderboardResponse reply{.status = "ok"};
    for (int i = 1; i <= rows; ++i) {
        reply.top.push_back(
            {.rank = i, .player_uid = QString("p%1").arg(i), .player_name = QString("P%1").arg(i)});
    }
    if (!meUid.isEmpty()) reply.me = RankingEntryData{.rank = 40, .player_uid = meUid, .player_name = "Me"};
    return reply;
}

class LeaderboardPopupTest : public GameTest {
protected:
    LeaderboardPopupTest() {
        app.settings.SetString("PlayerUid", Ann);
        MatchPlayerData::SavePlayerName("Ann");
    }

    /// The popup in a scene of its own, loaded with the real server's leaderboard.
    void Enter(int limit = 100, bool submitFirst = true, const QString& more = {}) {
        // The arguments fill the literal before `more` is put in front of it, so a percent sign in
        // `more` would be left alone. `more` comes first in the scene, which lets a test declare
        // objects ahead of the leaderboard.
        LoadScene(more + QString(R"(
            GameObject {
                name: "Rankings"
                RankingPopupUI {
                    leaderboardLimit: %1; submitScoreBeforeLoad: %2
                    avatarDatabase: Catalog.avatars; rankConfig: Catalog.ranks
                    popup: board; top1Item: board.top1; top2Item: board.top2; top3Item: board.top3
                    gridRoot: board.listRoot; gridItemPrefab: Component { RankingRow {} }
                    myRankingItem: board.myRow; openPopupButton: open
                    closePopupButton: board.closeButton; secondClosePopupButton: board.secondCloseButton
                }
            }
            Button { id: open; name: "Open" }
            LeaderboardPopup { id: board }
        )")
                             .arg(limit)
                             .arg(submitFirst ? "true" : "false"));
        popup = &Named<RankingPopupUI>("Rankings");
        // The submission and the list request follow one another, so a single frame would be too
        // few to see the reply.
        Step(4);
    }
    QStringList Podium() const {
        return {Shown(popup->top1Item), Shown(popup->top2Item), Shown(popup->top3Item)};
    }
    // Three podium places, the visible list rows and the own row. With nothing to show this is
    // exactly four "-", since hidden list rows add nothing.
    QStringList Everything() const {
        return Podium() + Shown(popup->GridItems()) + QStringList{Shown(popup->myRankingItem)};
    }

    RankingPopupUI* popup = nullptr;
};

TEST_F(LeaderboardPopupTest, PlacesOneToThreeStandOnThePodiumAndTheRestInTheList) {
    Enter(2);
    EXPECT_EQ(Podium(), (QStringList{"1 Old Cerberus 3900 Legend", "2 Sonic Boomer 3500 Legend", "-"}));
    EXPECT_TRUE(popup->GridItems().empty());
    EXPECT_EQ(Shown(popup->myRankingItem), "31 Ann 0 Puppy") << "the server's own row for the player";
    EXPECT_EQ(TakeLines("[Leaderboard] Ranking popup loaded. Top count: 2"), 1);

    // Of ten entries three go to the podium, which leaves seven for the list, starting at rank 4.
    Enter(10);
    EXPECT_EQ(Podium()[2], "3 Queen Decibel 3150 Alpha");
    const QStringList list = Shown(popup->GridItems());
    ASSERT_EQ(list.size(), 7);
    EXPECT_EQ(list.front(), "4 Thunderpaw 2820 Alpha");
    EXPECT_FALSE(Named("LeaderboardPopup").IsActive()) << "filled while it is hidden";

    // A long list is made over a few frames, in order.
    Enter(100);
    Step(3);
    const QStringList all = Shown(popup->GridItems());
    ASSERT_EQ(all.size(), 29);
    // The list starts at rank 4, so index 6 holds rank 10. Checking across this point shows that
    // rows made in later frames keep the order of the reply.
    EXPECT_EQ(all.mid(6, 2), (QStringList{"10 Moon Howler 1380 Top Dog", "11 Captain Woof 1200 Top Dog"}));
    EXPECT_EQ(all.back(), "31 Ann 0 Puppy");
}

// Ten entries need seven list rows; a reply of five then fills two of those and hides the other
// five. An empty reply hides the podium and the own row as well.
TEST_F(LeaderboardPopupTest, AShorterReplyReusesTheListsRowsAndHidesTheRest) {
    Enter(2);
    popup->HandleLeaderboardLoaded(Reply(10));
    const auto rows = popup->GridItems();
    ASSERT_EQ(rows.size(), 7);
    popup->HandleLeaderboardLoaded(Reply(5));
    // Compares pointers, so it fails if rows were destroyed and made anew, even with the same text
    // in them.
    EXPECT_EQ(popup->GridItems(), rows);
    EXPECT_EQ(Shown(rows), (QStringList{"4 P4 0 Puppy", "5 P5 0 Puppy"}));
    popup->HandleLeaderboardLoaded(Reply(0));
    EXPECT_EQ(Everything(), QStringList(4, "-"));
    TakeLines("Ranking popup loaded");
}

TEST_F(LeaderboardPopupTest, TheOwnRowIsTheServersOrFoundAmongTheTopOrHidden) {
    Enter(2);
    // The reply's own entry wins whatever its uid is. Without one, the stored uid is looked for in
    // the top list, where the match is case-sensitive: the upper-case form of the same id finds
    // nothing and the row is hidden.
    const std::pair<LeaderboardResponse, const char*> cases[] = {
        {Reply(3, "someone"), "40 Me 0 Puppy"},
        {Reply(3), "-"},
        {[] {
             auto reply = Reply(3);
             reply.top[1].player_uid = Ann;
             return reply;
         }(),
         "2 P2 0 Puppy"},
        {[] {
             auto reply = Reply(3);
             reply.top[1].player_uid = Ann.toUpper();
             return reply;
         }(),
         "-"},
    };
    for (const auto& [reply, own] : cases) {
        popup->HandleLeaderboardLoaded(reply);
        EXPECT_EQ(Shown(popup->myRankingItem), own);
    }
    TakeLines("Ranking popup loaded");
}

TEST_F(LeaderboardPopupTest, ARowShowsAnyEntryWithinItsBoxes) {
    QString error;
    // Gives the filter a single word to find, so that "Pirate" has to come out as "Pi***e" with
    // the letters around the match kept.
    ASSERT_TRUE(ChatBadWordsFilter::ApplyJson(R"({"status":"ok","words":["rat"]})", false, error));
    Enter(2);
    RankingItemUI& row = *popup->top1Item;
    struct Case {
        RankingEntryData entry;
        QString scoreText;
        QString shown;
        const char* avatar;
    };
    // A rank below 1 shows as "---", and so does rank 4 when `band` is 1. A blank name becomes
    // "Player", a blank score text gives way to the number, and an empty or unknown avatar id
    // falls back to the first picture. A score of -5 is shown as it is but has no rank name. The
    // INT_MAX entry checks that neither number is cut or wrapped.
    const Case cases[] = {
        {{.rank = 0, .player_name = "Rex", .score = 60}, "", "--- Rex 60 Yapper", "avatars/avatar_01"},
        {{.rank = -4, .player_name = "Rex", .avatar_id = "avatar_05"},
         "",
         "--- Rex 0 Puppy",
         "avatars/avatar_05"},
        {{.rank = 4, .player_name = "Rex", .score = 700, .band = 1},
         "",
         "--- Rex 700 Howler",
         "avatars/avatar_01"},
        {{.rank = 7, .player_name = " ", .score = -5}, "", "7 Player -5", "avatars/avatar_01"},
        {{.rank = 9, .player_name = "Pirate", .avatar_id = "nobody"},
         " ",
         "9 Pi***e 0 Puppy",
         "avatars/avatar_01"},
        {{.rank = INT_MAX, .player_name = QString(300, 'W'), .score = INT_MAX},
         "",
         "2147483647 " + QString(300, 'W') + " 2147483647 Legend",
         "avatars/avatar_01"},
        {{.rank = 1, .player_name = "Rex"}, "$4.50", "1 Rex $4.50 Puppy", "avatars/avatar_01"},
    };
    for (const Case& test : cases) {
        row.Show(test.entry, popup->avatarDatabase, popup->rankConfig, test.scoreText);
        EXPECT_EQ(Shown(&row), test.shown);
        EXPECT_EQ(row.avatarImage->GetSprite(), test.avatar);
        // The logo and the rank name come and go together; the entry with score -5 is the one here
        // that has neither.
        EXPECT_EQ(row.rankLogoImage->IsActive(), !row.rankNameText->Text().isEmpty())
            << test.shown.toStdString();
    }
    // Hiding through an empty entry also clears the stored data, so that a later tap has no player
    // left to open.
    row.Show(std::nullopt, nullptr, nullptr);
    EXPECT_EQ(Shown(&row), "-");
    EXPECT_FALSE(row.CurrentData());

    // Both catalogues may be null: the picture is hidden and the rank name stays empty, while
    // rank, name and score still show.
    row.Show(RankingEntryData{.rank = 2, .player_name = ""}, nullptr, nullptr);
    EXPECT_EQ(Shown(&row), "2 Player 0");
    EXPECT_FALSE(row.avatarImage->IsActive()) << "no database, no picture";
    // The first switch of language happens while the popup is hidden and the second while it is
    // open. The row must redo its text from the entry it holds, as opening the popup doesn't fill
    // it from the kept reply here.
    app.localization.Add({"xx", "Xx", {{"Table", {{"player.default", "Spieler"}}}}});
    app.localization.Add({"yy", "Yy", {{"Table", {{"player.default", "Joueur"}}}}});
    app.localization.Select("xx");
    popup->OpenPopup();
    EXPECT_EQ(Shown(&row), "2 Spieler 0") << "the default name follows the language, also out of sight";
    app.localization.Select("yy");
    EXPECT_EQ(Shown(&row), "2 Joueur 0");
    TakeLines("Ranking popup loaded");
}

TEST_F(LeaderboardPopupTest, OnlyAPlayersRowOpensTheirProfileBannedOrNot) {
    // Set before the scene loads, so that the first reply already carries the ban. It shows as
    // "---" in place of the rank and is also noted in the player data.
    http->server.settings.banned_players = {Ann.toStdString()};
    // Declared first, as in the lobby, and shown over the leaderboard all the same.
    Enter(2, true, "PlayerCard { id: card } LobbyProfile { card: card } ");
    const auto opened = [] { return PlayerProfilePopupUI::GetInstance()->ActivePlayerUid(); };
    Tap("Open");
    ASSERT_TRUE(Named("LeaderboardPopup").IsActiveInHierarchy());
    Tap("Podium1");
    EXPECT_EQ(opened(), "") << "a bot";
    Tap("MyRanking");
    EXPECT_EQ(opened(), Ann);
    EXPECT_TRUE(PlayerProfilePopupUI::GetInstance()->popup->IsActiveInHierarchy());
    EXPECT_EQ(Shown(popup->myRankingItem), "--- Ann 0 Puppy");
    EXPECT_TRUE(MatchPlayerData::IsPlayerBanned());
    // Closed by hand so that the next tap reaches the leaderboard and the check after it starts
    // from a hidden profile.
    PlayerProfilePopupUI::GetInstance()->popup->SetActive(false);

    // With its row hidden the tap lands on the card behind it, which must neither open a profile
    // nor count as a tap outside the popup.
    popup->top1Item->Hide();
    Tap("Podium1");
    EXPECT_FALSE(PlayerProfilePopupUI::GetInstance()->popup->IsActiveInHierarchy());
    EXPECT_TRUE(Named("LeaderboardPopup").IsActiveInHierarchy()) << "a tap on the card keeps it open";
    Step(3);
    TakeLines("Ranking popup loaded");
}

TEST_F(LeaderboardPopupTest, LoadsOnceAfterTheStatisticsAndAgainOnlyAfterAFailure) {
    // A failed submit still loads the list.
    http->scripted = {{"HTTP 500", ""}};
    Enter(5);
    QStringList asked;
    for (const HttpRequest& request : http->sent) asked << QUrl(request.url).fileName();
    EXPECT_EQ(asked, (QStringList{"submit_player_stats.php", "leaderboard.php"}));
    EXPECT_EQ(TakeWarnings("[Leaderboard] Submit stats failed: HTTP 500"), 1);
    // Hidden first, so that its return proves that the second load filled the rows again, although
    // no request was sent.
    popup->top1Item->Hide();
    popup->LoadRanking();
    Step(2);
    EXPECT_EQ(http->sent.size(), 2);
    EXPECT_EQ(Podium()[0], "1 Old Cerberus 3900 Legend") << "the kept reply, shown again";

    http->isDown = true;
    Enter(5);
    EXPECT_FALSE(popup->IsLoading());
    EXPECT_FALSE(popup->HasLoadedThisScene());
    EXPECT_EQ(Everything(), QStringList(4, "-"));
    EXPECT_EQ(TakeWarnings("[Leaderboard] Ranking popup failed: Connection refused"), 1);
    EXPECT_EQ(TakeWarnings("[Leaderboard] "), 4) << "the client's own";
    http->isDown = false;
    popup->LoadRanking();
    EXPECT_TRUE(popup->IsLoading());
    // A second call while the first is still running must not ask again, which the count below
    // would show.
    popup->LoadRanking();
    Step(4);
    // One request from the first scene, two from the failed one, where the client retries by
    // itself, and one from the pair of calls above.
    EXPECT_EQ(http->Count("leaderboard.php"), 4) << "one more";
    EXPECT_EQ(Shown(popup->GridItems()), (QStringList{"4 Thunderpaw 2820 Alpha", "5 Iron Jaw 2520 Alpha"}));
    TakeLines("Ranking popup loaded");
}

TEST_F(LeaderboardPopupTest, AFailedOrEmptyLoadSaysSoAndLoadsAgainWhenOpened) {
    // Gives "-" for a missing label as well as for a hidden one, so a cleared status reads the
    // same either way.
    const auto status = [this] {
        const Label* label = popup->statusText;
        return label && label->IsActive() ? label->Text() : QString("-");
    };
    http->isDown = true;
    Enter(5);
    EXPECT_EQ(status(), App().localization.FindOrFallback({"leaderboard.failed"}));
    TakeWarnings("[Leaderboard] ");
    http->isDown = false;
    // Many frames go by with the popup closed, to show that a failure sets off no further loads
    // until somebody opens it.
    Step(100);
    EXPECT_EQ(http->Count("leaderboard.php"), 2) << "the client's own retry only";
    Tap("Open");
    EXPECT_EQ(status(), App().localization.FindOrFallback({"leaderboard.loading"}));
    Step(4);
    EXPECT_EQ(status(), "-");
    EXPECT_EQ(Podium()[0], "1 Old Cerberus 3900 Legend");
    popup->ClosePopup();
    Tap("Open");
    Step(4);
    EXPECT_EQ(http->Count("leaderboard.php"), 3) << "loaded once is enough";

    // The first reply goes to the submission and the second to the list request. A good reply with
    // an empty top list still leads to a new request at the next opening, which the fake server
    // then answers in full.
    http->scripted = {{"", "{}"}, {"", R"({"status":"ok","top":[]})"}};
    Enter(5);
    EXPECT_EQ(status(), App().localization.FindOrFallback({"leaderboard.empty"}));
    Tap("Open");
    Step(4);
    EXPECT_EQ(status(), "-") << "asked again";
    EXPECT_EQ(Podium()[0], "1 Old Cerberus 3900 Legend");
    TakeLines("Ranking popup loaded");
}

}  // namespace
}  // namespace kestrun
