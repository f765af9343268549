/*
 * Opens the profile popup from the lobby card, a chat message, a leaderboard row and direct calls,
 * and checks what it shows before and after the server answers. An opening first shows the values
 * its caller passed, with dashes for the rest, and the reply then fills them in. Views of other
 * players go into a shared list of times that allows twelve a minute; the own profile skips that
 * list but submits the player's statistics before it loads. Held, scripted and failing replies
 * make the state between the two steps visible.
 */
#include <QtTest/qtestmouse.h>

#include "community/chat/lobby_chat_message_item_ui.h"
#include "community/profile/profile_fixture.h"
#include "engine/ui/popup_closer.h"

namespace kestrun {
namespace {

// Sets the sender fields that the profile tests rely on. No score is among them, which is why a
// profile opened from chat starts at 0.
LobbyChatMessageData FromSender(const QString& uid, const QString& name, const QString& avatarId = {}) {
    LobbyChatMessageData message;
    message.SenderUid = uid;
    message.SenderName = name;
    message.AvatarId = avatarId;
    return message;
}

using ProfilePopup = ProfileTest;

TEST_F(ProfilePopup, TwelveOtherProfilesAMinuteAndTheOwnOneAlways) {
    Enter();
    for (int i = 1; i <= 13; ++i) Seed(i, "Dog " + std::to_string(i));
    for (int i = 1; i <= 12; ++i) {
        OpenOther(i);
        RunFor(0.5);
    }
    // Makes the rest a fraction: twelve times 0.5 s plus 0.3 s is 6.3 s, and 60 - 6.3 = 53.7 is
    // shown as 54. At exactly 6 s, rounding down would give 54 as well.
    RunFor(0.3);
    EXPECT_EQ(Text("ProfileName"), "Dog 12");
    EXPECT_EQ(profile->ActivePlayerUid(), QString::fromStdString(NumberedUid(12)));
    // Remembered so that the refused thirteenth opening can be shown to send no request.
    const int requests = http->Count("player_profile.php");

    // The oldest of the twelve was counted 6.3 s ago; refused, nothing changes or loads.
    OpenOther(13);
    EXPECT_EQ(ShownToasts(), QStringList{"Please wait 54s before viewing more profiles."});
    EXPECT_EQ(profile->ActivePlayerUid(), QString::fromStdString(NumberedUid(12)));
    EXPECT_FALSE(profile->ActiveProfileIsSelf());
    EXPECT_EQ(http->Count("player_profile.php"), requests);

    // Closed first, since a popup that is already open could not show whether a refusal opens one.
    Named<Button>("ProfilePopupClose").Clicked({});
    EXPECT_FALSE(IsShown("ProfilePopup"));
    OpenOther(13);
    EXPECT_FALSE(IsShown("ProfilePopup")) << "a refused profile stays closed";

    // Twenty openings are more than the limit, and they come while the list is full, so the own
    // profile is neither refused nor recorded.
    for (int i = 0; i < 20; ++i) profile->OpenSelfProfile();
    EXPECT_TRUE(IsShown("ProfilePopup"));
    EXPECT_TRUE(profile->ActiveProfileIsSelf());
    EXPECT_EQ(PlayerProfilePopupUI::OtherProfileViewTimes().size(), 12) << "the own profile is not counted";
    Step();
    TakeWarnings("[Profile]");
}

TEST_F(ProfilePopup, TheWaitIsTheOldestViewsTimeLeftInWholeSecondsAtLeastOne) {
    Enter();
    // The wait is 60 less the age, rounded up: 59.2 leaves 0.8 and shows 1, 10.5 leaves 49.5 and
    // shows 50, 59.999 leaves 0.001 and still shows 1, so the message never says 0.
    const struct {
        double age;
        int wait;
    } cases[] = {{59.2, 1}, {10.5, 50}, {59.999, 1}, {0, 60}};
    for (const auto& test : cases) {
        auto& times = PlayerProfilePopupUI::OtherProfileViewTimes();
        // Fills all twelve places with one time, so the limit is reached and the oldest view has
        // exactly the wanted age.
        times.assign(12, app.time.real - test.age);
        OpenOther(1);
        // value(0) gives an empty string when there is no toast, so a missing one fails the
        // comparison and does not stop the run.
        EXPECT_EQ(ShownToasts().value(0),
                  QString("Please wait %1s before viewing more profiles.").arg(test.wait))
            << test.age;
        // The old toast has to be gone, or the next round would read it as its first one.
        RunFor(2.5);
    }
    PlayerProfilePopupUI::OtherProfileViewTimes().assign(12, app.time.real - 60);
    OpenOther(1);
    EXPECT_TRUE(ShownToasts().isEmpty()) << "a view leaves exactly a window after it was counted";
    Step();
    TakeWarnings("[Profile] Load failed");
}

TEST_F(ProfilePopup, AnUnformattableTranslationOfTheWaitFallsBackToEnglish) {
    // The placeholder {0s} cannot be formatted with a number. The English text must appear instead
    // of the raw pattern; the views are 0 s old, hence 60.
    app.localization.Add({"xx", "Test", {{"Table", {{"profile.view_cooldown", "Warte {0s"}}}}});
    app.localization.Select("xx");
    Enter();
    PlayerProfilePopupUI::OtherProfileViewTimes().assign(12, app.time.real);
    OpenOther(1);
    EXPECT_EQ(ShownToasts(), QStringList{"Please wait 60s before viewing more profiles."});
}

TEST_F(ProfilePopup, OnlyTheLatestOpensReplyIsShown) {
    Enter();
    Seed(1, "Alpha", "avatar_02");
    Seed(2, "Bravo", "avatar_03");
    // Keeps both replies back, so that the first opening is still unanswered when the second one
    // replaces it.
    http->hold = "player_profile.php";
    profile->OpenProfile(QString::fromStdString(NumberedUid(1)), "Alpha", "avatar_02", 40);
    profile->OpenProfile(QString::fromStdString(NumberedUid(2)), "Bravo", "avatar_03", 0);
    // The caller's name is there before any reply, while the match count still has its dashes.
    EXPECT_EQ(Text("ProfileName"), "Bravo");
    EXPECT_EQ(Text("ProfilePvpMatches"), "---");
    http->Release();
    Step(3);
    EXPECT_EQ(Text("ProfileName"), "Bravo");
    EXPECT_EQ(Named("ProfileAvatar").FindInChildren<Picture>()->GetSprite(), "avatars/avatar_03");
    // The figure 0 in place of the dashes proves that Bravo's reply was applied, not just that
    // Alpha's was dropped.
    EXPECT_EQ(Text("ProfilePvpMatches"), "0");
}

TEST_F(ProfilePopup, ShowsTheServersFiguresWhateverTheirRange) {
    Enter();
    // The shown values are rank, account age, PvP matches, friend matches and chat messages. A
    // rank of 0 or below becomes dashes and a negative age becomes 0 days, but a match count of -1
    // is shown as it is. Missing figures read 0, and the largest 32-bit integer must come through
    // whole.
    const struct {
        const char* profile;
        QStringList shown;
    } cases[] = {
        {R"("leaderboard_rank":7,"account_age_days":1,"pvp_matches":3,"friend_matches":2,"chat_messages":9)",
         {"#7", "1 day", "3", "2", "9"}},
        {R"("leaderboard_rank":0,"account_age_days":0)", {"---", "0 days", "0", "0", "0"}},
        {R"("leaderboard_rank":-4,"account_age_days":-3,"pvp_matches":-1)",
         {"---", "0 days", "-1", "0", "0"}},
        {R"("leaderboard_rank":2147483647,"account_age_days":2,"chat_messages":2147483647)",
         {"#2147483647", "2 days", "0", "0", "2147483647"}},
    };
    // Every opening counts as a view of another player. The four here and the one below stay under
    // twelve; with more cases the list may fill up and refuse them.
    for (const auto& test : cases) {
        http->scripted = {
            {"", QByteArray(R"({"status":"ok","profile":{"player_name":"Rex",)") + test.profile + "}}"}};
        OpenOther(1);
        Step(2);
        EXPECT_EQ(
            (QStringList{Text("ProfileLeaderboardRank"), Text("ProfileAccountAge"), Text("ProfilePvpMatches"),
                         Text("ProfileFriendMatches"), Text("ProfileChatMessages")}),
            test.shown)
            << test.profile;
    }

    // A long name is elided by its label; a blank one is the default; ranks follow the scores.
    http->scripted = {
        {"", R"({"status":"ok","profile":{"player_name":" ","score":-20,"highest_score":1300}})"}};
    OpenOther(1);
    Step(2);
    EXPECT_EQ(Text("ProfileName"), "Player");
    // The rank comes from the score itself and not from the shown 0: -20 has none, whereas a score
    // of 0 is a Puppy in the chat test below. The highest score has its own rank, Top Dog at 1300.
    EXPECT_EQ((QStringList{Text("ProfileScore"), Text("ProfileRank"), Text("ProfileHighestRank")}),
              (QStringList{"0", "---", "Top Dog"}));
}

TEST_F(ProfilePopup, AnEmptyFailedOrUnreadableReplyKeepsThePlaceholders) {
    Enter();
    // An error status discards the profile that comes with it, so its 5 PvP matches must not show
    // up. Each reply has one warning of its own, and the values passed by the caller stay in
    // place.
    const struct {
        HttpResponse reply;
        QString warning;
    } cases[] = {
        {{"", R"({"status":"ok"})"}, "[Profile] Server returned empty profile: {\"status\":\"ok\"}"},
        {{"", R"({"status":"error","profile":{"pvp_matches":5}})"},
         "[Profile] Server returned empty profile"},
        {{"", ""}, "[Profile] Server returned empty profile: "},
        {{"", "<html>"}, "[Profile] Parse failed: "},
        {{"HTTP 500", "oops"}, "[Profile] Load failed: HTTP 500 Body: oops"},
    };
    for (const auto& test : cases) {
        http->scripted = {test.reply};
        // Name and score are the caller's, and the rank Watchdog follows from the 400.
        profile->OpenProfile("someone", "Rex", "avatar_05", 400);
        Step(2);
        EXPECT_EQ(TakeWarnings(test.warning), 1) << test.warning.toStdString();
        TakeWarnings("[Profile] Server returned empty profile");
        EXPECT_EQ(Text("ProfileName"), "Rex");
        EXPECT_EQ(Text("ProfileScore"), "400");
        EXPECT_EQ(Text("ProfileRank"), "Watchdog");
        EXPECT_EQ(Text("ProfilePvpMatches"), "---");
        EXPECT_EQ(Text("ProfileAccountAge"), "---");
    }
}

TEST_F(ProfilePopup, WithTheServerDownItOpensKeepsItsPlaceholdersAndCloses) {
    http->isDown = true;
    Enter();
    Tap("LobbyAvatar");
    Step(2);
    EXPECT_TRUE(IsShown("ProfilePopup"));
    EXPECT_EQ(Text("ProfileName"), MatchPlayerData::PlayerName());
    EXPECT_EQ(Text("ProfileChatMessages"), "---");
    EXPECT_EQ(TakeWarnings("[Leaderboard] Submit stats failed"), 1);
    EXPECT_EQ(TakeWarnings("[Profile] Load failed: Connection refused"), 1) << "loaded after a failed submit";

    Tap("ProfilePopupClose");
    EXPECT_FALSE(IsShown("ProfilePopup"));
    // The name on the lobby card is a second way to the own profile, besides the avatar.
    Tap("LobbyName");
    Step(2);
    EXPECT_TRUE(IsShown("ProfilePopup"));
    TakeWarnings("failed");
    // A tap beside the card closes it, as Escape does.
    QTest::mouseClick(&app.stage, Qt::LeftButton, {}, {10, 10});
    EXPECT_FALSE(IsShown("ProfilePopup"));
    profile->OpenSelfProfile();
    Step(2);
    TakeWarnings("failed");
    PopupCloser::PressEscape();
    EXPECT_FALSE(IsShown("ProfilePopup"));
}

TEST_F(ProfilePopup, TheOwnProfileIsEditableAndHasTheServersLatestScore) {
    Enter();
    MatchPlayerData::SavePlayerScore(30);
    http->server.players.Save({MatchPlayerData::PlayerUid().toStdString(), "Me", "avatar_01"}, 0);
    // The server has 20 and the client 30, so the score shown tells whose it is.
    http->server.players.ChangeScore(MatchPlayerData::PlayerUid().toStdString(), 20);
    profile->OpenSelfProfile();
    // Read before any Step, so this is still the local score.
    EXPECT_EQ(Text("ProfileScore"), "30");
    Step(3);
    EXPECT_EQ(MatchPlayerData::PlayerScore(), 20) << "the server's score is taken";
    EXPECT_EQ(Text("ProfileScore"), "20");
    EXPECT_EQ(http->Count("submit_player_stats.php"), 1);
    EXPECT_TRUE(IsShown("ProfileChangeName"));
    EXPECT_TRUE(Named<Button>("ProfileAvatar").IsInteractable());
    Tap("ProfileAvatar");
    EXPECT_TRUE(IsShown("AvatarPopup"));
    Tap("AvatarPopupClose");
    Tap("ProfileChangeName");
    EXPECT_TRUE(IsShown("NameChangePopup"));
    Tap("NameChangePopupClose");
    EXPECT_TRUE(IsShown("ProfilePopup")) << "both open over the profile, which stays";

    Seed(5, "Other");
    OpenOther(5);
    Step(2);
    EXPECT_FALSE(IsShown("ProfileChangeName"));
    EXPECT_FALSE(Named<Button>("ProfileAvatar").IsInteractable());
    // The name button is hidden and the avatar button disabled here, so the methods are called
    // directly: they must refuse another player's profile by themselves.
    profile->OpenAvatarSelection();
    profile->OpenNameChange();
    EXPECT_FALSE(IsShown("AvatarPopup"));
    EXPECT_FALSE(IsShown("NameChangePopup"));
}

TEST_F(ProfilePopup, AChatMessageOpensItsSendersProfileFromAScoreOf0) {
    Enter("ChatMessageRow { name: 'Row'; y: 1500 }");
    const QString uid = Seed(3, "Chatty", "avatar_06");
    http->server.players.ChangeScore(uid.toStdString(), 20);
    auto& row = Named<LobbyChatMessageItemUI>("Row");
    // These senders are no players, and a blank uid counts as none, so a tap on their rows opens
    // nothing.
    for (const QString sender : {"system", "unknown", " "}) {
        row.Show(FromSender(sender, "Sys"), nullptr, true);
        Tap("Row");
        EXPECT_FALSE(IsShown("ProfilePopup")) << sender.toStdString();
    }
    // With the reply held back, the starting score of 0 and its rank can be read before the
    // server's 20 replaces them.
    http->hold = "player_profile.php";
    row.Show(FromSender(uid, "Chatty", "avatar_06"), nullptr, true);
    Tap("Row");
    EXPECT_TRUE(IsShown("ProfilePopup"));
    EXPECT_EQ((QStringList{Text("ProfileName"), Text("ProfileScore"), Text("ProfileRank")}),
              (QStringList{"Chatty", "0", "Puppy"}));
    http->Release();
    Step(2);
    EXPECT_EQ(Text("ProfileScore"), "20");
}

TEST_F(ProfilePopup, ALeaderboardRowOpensItWithTheRowsValues) {
    Enter();
    http->hold = "player_profile.php";
    RankingEntryData row;
    row.player_uid = "bot_002";
    row.player_name = "Biscuit";
    row.score = 2100;
    // The static overload takes no popup, so it has to reach the one in the scene by itself. The
    // row has no highest score set here, and the highest rank starts out equal to the current one,
    // Alpha at 2100.
    PlayerProfilePopupUI::OpenProfile(row);
    EXPECT_EQ((QStringList{Text("ProfileName"), Text("ProfileScore"), Text("ProfileRank"),
                           Text("ProfileHighestRank")}),
              (QStringList{"Biscuit", "2100", "Alpha", "Alpha"}));
    http->Release();
    Step(2);
    EXPECT_NE(Text("ProfileAccountAge"), "---") << "a bot has a profile";
}

TEST_F(ProfilePopup, TheShownTextsFollowAChangeOfLanguage) {
    Enter();
    http->scripted = {
        {"", R"({"status":"ok","profile":{"player_name":"","account_age_days":2,"leaderboard_rank":0}})"}};
    OpenOther(1);
    Step(2);
    EXPECT_EQ((QStringList{Text("ProfileName"), Text("ProfileAccountAge")}),
              (QStringList{"Player", "2 days"}));
    // The popup stays open and nothing is stepped, so the texts must be rebuilt within the call.
    // The empty name matters: it stands for the default, which is translated. The dashes are the
    // same in both languages.
    app.localization.Select("de");
    EXPECT_EQ((QStringList{Text("ProfileName"), Text("ProfileAccountAge")}),
              (QStringList{"Spieler", "2 Tagen"}));
    EXPECT_EQ(Text("ProfileLeaderboardRank"), "---");
}

}  // namespace
}  // namespace kestrun
