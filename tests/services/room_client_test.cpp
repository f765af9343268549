/*
 * Lets two or three RoomClients meet on the realtime service that TestGame runs and compares what
 * each of them signals. A Diary turns the signals of one client into lines, in order, and Take
 * hands them over and starts afresh. Requests go out at the call, but their outcome is signalled
 * while the game steps, so nearly every request is followed by a step. The tests cover matching
 * and shared room properties, which rooms a client may enter, and the loss of the server.
 */
#include <gmock/gmock.h>

#include "services/rooms/game_rooms.h"
#include "support/test_game.h"

namespace kestrun {
namespace {

using testing::ElementsAre;

/// A client with a diary of its signals, served on every step of the game.
class Diary : public QObject {
public:
    // The diary is given as the context of every connection, so Qt ends them when the diary is
    // destroyed and no signal reaches a dead one.
    explicit Diary(RoomClient& client) : client(client) {
        connect(&client, &RoomClient::ConnectedToMaster, this, [this] { Note("master"); });
        connect(&client, &RoomClient::Disconnected, this,
                [this](DisconnectCause cause) { Note("gone " + ToString(cause)); });
        connect(&client, &RoomClient::CreatedRoom, this, [this] { Note("created"); });
        // Reads CurrentRoom without a check, so the client must have set the room before it
        // signals that it joined.
        connect(&client, &RoomClient::JoinedRoom, this, [this, &client] {
            Note(QString("joined %1 of %2")
                     .arg(client.CurrentRoom()->players.size())
                     .arg(client.CurrentRoom()->maxPlayers));
        });
        connect(&client, &RoomClient::LeftRoom, this, [this] { Note("left"); });
        connect(&client, &RoomClient::JoinRandomFailed, this,
                [this](int, const QString& why) { Note("random failed " + why); });
        connect(&client, &RoomClient::JoinRoomFailed, this,
                [this](int, const QString& why) { Note("join failed " + why); });
        connect(&client, &RoomClient::CreateRoomFailed, this,
                [this](int, const QString& why) { Note("create failed " + why); });
        connect(&client, &RoomClient::PlayerEnteredRoom, this,
                [this](int actor) { Note(QString("entered %1").arg(actor)); });
        connect(&client, &RoomClient::PlayerLeftRoom, this,
                [this](int actor) { Note(QString("player left %1").arg(actor)); });
        connect(&client, &RoomClient::MasterClientSwitched, this,
                [this](int actor) { Note(QString("master is %1").arg(actor)); });
        // The value is dereferenced unchecked: a test that changes room properties has to include
        // an integer "winner".
        connect(&client, &RoomClient::RoomPropertiesChanged, this, [this](const Properties& changes) {
            Note(QString("room %1").arg(*changes.FindInt("winner")));
        });
        connect(&client, &RoomClient::EventReceived, this,
                [this](std::uint8_t code, std::span<const Value> content, int sender) {
                    Note(QString("event %1 from %2 with %3").arg(code).arg(sender).arg(content.size()));
                });
    }

    void Note(const QString& line) { lines.push_back(line.toStdString()); }
    std::vector<std::string> Take() { return std::exchange(lines, {}); }

    RoomClient& client;
    std::vector<std::string> lines;
};

// Clients meet only when they name the same audience; a test below changes the last value and
// keeps the two apart.
const rooms::Audience Players{"app", "eu", "1"};

rooms::RoomOptions TwoPlayers(const char* type = "quick") {
    // Properties double as the filter for random matching: a search for "quick" passes over a room
    // made with "friend".
    return {.maxPlayers = 2, .properties = Properties{{"matchType", std::string(type)}}};
}

class RoomClientTest : public testing::Test {
protected:
    RoomClientTest() {
        // This client belongs to the test, so it must be connected to the frame loop here; without
        // Service it would signal nothing.
        QObject::connect(&game.app, &Application::BetweenFrames, &other, &RoomClient::Service);
    }

    TestGame game;
    RoomClient& mine = Rooms();
    RoomClient other{*game.realtime, RealtimeService::Rooms};
    Diary myDiary{mine};
    Diary otherDiary{other};
};

TEST_F(RoomClientTest, TwoPlayersMeetTalkAndPart) {
    ASSERT_TRUE(mine.Connect(Players));
    EXPECT_TRUE(myDiary.lines.empty()) << "Nothing is signalled inside the call";
    game.Step();
    EXPECT_THAT(myDiary.Take(), ElementsAre("master"));

    // No room exists yet, so this call creates one. The same call from the other client finds it
    // and joins, which fills its two places.
    ASSERT_TRUE(mine.JoinRandomOrCreateRoom({{"matchType", std::string("quick")}}, TwoPlayers()));
    game.Step();
    EXPECT_THAT(myDiary.Take(), ElementsAre("created", "joined 1 of 2"));
    EXPECT_TRUE(mine.IsMasterClient());

    other.Connect(Players);
    game.Step();
    other.JoinRandomOrCreateRoom({{"matchType", std::string("quick")}}, TwoPlayers());
    game.Step();
    EXPECT_THAT(otherDiary.Take(), ElementsAre("master", "joined 2 of 2"));
    // Players are numbered in the order they came: the creator is 1, the one who joined is 2.
    EXPECT_THAT(myDiary.Take(), ElementsAre("entered 2"));
    EXPECT_EQ(mine.CurrentRoom()->name, other.CurrentRoom()->name);

    // The first map is what to write and the second what must be there already. No winner has been
    // set, so the condition fails and nobody is told.
    mine.SetRoomProperties({{"winner", 0}}, {{"winner", 1}});
    game.Step();
    EXPECT_TRUE(myDiary.Take().empty()) << "A write that expects what is not there is dropped";
    mine.SetRoomProperties({{"winner", 0}});
    game.Step();
    EXPECT_THAT(myDiary.Take(), ElementsAre("room 0"));
    EXPECT_THAT(otherDiary.Take(), ElementsAre("room 0"));

    // The first write against the empty winner wins; the second is silent, also to its writer.
    mine.SetRoomProperties({{"winner", 1}}, {{"winner", 0}});
    other.SetRoomProperties({{"winner", 2}}, {{"winner", 0}});
    // Only the other player receives an event: its sender's diary shows the property change and
    // nothing more. "with 2" counts the two values sent.
    other.RaiseEvent(31, {0.5F, true}, Delivery::Unreliable);
    game.Step();
    EXPECT_THAT(myDiary.Take(), ElementsAre("room 1", "event 31 from 2 with 2"));
    EXPECT_THAT(otherDiary.Take(), ElementsAre("room 1"));

    mine.LeaveRoom();
    // The room is gone as soon as the call returns, while the signals for it wait for the step.
    EXPECT_EQ(mine.CurrentRoom(), nullptr);
    game.Step();
    EXPECT_THAT(myDiary.Take(), ElementsAre("left", "master"));
    // The new master is announced before the departure, so a listener that hears of the departure
    // already has a master.
    EXPECT_THAT(otherDiary.Take(), ElementsAre("master is 2", "player left 1"));
    EXPECT_TRUE(other.IsMasterClient());

    mine.Disconnect();
    game.Step(70);
    EXPECT_THAT(myDiary.Take(), ElementsAre("gone ClosedByClient"));
}

TEST_F(RoomClientTest, OnlyTheRightRoomsAreJoined) {
    mine.Connect(Players);
    other.Connect({"app", "eu", "2"});
    game.Step();
    mine.JoinRandomOrCreateRoom({}, TwoPlayers());
    game.Step();
    other.JoinRandomOrCreateRoom({}, TwoPlayers());
    game.Step();
    EXPECT_THAT(otherDiary.Take(), ElementsAre("master", "created", "joined 1 of 2"))
        << "Another version never meets";

    // Both rooms are left, and the diaries emptied, so that the next part starts with no room
    // open.
    other.LeaveRoom();
    game.Step();
    mine.LeaveRoom();
    game.Step();
    myDiary.Take();
    otherDiary.Take();

    mine.CreateRoom("kennel", TwoPlayers("friend"));
    game.Step();
    EXPECT_THAT(myDiary.Take(), ElementsAre("created", "joined 1 of 2"));
    // The exact name does not help across versions: for this client the room does not exist.
    other.JoinRoom("kennel");
    game.Step();
    EXPECT_THAT(otherDiary.Take(), ElementsAre("join failed No such room"));

    RoomClient third{*game.realtime, RealtimeService::Rooms};
    Diary thirdDiary{third};
    QObject::connect(&game.app, &Application::BetweenFrames, &third, &RoomClient::Service);
    third.Connect(Players);
    game.Step();
    // "kennel" still has a free place, but its type is "friend", so a new room is created.
    third.JoinRandomOrCreateRoom({{"matchType", std::string("quick")}}, TwoPlayers());
    game.Step();
    EXPECT_THAT(thirdDiary.Take(), ElementsAre("master", "created", "joined 1 of 2"))
        << "A friend room is not quick";
    third.LeaveRoom();
    game.Step();
    // "kennel" is still held by its creator, so the name is taken. The third client had to leave
    // its own room before asking.
    third.CreateRoom("kennel", TwoPlayers("friend"));
    game.Step();
    EXPECT_THAT(thirdDiary.Take(), ElementsAre("left", "master", "create failed A room of that name exists"));
    // A closed room keeps its name and stays known, so the answer differs from the "No such room"
    // given to the other version.
    mine.CloseRoom();
    game.Step();
    third.JoinRoom("kennel");
    game.Step();
    EXPECT_THAT(thirdDiary.Take(), ElementsAre("join failed The room is closed"));
}

TEST_F(RoomClientTest, ALostServerGivesOneDisconnectAndTimeRunsOn) {
    mine.Connect(Players);
    game.Step();
    mine.JoinRandomOrCreateRoom({}, TwoPlayers());
    game.RunFor(1);
    myDiary.Take();
    // Read while connected, in milliseconds. The two seconds after the cut must still add about
    // 2000, so the clock has to run on without the server.
    const std::int32_t before = mine.ServerTime();

    game.realtime->CutAll();
    game.RunFor(2);
    // The room is left first and then the connection reported lost, once, though two seconds pass.
    EXPECT_THAT(myDiary.Take(), ElementsAre("left", "gone ClosedByServer"));
    EXPECT_NEAR(mine.ServerTime() - before, 2000, 50);

    game.realtime->isDown = true;
    ASSERT_TRUE(mine.Connect(Players));
    EXPECT_TRUE(mine.IsConnected()) << "Connecting counts as connected";
    game.RunFor(3);
    // A server that was never reached ends as Timeout, where one that was lost ended as
    // ClosedByServer. There is no "left", as there was no room.
    EXPECT_THAT(myDiary.Take(), ElementsAre("gone Timeout"));
    EXPECT_FALSE(mine.IsConnected());
}

}  // namespace
}  // namespace kestrun
