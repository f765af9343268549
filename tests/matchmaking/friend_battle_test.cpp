/*
 * Plays friend battles from both sides. The game under test is worked through its lobby, while
 * `other`, a second room client, acts as the friend, creating, joining or leaving rooms by direct
 * calls. RunUntil waits within a bound and gives the seconds it took, or nothing, so tests can
 * check how long a step lasts as well as its result. Setting `realtime->isDown` makes the room
 * service unreachable. Where a step shows nothing on screen, the tests look for its log line, and
 * taking a line removes it, so a later count starts afresh.
 */
#include <QClipboard>
#include <QGuiApplication>

#include "core/player/match_player_data.h"
#include "engine/ui/input_field.h"
#include "matchmaking/lobby_test.h"

namespace kestrun {
namespace {

// Steps that the tests share. An ASSERT that fails in one of them ends that helper but not the
// test that called it.
class FriendBattle : public LobbyTest {
protected:
    FriendBattle() { AnswerMicrophone("allow"); }

    // Waits for the master server, since from there the friend can create or join a room.
    void OtherConnects() {
        other.nickName = "Pip";
        ASSERT_TRUE(other.ConnectLikeTheGame());
        ASSERT_TRUE(
            RunUntil([this] { return other.CurrentState() == RoomClient::State::OnMasterServer; }, 5));
    }
    void OtherPublishes() { other.PublishIdentity("uid-pip", "Pip", 777, "avatar_09"); }

    // Returns as soon as the popup is open, with the room still on its way. A test that needs the
    // room waits for InRoom itself.
    void CreateRoom() {
        Tap("FriendBattle");
        ASSERT_TRUE(Shown("FriendBattlePopup"));
        Tap("CreateRoom");
        EXPECT_FALSE(Shown("FriendBattlePopup"));
        EXPECT_TRUE(Shown("CreateRoomPopup"));
    }
    // Returns right after the tap, before the join has succeeded or failed.
    void TypeRoomNumber(const QString& text) {
        Tap("FriendBattle");
        Tap("JoinRoom");
        ASSERT_TRUE(Shown("JoinRoomPopup"));
        Named<InputField>("RoomIdInput").SetText(text);
        Tap("EnterRoom");
    }
};

TEST_F(FriendBattle, OneCreatesTheOtherJoinsByNumberAndBothEnter) {
    CreateRoom();
    ASSERT_TRUE(RunUntil([] { return Rooms().InRoom(); }, 5));
    const QString number = TextOf("RoomId");
    // Six digits without a leading zero, so a number keeps its length however it is read.
    EXPECT_THAT(number.toStdString(), testing::MatchesRegex("[1-9][0-9]{5}"));
    EXPECT_EQ(Rooms().CurrentRoom()->name, number);
    EXPECT_EQ(Rooms().CurrentRoom()->properties, FriendRoom.properties);
    EXPECT_THAT(TextOf("WaitingText").toStdString(), testing::StartsWith("Waiting."));
    RunFor(3);
    // An unjoined room has 20 seconds, and three of them have passed.
    EXPECT_EQ(TextOf("RemainingText"), "Remaining 0:17");
    Tap("CopyRoomId");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), number);

    OtherConnects();
    other.JoinRoom(number);
    ASSERT_TRUE(RunUntil([this] { return other.InRoom(); }, 2));
    OtherPublishes();
    ASSERT_TRUE(
        RunUntil([this] { return Named<MatchUserInfoUI>("OpponentCard").nameText->Text() == "Pip"; }, 1));
    EXPECT_TRUE(Shown("Play_Matching"));
    EXPECT_FALSE(Shown("CreateRoomPopup"));
    EXPECT_FALSE(Shown("LookingText"));

    // The close button does nothing once the friend is there.
    Tap("Play_MatchingClose");
    // Called directly as well, so that the rule is seen to hold in the manager and not just in the
    // button.
    friends->CancelFriendRoom();
    // The battle starts about two seconds after both are shown. If it does not start within three,
    // value() throws and the test fails.
    EXPECT_NEAR(RunUntil([this] { return InGame(); }, 3).value(), 2, 0.1);
    Step(2);
    EXPECT_EQ(other.loadedScene, "Game");
    EXPECT_EQ(app.settings.GetString("MatchOpponentUid"), "uid-pip");
    EXPECT_EQ(app.settings.GetString("MatchOpponentName"), "Pip");
    EXPECT_EQ(MatchPlayerData::CurrentMatchType(), "friend");
    EXPECT_EQ(http->Count("energy_v2"), 1) << "only the lobby's own refresh: a friend battle is free";
}

TEST_F(FriendBattle, AJoinerTypesTheNumberAndFollowsTheMaster) {
    OtherConnects();
    other.CreateRoom("654321", FriendRoom);
    ASSERT_TRUE(RunUntil([this] { return other.InRoom(); }, 2));
    OtherPublishes();

    const QString number = other.CurrentRoom()->name;
    // Spaces around the number, as pasting may leave them, must not spoil the join.
    TypeRoomNumber("  " + number + " ");
    ASSERT_TRUE(RunUntil([] { return Rooms().InRoom(); }, 5));
    EXPECT_EQ(Rooms().CurrentRoom()->name, number);
    ASSERT_TRUE(RunUntil([this] { return Shown("Play_Matching"); }, 1));
    EXPECT_FALSE(Shown("JoinRoomPopup"));
    ASSERT_TRUE(RunUntil([] { return LogCapture::TakeLines("Friend non-master waiting") > 0; }, 3));

    // The friend created the room and is its master, so the game has to wait for this call and
    // must not load the battle by itself.
    other.CloseRoom();
    other.LoadSceneForRoom("Game");
    ASSERT_TRUE(RunUntil([this] { return InGame(); }, 1));
    EXPECT_EQ(app.settings.GetString("MatchOpponentUid"), "uid-pip");
}

// Waiting too long is logged but does not start the battle. Once the master leaves, the game takes
// over as master and enters.
TEST_F(FriendBattle, AJoinerWhoseMasterNeverLoadsFallsBackAsAQuickMatchDoes) {
    OtherConnects();
    other.CreateRoom("222333", FriendRoom);
    ASSERT_TRUE(RunUntil([this] { return other.InRoom(); }, 2));
    TypeRoomNumber(other.CurrentRoom()->name);
    ASSERT_TRUE(RunUntil([] { return LogCapture::TakeLines("Friend non-master waiting") > 0; }, 5));
    RunFor(6.5);
    EXPECT_EQ(LogCapture::TakeLines("Friend scene sync fallback: still waiting for master scene sync."), 1);
    EXPECT_FALSE(InGame());

    other.LeaveRoom();
    ASSERT_TRUE(RunUntil([this] { return InGame(); }, 1)) << "the one left is the master now";
    EXPECT_EQ(LogCapture::TakeLines("Local client became friend master while entering game"), 1);
}

TEST_F(FriendBattle, AJoinerWhoseMasterStaysButNeverLoadsGivesUpAfterTheGuestsBound) {
    OtherConnects();
    other.CreateRoom("444555", FriendRoom);
    ASSERT_TRUE(RunUntil([this] { return other.InRoom(); }, 2));
    TypeRoomNumber(other.CurrentRoom()->name);
    ASSERT_TRUE(RunUntil([] { return LogCapture::TakeLines("Friend non-master waiting") > 0; }, 5));
    // Time counts from the line that says the joiner is waiting, so the connection and the join
    // are not part of the bound.
    const std::optional<double> left = RunUntil([] { return !Rooms().InRoom(); }, 30);
    ASSERT_TRUE(left);
    EXPECT_NEAR(*left, BattleRoom::MaxWaitForMasterSeconds, 0.5)
        << "as long as the battle waits for its start";
    EXPECT_EQ(LogCapture::TakeLines("Friend scene sync fallback: master never loaded the battle"), 1);
    Step();
    EXPECT_EQ(ShownToasts(), QStringList{"Room not responding"});
    EXPECT_FALSE(InGame());
}

TEST_F(FriendBattle, AJoinThatFailsEndsWithItsToast) {
    OtherConnects();
    // This room stays open during all the cases, so a failed join must not end up in whatever room
    // there is.
    other.CreateRoom("999111", FriendRoom);
    ASSERT_TRUE(RunUntil([this] { return other.InRoom(); }, 2));

    struct Case {
        QString typed;
        bool serviceDown;
        QString toast;
    };
    const Case cases[] = {
        {"   ", false, "Invalid room ID"},
        {"12a45", false, "Room not found"},
        {"123456", false, "Room not found"},
        {"111111", true, "Room not responding"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.typed.toStdString());
        realtime->isDown = test.serviceDown;
        TypeRoomNumber(test.typed);
        const auto took = RunUntil([this] { return !ShownToasts().isEmpty(); }, 9);
        ASSERT_TRUE(took);
        if (test.serviceDown) {
            // With the service down nobody answers, and the join gives up by itself after 8
            // seconds.
            EXPECT_NEAR(*took, 8, 0.1);
        }
        EXPECT_THAT(ShownToasts(), testing::ElementsAre(test.toast));
        EXPECT_FALSE(friends->IsFriendBattleActive());
        EXPECT_TRUE(Shown("JoinRoomPopup")) << "to try another number";
        realtime->isDown = false;
        // Lets the toast go away, as the next case would otherwise take it for its own. After the
        // case with the service down it also gives a leftover attempt the time to show itself.
        RunFor(3);
        if (test.serviceDown) {
            EXPECT_FALSE(Rooms().IsConnected()) << "no attempt is left running";
        }
        Tap("JoinRoomPopupClose");
        EXPECT_FALSE(Shown("JoinRoomPopup"));
    }
    LogCapture::TakeLines("");
}

// Both ways of giving up must end alike: popup closed, connection dropped and the number of no
// more use to a friend.
TEST_F(FriendBattle, ARoomWithoutAFriendExpiresOrIsCancelled) {
    for (const bool cancels : {true, false}) {
        SCOPED_TRACE(cancels ? "cancelled" : "expired");
        CreateRoom();
        ASSERT_TRUE(RunUntil([] { return Rooms().InRoom(); }, 5));
        const QString number = TextOf("RoomId");
        if (cancels) {
            Tap("CreateRoomPopupClose");
        } else {
            EXPECT_NEAR(RunUntil([this] { return !ShownToasts().isEmpty(); }, 21).value(), 20, 1);
            EXPECT_THAT(ShownToasts(), testing::ElementsAre("Room expired"));
            EXPECT_EQ(TextOf("RemainingText"), "Remaining 0:00");
        }
        EXPECT_FALSE(Shown("CreateRoomPopup"));
        EXPECT_FALSE(friends->IsFriendBattleActive());
        RunFor(1);
        EXPECT_FALSE(Rooms().IsConnected());

        // Asking for the number from outside shows whether the room is gone on the server too, and
        // not just in the game.
        OtherConnects();
        other.JoinRoom(number);
        RunFor(0.5);
        EXPECT_FALSE(other.InRoom()) << "the room went with its creator";
        // The friend has to be offline again, because the next round connects it anew.
        other.Disconnect();
        RunFor(3);
    }
}

TEST_F(FriendBattle, ARoomThatCannotReachTheServerSaysSoRatherThanExpire) {
    for (const bool creates : {true, false}) {
        SCOPED_TRACE(creates ? "create" : "join");
        realtime->isDown = true;
        if (creates) {
            CreateRoom();
        } else {
            TypeRoomNumber("123456");
        }
        // The failure shows after about 8 seconds, well before the 20 at which an unjoined room
        // expires.
        EXPECT_NEAR(RunUntil([this] { return !ShownToasts().isEmpty(); }, 21).value(), 8, 0.5);
        EXPECT_THAT(ShownToasts(), testing::ElementsAre("Room not responding"));
        EXPECT_FALSE(Shown("CreateRoomPopup"));
        EXPECT_FALSE(friends->IsFriendBattleActive());
        LogCapture::TakeLines("Friend");
        // Together with the 8 seconds before, this makes 23, so an expiry timer still running from
        // the start would have fired by now.
        RunFor(15);
        EXPECT_THAT(ShownToasts(), testing::IsEmpty()) << "and no expiry of a room that never was";
        realtime->isDown = false;
        // A failed join leaves its popup open for another try, so the test closes it.
        SetActive(&Named("JoinRoomPopup"), false);
    }
}

TEST_F(FriendBattle, ADisconnectDuringTheRequestSendsItAgainOnReconnect) {
    CreateRoom();
    // The request is out but the room is not there yet. Going down at this point loses the answer,
    // which is the case to be tested.
    ASSERT_TRUE(RunUntil([] { return LogCapture::TakeLines("Friend CreateRoom request sent") == 1; }, 5));
    realtime->isDown = true;
    RunFor(1);
    EXPECT_GT(LogCapture::TakeLines("Friend disconnected. Cause=Timeout"), 0);
    realtime->isDown = false;

    EXPECT_LT(RunUntil([] { return Rooms().InRoom(); }, 10).value(), 4);
    // The request must be sent again after the reconnect, not dropped, and for the number that the
    // popup shows.
    EXPECT_EQ(LogCapture::TakeLines("Friend pending action skipped"), 0);
    EXPECT_EQ(Rooms().CurrentRoom()->name, TextOf("RoomId"));
}

TEST_F(FriendBattle, TheRoomShowsTheNumberThatTheServerDrewEvenWhenTheAskedOneIsTaken) {
    OtherConnects();
    // The number that the seeded draw gives first, whatever the lobby has drawn already.
    app.random = Random(1);
    const QString first = FriendBattleManager::GenerateRoomId();
    // Seeded again because the draw above has used up the first number. The game now draws the
    // same one, which the friend's room already has.
    app.random = Random(1);
    other.CreateRoom(first, FriendRoom);
    ASSERT_TRUE(RunUntil([this] { return other.InRoom(); }, 2));

    CreateRoom();
    // Nothing to copy or show before the room is there.
    EXPECT_EQ(TextOf("RoomId"), "");
    // A known text in the clipboard shows that the button copied nothing, and did not just copy an
    // empty number.
    QGuiApplication::clipboard()->setText("before");
    Tap("CopyRoomId");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    ASSERT_TRUE(RunUntil([] { return Rooms().InRoom(); }, 5));
    // A number that is taken is no failure: the server gives the room another one. The popup and
    // the copy button must therefore use the name of the room and not the number asked for.
    EXPECT_EQ(LogCapture::TakeLines("Friend create room failed"), 0);
    EXPECT_NE(Rooms().CurrentRoom()->name, other.CurrentRoom()->name);
    EXPECT_EQ(TextOf("RoomId"), Rooms().CurrentRoom()->name);
    Tap("CopyRoomId");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), Rooms().CurrentRoom()->name);
}

TEST_F(FriendBattle, CreatesThatAreRefusedGiveUpAfterAFewWithAMessage) {
    CreateRoom();
    // Whatever the service refuses, the flow tries a new number a few times, and then says so.
    for (int refusal = 0; refusal < FriendBattleManager::MaxCreateAttempts; ++refusal)
        emit Rooms().CreateRoomFailed(static_cast<int>(rooms::Failure::BadOptions), "Bad room options");
    EXPECT_THAT(ShownToasts(), testing::ElementsAre("Can't make a room right now"));
    EXPECT_FALSE(Shown("CreateRoomPopup"));
    EXPECT_FALSE(friends->IsFriendBattleActive());
    // Clears the lines of the attempts so far, so that the count after the wait shows new ones.
    LogCapture::TakeLines("Friend creating room");
    RunFor(5);
    EXPECT_EQ(LogCapture::TakeLines("Friend creating room"), 0);
    EXPECT_FALSE(Rooms().InRoom());
}

TEST_F(FriendBattle, TheTwoWaysIntoABattleNeverRunTogether) {
    // Keeps a bot from joining during the test, which would end the quick match early.
    quick->botMinWaitTime = quick->botMaxWaitTime = 1000;
    // The popup of one covers the lobby's buttons, so only a pending answer could start the other.
    Tap("PvP");
    ASSERT_TRUE(RunUntil([] { return Rooms().InRoom(); }, 5));
    friends->StartCreateRoom();
    EXPECT_TRUE(Shown("CreateRoomPopup"));
    EXPECT_FALSE(quick->IsBusy());
    EXPECT_FALSE(Shown("Play_Matching"));
    // The room of the quick match may still be the current one for a moment, so being in a room
    // proves nothing. The name with its six characters tells the friend room apart.
    ASSERT_TRUE(RunUntil([] { return Rooms().InRoom() && Rooms().CurrentRoom()->name.size() == 6; }, 5));
    EXPECT_EQ(Rooms().CurrentRoom()->properties, FriendRoom.properties);

    // The same in the other direction: starting a quick match calls off the friend room that is
    // still waiting.
    quick->StartPvpMatching();
    ASSERT_TRUE(RunUntil([this] { return quick->IsMatching(); }, 2));
    EXPECT_FALSE(friends->IsFriendBattleActive());
    EXPECT_FALSE(Shown("CreateRoomPopup"));

    // Once a friend is there, the quick match waits its turn.
    Tap("Play_MatchingClose");
    RunFor(1);
    OtherConnects();
    other.CreateRoom("424242", FriendRoom);
    ASSERT_TRUE(RunUntil([this] { return other.InRoom(); }, 2));
    TypeRoomNumber(other.CurrentRoom()->name);
    // From here on the friend battle can no longer be called off, so the quick match has to be
    // turned away and not take over.
    ASSERT_TRUE(RunUntil([this] { return friends->IsEnteringGame(); }, 5));
    quick->StartPvpMatching();
    EXPECT_EQ(LogCapture::TakeLines("PvP ignored: another match is entering the battle"), 1);
    EXPECT_FALSE(quick->IsMatching());
}

}  // namespace
}  // namespace kestrun
