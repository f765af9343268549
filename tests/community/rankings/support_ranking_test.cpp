/*
 * Checks the panel that lists supporters by amount: how the amount is written, how many entries it
 * asks for, and when it asks at all. Nothing is requested until the panel opens. An accepted reply
 * is kept for later openings, while a failed, rejected or interrupted one is asked for again.
 * `Support` sets up what the fake server knows, and `Open` runs the frames that an answer needs
 * before it reads the rows.
 */
#include "community/profile/player_profile_popup_ui.h"
#include "community/rankings/support_ranking_panel.h"
#include "game_test.h"
#include "server/store/players.h"

namespace kestrun {
namespace {

// The number in hex, padded with zeros to 32 digits, which gives it the shape of a player uid: 8
// becomes 31 zeros and an 8.
std::string SupporterUid(int i) {
    return QString("%1").arg(i, 32, 16, QChar('0')).toStdString();
}

class SupportRankingTest : public GameTest {
protected:
    void Enter() {
        LoadScene("SupportersPopup { id: supporters } PlayerCard { id: card } LobbyProfile { card: card }");
        panel = &Named<SupportRankingPanel>("SupportersPopup");
    }
    /// Opens the panel and gives what its rows show, "-" for each hidden one.
    QStringList Open() {
        panel->Open();
        Step(2);
        QStringList shown;
        // Hidden rows are kept in the result, so its size is the number of rows ever made for this
        // panel, not of those in use.
        for (const auto& row : panel->SupportRankingItems()) {
            if (!row->Object().IsActive()) {
                shown << "-";
                continue;
            }
            shown << QStringList{row->rankNumberText->Text(), row->playerNameText->Text(),
                                 row->scoreText->Text(), row->rankNameText->Text()}
                         .join(' ')
                         .remove(QChar(0x2068))
                         .remove(QChar(0x2069));
        }
        return shown;
    }
    void Close() {
        panel->Object().SetActive(false);
        Step();
    }
    // Supporter i gives 10 * i, so the last one added comes first in the ranking. Number 2 alone
    // has a text of its own, to be shown in place of the dollar amount.
    void Support(int count) {
        http->server.settings.supporters.clear();
        for (int i = 1; i <= count; ++i)
            http->server.settings.supporters.push_back({SupporterUid(i), 10.0 * i, i == 2 ? "€20" : ""});
    }
    int Requests() const { return http->Count("support_leaderboard.php"); }

    SupportRankingPanel* panel = nullptr;
};

TEST_F(SupportRankingTest, TheAmountIsTheServersTextOrDollarsWithTwoDecimals) {
    // A text from the server wins even over a negative amount, unless it is blank. Otherwise the
    // number is raised to at least 0 and rounded to cents, so 0.005 becomes $0.01; the large
    // amount must not turn into exponent form.
    const std::pair<SupportRankingEntry, const char*> cases[] = {
        {{.support_usd = 4.5}, "$4.50"},
        {{.support_usd = -2}, "$0.00"},
        {{.support_usd = 0.005}, "$0.01"},
        {{.support_usd = 99999999999.99}, "$99999999999.99"},
        {{.support_usd = 4.5, .support_usd_text = " "}, "$4.50"},
        {{.support_usd = -2, .support_usd_text = "a lot"}, "a lot"},
    };
    for (const auto& [entry, text] : cases) EXPECT_EQ(SupportRankingPanel::GetSupportUsdText(&entry), text);
    EXPECT_EQ(SupportRankingPanel::GetSupportUsdText(nullptr), "$0.00");
}

TEST_F(SupportRankingTest, AsksForALimitWithinItsBounds) {
    Enter();
    Open();
    // Limits are brought into the range 1 to 500 when the request is built: 0 and -3 are sent as
    // 1, and 1000 as 500.
    for (const auto& [limit, sent] : {std::pair{0, "=1"}, {1000, "=500"}, {-3, "=1"}, {7, "=7"}}) {
        panel->supportRankingLimit = limit;
        // Passing true asks again even though the panel has already loaded; otherwise the kept
        // reply would do and no new address could be checked.
        panel->LoadSupportRanking(true);
        ASSERT_FALSE(http->sent.empty());
        EXPECT_TRUE(http->sent.back().url.endsWith("/support_leaderboard.php?limit" + QString(sent)));
        Step(2);
    }
}

TEST_F(SupportRankingTest, ShowsEachSupporterWithTheAmountAndKeepsItsRows) {
    Support(8);
    http->server.settings.banned_players = {SupporterUid(3)};
    // Makes supporter 8 a known player with a name and a score of 20. The others have supported
    // without being players, so they show the default name.
    http->server.players.Add({SupporterUid(8), "Rosie", "avatar_04"}, 0);
    http->server.players.ChangeScore(SupporterUid(8), 20);
    Enter();
    EXPECT_EQ(Requests(), 0) << "nothing before it opens";
    const QStringList eight = Open();
    EXPECT_EQ(eight.size(), 8);
    // Amounts fall from $80 by ten a row, so index 5 is supporter 3 with $30, who is banned, and
    // index 6 is supporter 2.
    EXPECT_EQ(eight[0], "1 Rosie $80.00 Puppy") << "a known player, ranked by amount";
    EXPECT_EQ(eight[5], "--- Player $30.00 Puppy") << "banned, and not yet a player";
    EXPECT_EQ(eight[6], "7 Player €20 Puppy");

    // Every supporter is a player, whose row opens their profile.
    QStringList opened;
    for (const auto& row : panel->SupportRankingItems()) {
        emit row->Object().Clicked({});
        opened << PlayerProfilePopupUI::GetInstance()->ActivePlayerUid();
    }
    EXPECT_EQ(opened.size(), 8);
    // `removeDuplicates` returns how many entries it took out, so 0 means that the eight rows
    // opened eight different profiles.
    EXPECT_EQ(opened.removeDuplicates(), 0);
    EXPECT_EQ(opened.front(), QString::fromStdString(SupporterUid(8)));
    PlayerProfilePopupUI::GetInstance()->popup->SetActive(false);
    Step(2);
    // The last one has never played.
    EXPECT_EQ(TakeWarnings("[Profile] Load failed: HTTP 404"), 1);

    Support(3);
    panel->LoadSupportRanking(true);
    Step(2);
    // The three entries use the first rows and the other five stay hidden. Eight results in all
    // show that rows are neither destroyed nor added to.
    EXPECT_EQ(Open(), (QStringList{"--- Player $30.00 Puppy", "2 Player €20 Puppy", "3 Player $10.00 Puppy",
                                   "-", "-", "-", "-", "-"}));
}

TEST_F(SupportRankingTest, AnAcceptedReplyIsKeptAndAFailedOneAskedAgain) {
    Support(2);
    Enter();
    Open();
    Close();
    EXPECT_EQ(Open().size(), 2);
    EXPECT_EQ(Requests(), 1) << "the kept reply";

    // The status has to match "ok" in lower case, so "OK" is rejected although its list has an
    // entry. An empty body and one that isn't JSON are rejected as well, each with the start of
    // the reply in the warning.
    const std::pair<HttpResponse, const char*> failures[] = {
        {{"Connection refused", ""}, "[Supporters] Load failed: Connection refused"},
        {{"", R"({"status":"OK","top":[{"rank":1}]})"}, R"([Supporters] Reply rejected: {"status":"OK")"},
        {{"", ""}, "[Supporters] Reply rejected: "},
        {{"", "<html>"}, "[Supporters] Reply rejected: <html>"},
    };
    for (const auto& [reply, warning] : failures) {
        Enter();
        // Set after the scene has loaded and before the panel opens, because the opening is what
        // sends the request that uses it up.
        http->scripted = {reply};
        EXPECT_EQ(Open(), (QStringList{}));
        EXPECT_EQ(TakeWarnings(warning), 1);
        EXPECT_FALSE(panel->HasLoadedSupportRanking());
        Close();
        EXPECT_EQ(Open().size(), 2) << "asked again";
    }
    EXPECT_EQ(TakeWarnings("[Supporters] Reply unreadable: "), 1);
}

TEST_F(SupportRankingTest, ClosingStopsALoadThatTheNextOpeningStartsAgain) {
    Support(2);
    Enter();
    http->hold = "support_leaderboard.php";
    Open();
    panel->LoadSupportRanking(false);
    EXPECT_EQ(Requests(), 1) << "one load at a time";
    Close();
    // The held answer arrives after the panel has closed. It must not mark the panel as loaded, or
    // the next opening would show an empty list as if it were complete.
    http->Release();
    Step(2);
    EXPECT_FALSE(panel->HasLoadedSupportRanking());
    // With loading on open switched off the panel opens empty and sends nothing, so the total
    // below is the stopped request plus one from the last opening.
    panel->loadSupportRankingOnOpen = false;
    EXPECT_EQ(Open(), (QStringList{}));
    panel->loadSupportRankingOnOpen = true;
    Close();
    EXPECT_EQ(Open().size(), 2);
    EXPECT_EQ(Requests(), 2);
}

}  // namespace
}  // namespace kestrun
