/*
 * Follows battle-win announcements from the chat payload to the scrolling banner. The text helpers
 * clean names and messages, the manager turns received payloads into pending announcements or
 * drops them, and the ticker takes them one at a time and moves them across. Manager and ticker
 * meet in the static queues behind BattleWinAnnouncementManager::Queues(), so most tests feed one
 * end and read the queue or the label at the other. The transports are switched down where a test
 * must be the only source of messages.
 */
#include "community/announcements/announcement_text.h"
#include "community/announcements/battle_win_announcement_manager.h"
#include "community/announcements/lobby_battle_win_ticker_ui.h"
#include "core/player/match_player_data.h"
#include "core/settings/manager_setting.h"
#include "core/text/chat_bad_words_filter.h"
#include "game_test.h"

namespace kestrun {
namespace {

class AnnouncementText : public GameTest {};

TEST_F(AnnouncementText, NamesCannotOpenTagsOrHideBannedWords) {
    QString error;
    // The masked results below depend on this list being loaded, so the test stops here if it is
    // refused.
    ASSERT_TRUE(ChatBadWordsFilter::ApplyJson(R"({"status":"ok","words":["shit","fuck"]})", false, error));
    EXPECT_EQ(FilterAnnouncedName("fu<>ck", "Player"), "****") << "no bracket hides a word";
    EXPECT_EQ(HighlightName("<b>Rex</b>", "#31D158"), "<color=#31D158>bRex/b</color>");
    EXPECT_EQ(HighlightName("Rex", ""), "<color=#FFFFFF>Rex</color>");
    // Both places have to be filled in one pass. The winner is named {loser} here; replacing
    // {winner} first and then {loser} over the result would print Bo for both.
    EXPECT_EQ(FormatAnnouncementMessage("{winner} beat {loser}, {winner}!", "{loser}", "Bo", "#1", "#2"),
              "<color=#1>{loser}</color> beat <color=#2>Bo</color>, <color=#1>{loser}</color>!")
        << "a name is never read as a place for the other";

    // Only colour tags survive. Other tags lose their brackets but keep their text, words between
    // colour tags are still masked, and in the last row the stray outer brackets go while the
    // inner tag stays.
    const struct {
        QString sent;
        QString shown;
    } texts[] = {
        {"<color=#31D158>Ann</color> won", "<color=#31D158>Ann</color> won"},
        {"<sprite name=\"x\"> <b>bold</b>", "sprite name=\"x\" bbold/b"},
        {"a <color=#fff>shit</color> win", "a <color=#fff>****</color> win"},
        {"<<color=#fff>>", "<color=#fff>"},
    };
    for (const auto& [sent, shown] : texts)
        EXPECT_EQ(SanitizeSentAnnouncement(sent), shown) << sent.toStdString();
}

class Announcements : public GameTest {
protected:
    Announcements() {
        // No transport answers, so what is published waits and nothing arrives but what a test hands over.
        realtime->isDown = true;
        http->isDown = true;
        manager = &BattleWinAnnouncementManager::EnsureInstance();
        // One frame lets the failed config load log its warning, which is taken here so that it
        // does not count against the test.
        Step();
        TakeWarnings("[Chat Transport] Config load failed");
    }
    // The constructor takes only what was logged up to its single step; a warning of the same kind
    // logged later in the test is taken here.
    ~Announcements() override { TakeWarnings("[Chat Transport] Config load failed"); }

    // The callback takes senders and messages as parallel lists, so one sender is made for each
    // message. The names that get shown come from the payload, not from this list.
    void Receive(const QList<ChatMessage>& messages, const QString& channel = "battle_win_announcements") {
        QStringList senders;
        for (qsizetype i = 0; i < messages.size(); ++i) senders << "someone";
        manager->OnSharedPhotonChatMessages(channel, senders, messages);
    }

    // With a template key the receiver builds the text itself from w and l; m is the sender's
    // finished text, used when the key is empty.
    static ChatPayloadMap Win(const QString& id, const QString& templateKey = "battle_win.template_01") {
        return {{"type", "battle_win"}, {"id", id},  {"tk", templateKey},
                {"w", "Ann"},           {"l", "Bo"}, {"m", "as sent"}};
    }

    static QStringList Pending() {
        QStringList shown;
        for (const auto& pending : BattleWinAnnouncementManager::Queues().PendingAnnouncements)
            shown << pending.Message;
        return shown;
    }

    BattleWinAnnouncementManager* manager = nullptr;
};

TEST_F(Announcements, ReceiversRenderWithTheirOwnTemplateAndColours) {
    manager->winnerNameColor = "#00ff00";
    // Three of the five are kept: the first is rendered from its template in the changed winner
    // colour, the second has no key and shows its sent text, and the plain string is cleaned. The
    // unknown key and the repeated id 1 are dropped.
    Receive(
        {Win("1"), Win("2", ""), Win("3", "no.such.entry"), Win("1"), QString("plain <sprite name=\"a\">")});
    // Channel name and type are compared with their capitals: this win on a differently written
    // channel, and the next with a differently written type, add nothing.
    Receive({Win("4")}, "Battle_Win_Announcements");
    auto bad = Win("5");
    bad.Insert("type", "Battle_Win");
    Receive({bad, ChatMessage()});

    EXPECT_THAT(
        Pending(),
        testing::ElementsAre(
            "🐾 <color=#00ff00>Ann</color> landed a mighty bark and sent <color=#FF3B30>Bo</color> flying!",
            "as sent", "plain sprite name=\"a\""));
    EXPECT_EQ(BattleWinAnnouncementManager::Queues().PendingAnnouncements.back().Id.size(), 32)
        << "a text without an id gets one";
}

TEST_F(Announcements, AWinWhoseTemplateTheReceiversLanguageLacksIsDropped) {
    // This language has only the second template, so the win with template_01 finds no text and is
    // dropped although its payload carries m.
    app.localization.Add({"xx", "Test", {{"Table", {{"battle_win.template_02", "{winner} > {loser}"}}}}});
    app.localization.Select("xx");
    Receive({Win("1"), Win("2", "battle_win.template_02")});
    EXPECT_THAT(Pending(), testing::ElementsAre("<color=#31D158>Ann</color> > <color=#FF3B30>Bo</color>"))
        << "not in English, nor as sent";
}

TEST_F(Announcements, AFullQueueTurnsAnAnnouncementAwayForGood) {
    // Ids 0 to 20 are 21 wins for 20 places, so the last one, id 20, is turned away.
    for (int i = 0; i < 21; ++i) Receive({Win(QString::number(i))});
    EXPECT_EQ(BattleWinAnnouncementManager::PendingAnnouncementCount(), 20);

    BattleWinAnnouncement taken;
    ASSERT_TRUE(BattleWinAnnouncementManager::TryTakeNextAnnouncement(taken));
    EXPECT_EQ(taken.Id, "0");
    // There is room again after one was taken, yet the count stays at 19: id 20 was marked as seen
    // when it was refused.
    Receive({Win("20")});
    EXPECT_EQ(BattleWinAnnouncementManager::PendingAnnouncementCount(), 19);

    BattleWinAnnouncementManager::ReturnAnnouncementToFront(taken);
    // The second return finds the same announcement already waiting and adds nothing, so 19
    // becomes 20 and not 21.
    BattleWinAnnouncementManager::ReturnAnnouncementToFront(taken);
    EXPECT_EQ(BattleWinAnnouncementManager::PendingAnnouncementCount(), 20) << "once, and at the front";
    ASSERT_TRUE(BattleWinAnnouncementManager::TryTakeNextAnnouncement(taken));
    EXPECT_EQ(taken.Id, "0");
}

TEST_F(Announcements, SwitchedOffTheyAreDroppedUnseen) {
    Receive({Win("1")});
    // Switching off empties the queue at once, and what arrives meanwhile is dropped without its
    // id being remembered.
    ManagerSetting::SetBattleWinNotificationsEnabled(false);
    EXPECT_EQ(BattleWinAnnouncementManager::PendingAnnouncementCount(), 0);
    Receive({Win("2")});
    BattleWinAnnouncement taken;
    EXPECT_FALSE(BattleWinAnnouncementManager::TryTakeNextAnnouncement(taken));

    ManagerSetting::SetBattleWinNotificationsEnabled(true);
    // Id 1 was seen before the switch and stays out; id 2 came while it was off and now counts as
    // new.
    Receive({Win("1"), Win("2")});
    EXPECT_EQ(BattleWinAnnouncementManager::PendingAnnouncementCount(), 1) << "only the one never seen";
}

TEST_F(Announcements, SeenIdsAreBoundedOldestFirst) {
    AnnouncementQueues queues;
    // The loop includes the bound itself, so it stores one id more than fits and pushes out the
    // oldest, 0. MarkSeen returns true only for an id it does not hold.
    for (int i = 0; i <= AnnouncementQueues::MaxSeenAnnouncementIds; ++i) queues.MarkSeen(QString::number(i));
    EXPECT_FALSE(queues.MarkSeen(QString::number(AnnouncementQueues::MaxSeenAnnouncementIds)));
    EXPECT_TRUE(queues.MarkSeen("0")) << "forgotten first";
}

TEST_F(Announcements, EachCopyOfAWinWaitsForTheTransportWithItsOwnId) {
    // With 3 here, one published win becomes three outgoing messages; the two seconds run below
    // give them time to be queued.
    manager->nhanBan = 3;
    BattleWinAnnouncementManager::PublishBattleWin("<Ann>", " ");
    RunFor(2);
    const auto& outgoing = BattleWinAnnouncementManager::Queues().PendingOutgoingMessages;
    ASSERT_EQ(outgoing.size(), 3);
    QSet<QString> ids;
    for (const auto& map : outgoing) {
        // Receivers drop an id they have already seen, so the copies need different ids to be
        // shown more than once.
        ids << map.Text("id");
        EXPECT_EQ(map.Text("w"), "Ann");
        EXPECT_EQ(map.Text("l"), MatchPlayerData::FilterPlayerName(""));
        EXPECT_TRUE(map.Text("m").startsWith("🐾 <color=#31D158>Ann</color> landed"))
            << map.Text("m").toStdString();
    }
    EXPECT_EQ(ids.size(), 3);
    // The map keeps its entries in the order of insertion, with the type first.
    EXPECT_EQ(outgoing.front().Entries().front(), ChatPayloadMap::Entry("type", "battle_win"));
}

class Ticker : public GameTest {
protected:
    // The settings are spliced into the ticker's own block, so they apply before its first frame.
    // The banner is 1080 wide, which gives the half width of 540 used in the expected positions.
    void Enter(const QString& settings = {}) {
        LoadScene(
            "GameObject { width: 1080; height: 92; LobbyBattleWinTickerUI { id: ticker; messageText: line; " +
            settings + " } Label { id: line; name: 'Line'; width: implicitWidth } }");
        Step();
        // The object has no name of its own, so the ticker is reached through the parent of its
        // label.
        ticker = Named("Line").Parent()->Get<LobbyBattleWinTickerUI>();
    }

    // The announcement goes into the queue before the signal, because the ticker takes its text
    // from the queue when it is told. This bypasses the manager's checks for seen ids and a full
    // queue.
    static void Announce(const QString& id, const QString& message) {
        BattleWinAnnouncementManager::Queues().PendingAnnouncements.push_back({id, message});
        emit BattleWinAnnouncementManager::Queues().AnnouncementReceived({id, message});
    }

    LobbyBattleWinTickerUI* ticker = nullptr;
};

TEST_F(Ticker, TakesAtLeastItsShortestTimeAtItsSpeed) {
    Enter();
    const struct {
        // The way is the frame, the wider of text and mover, and a margin of 40 on both sides.
        // First row: 1080 + 600 + 80 = 1760 units at 150 per second. Second: 300 + 100 + 80 = 480
        // would take 3.2 s, so the shortest time of 5 applies. Speed 0 counts as 1, giving 480 s,
        // and no result falls below 0.1 s.
        float frame, text, mover, speed, shortest, seconds;
    } cases[] = {
        {1080, 600, 400, 150, 5, 1760.0f / 150},
        {300, 20, 100, 150, 5, 5},
        {300, 20, 100, 0, 5, 480},
        {300, 20, 100, 1e6, 0, 0.1f},
    };
    for (const auto& c : cases) {
        ticker->scrollSpeed = c.speed;
        ticker->minMessageSeconds = c.shortest;
        EXPECT_NEAR(ticker->MessageDuration(c.frame, c.text, c.mover), c.seconds, 1e-3);
    }
}

TEST_F(Ticker, ScrollsEachAcrossThenHides) {
    http->isDown = realtime->isDown = true;
    Enter("minMessageSeconds: 1; gapSeconds: 0.5");
    Label& line = Named<Label>("Line");
    EXPECT_EQ(ticker->Object().opacity(), 0);
    Announce("a", "<color=#31D158>Ann</color> won");
    EXPECT_EQ(ticker->Object().opacity(), 1);
    EXPECT_TRUE(line.IsRichText());
    const float half = static_cast<float>(line.implicitWidth()) / 2;
    // It starts with its left edge 40 beyond the frame's right edge, at 540 + half + 40 from the
    // centre, and has already moved by one frame.
    EXPECT_NEAR(line.AnchoredPosition().x(), 540 + half + 40 - 150 * FrameSeconds, 0.01)
        << "it moves in the frame in which it appears";
    // This one waits in the queue while the first is still crossing; it appears after the whole
    // way and the gap of half a second.
    Announce("b", "Bo won");
    const double seconds = RunUntil([&] { return line.Text() == "Bo won"; }).value();
    EXPECT_NEAR(seconds, (2 * (540 + half + 40)) / 150 + 0.5, 0.1);
    RunUntil([&] { return !ticker->IsPlaying(); });
    EXPECT_EQ(ticker->Object().opacity(), 0);
    EXPECT_EQ(line.Text(), "");
    TakeWarnings("[Chat Transport] Config load failed");
}

TEST_F(Ticker, HiddenWithoutTransparencyItKeepsListening) {
    http->isDown = realtime->isDown = true;
    // Its own object is the banner, which it hides by transparency all the same.
    Enter("hideWithCanvasGroup: false; minMessageSeconds: 1; gapSeconds: 0");
    // An inactive object would take the ticker with it and leave nobody to hear the next
    // announcement.
    EXPECT_TRUE(ticker->Object().IsActive());
    EXPECT_EQ(ticker->Object().opacity(), 0);
    Announce("a", "Ann won");
    EXPECT_EQ(Named<Label>("Line").Text(), "Ann won");
    EXPECT_EQ(ticker->Object().opacity(), 1);
    RunUntil([&] { return !ticker->IsPlaying(); }, 20);
    EXPECT_EQ(ticker->Object().opacity(), 0);
    Announce("b", "Bo won");
    EXPECT_EQ(Named<Label>("Line").Text(), "Bo won");
    TakeWarnings("[Chat Transport] Config load failed");
}

// Here the banner is a separate object, so switching it off leaves the ticker active to switch it
// on again.
TEST_F(Ticker, HiddenWithoutTransparencyAnotherBannerIsSwitchedOff) {
    http->isDown = realtime->isDown = true;
    LoadScene(
        "GameObject { width: 1080; height: 92; LobbyBattleWinTickerUI { hideWithCanvasGroup: false; "
        "panelRoot: banner; gapSeconds: 0 } GameObject { id: banner; name: 'Banner'; Label { name: 'Line' } "
        "} }");
    Step();
    EXPECT_FALSE(Named("Banner").IsActive());
    Announce("c", "Cy won");
    EXPECT_TRUE(Named("Banner").IsActive());
    EXPECT_EQ(Named<Label>("Line").Text(), "Cy won");
    TakeWarnings("[Chat Transport] Config load failed");
}

TEST_F(Ticker, ALeftLobbyReplaysTheWinItCutShort) {
    http->isDown = realtime->isDown = true;
    Enter();
    Announce("a", "Ann won");
    RunFor(1);
    // Disabled in the middle of a win, the ticker puts it back into the queue; enabled again, it
    // finds it there without a new signal.
    ticker->SetEnabled(false);
    EXPECT_EQ(BattleWinAnnouncementManager::PendingAnnouncementCount(), 1);
    ticker->SetEnabled(true);
    Step();
    EXPECT_EQ(Named<Label>("Line").Text(), "Ann won");

    ManagerSetting::SetBattleWinNotificationsEnabled(false);
    EXPECT_EQ(Named<Label>("Line").Text(), "") << "switched off, it is gone at once";
    // The win cut short by the switch must not be put back when the ticker is disabled afterwards,
    // or it would return once announcements are on again.
    ticker->SetEnabled(false);
    EXPECT_EQ(BattleWinAnnouncementManager::PendingAnnouncementCount(), 0);
    TakeWarnings("[Chat Transport] Config load failed");
}

}  // namespace
}  // namespace kestrun
