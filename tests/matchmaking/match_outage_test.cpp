#include <string>
#include <utility>
#include <vector>

#include "battle/game_battle_manager.h"
#include "engine/ui/input_field.h"
#include "engine/ui/picture.h"
#include "matchmaking/friend/friend_battle_manager.h"
#include "matchmaking/lobby_test.h"

namespace kestrun {
namespace {

/// Where a match between two players stands when something goes.
enum class Stage { Search, Entry, Countdown, Fight, Result };
/// What goes: the game's server, or the other player's program, which says no goodbye.
enum class Loss { Server, Opponent };

struct Row {
    Stage stage;
    Loss loss;
    bool isFriendBattle;
    bool opponentHosts;

    std::string Name() const {
        constexpr const char* stages[] = {"search", "entry", "countdown", "fight", "result"};
        return std::string(stages[static_cast<int>(stage)]) +
               (loss == Loss::Server ? ", server" : ", opponent") +
               (isFriendBattle ? ", friend battle" : ", quick match") +
               (opponentHosts ? ", the opponent hosts" : ", we host");
    }
};

constexpr auto FriendRoomNumber = "654321";

/// A match that loses its server or its opponent at one of its stages, and the player who is left finding
/// the way back to a lobby that works.
/// Of a friend battle or not, and whether the opponent hosts.
using MatchKind = std::pair<bool, bool>;

class MatchOutage : public LobbyTest, public testing::WithParamInterface<MatchKind> {
protected:
    MatchOutage() { AnswerMicrophone("allow"); }

    /// A match with nobody else gives no bot, and one after another they cost no energy, of which there
    /// is enough for two.
    void BeginMatch(const Row& row) {
        EnterLobby();
        quick->botMinWaitTime = quick->botMaxWaitTime = 1000;
        quick->randomMatchEnergyCost = 0;
        if (!row.isFriendBattle) {
            Tap("PvP");
        } else if (!row.opponentHosts) {
            Tap("FriendBattle");
            Tap("CreateRoom");
        } else {
            Tap("FriendBattle");
            Tap("JoinRoom");
            Named<InputField>("RoomIdInput").SetText(FriendRoomNumber);
            Tap("EnterRoom");
        }
        ASSERT_TRUE(RunUntil([] { return Rooms().InRoom(); }, 5));
    }
    /// What the other player's game does as the room's master: the battle for both, and its start.
    void OpponentEntersAsMaster() {
        ASSERT_TRUE(RunUntil([] { return LogCapture::TakeLines("non-master waiting") > 0; }, 5));
        opponent->CloseRoom();
        opponent->LoadSceneForRoom("Game");
        ASSERT_TRUE(RunUntil([this] { return InGame(); }, 1));
        opponent->SetRoomProperties(
            {{"battleStartTime", opponent->ServerTime() + 5000}, {"battleWinnerActor", 0}});
    }
    void OpponentJoins(const Row& row) {
        opponent.emplace(*realtime, RealtimeService::Rooms);
        QObject::connect(&app, &Application::BetweenFrames, &*opponent, &RoomClient::Service);
        opponent->nickName = "Rex";
        ASSERT_TRUE(opponent->ConnectLikeTheGame());
        ASSERT_TRUE(
            RunUntil([this] { return opponent->CurrentState() == RoomClient::State::OnMasterServer; }, 5));
        if (!row.isFriendBattle) {
            opponent->JoinRandomOrCreateRoom(QuickFilter, QuickRoom);
        } else if (row.opponentHosts) {
            opponent->CreateRoom(FriendRoomNumber, FriendRoom);
        } else {
            opponent->JoinRoom(TextOf("RoomId"));
        }
        ASSERT_TRUE(RunUntil([this] { return opponent->InRoom(); }, 5));
        opponent->PublishIdentity("0123456789abcdef0123456789abcdef", "Rex", 300, "avatar_05");
    }
    void RunTo(const Row& row) {
        const Stage stage = row.stage;
        if (row.opponentHosts) OpponentJoins(row);
        BeginMatch(row);
        if (stage == Stage::Search) return;
        if (!row.opponentHosts) OpponentJoins(row);
        ASSERT_TRUE(RunUntil([this] { return Shown("OpponentCard"); }, 2));
        if (stage == Stage::Entry) return;
        if (row.opponentHosts) OpponentEntersAsMaster();
        ASSERT_TRUE(RunUntil([this] { return InGame(); }, 5));
        Step(2);
        ASSERT_TRUE(RunUntil([this] { return Named("Countdown").IsActive(); }, 1));
        RunFor(1);
        if (stage == Stage::Countdown) return;
        ASSERT_TRUE(RunUntil([this] { return Named("Timer").IsActive(); }, 10));
        RunFor(1);
        if (stage == Stage::Fight) return;
        // The local player loses on the next frame.
        auto& battle = Named<GameBattleManager>("Battle");
        battle.tug.winRightFillThreshold = Named<Picture>("Bar").FillAmount();
        ASSERT_TRUE(RunUntil([this] { return Named("ResultPopup").IsActive(); }, 10));
    }
    void Lose(Loss loss) {
        if (loss == Loss::Opponent) return opponent.reset();
        realtime->isDown = true;
        http->isDown = true;
    }
    /// Takes whatever way back the screen offers, until the lobby is idle; the seconds that took. A battle
    /// that has lost its room or its opponent plays on to its end.
    std::optional<double> FindTheWayBack() {
        return RunUntil(
            [this] {
                if (app.scenes.ActiveName() == "Game" && Named("ResultPopup").IsActive()) {
                    Tap("BackToLobby");
                } else if (app.scenes.ActiveName() == "Sanh") {
                    for (const QString popup : {"Play_Matching", "CreateRoomPopup"}) {
                        if (Shown(popup)) Tap(popup + "Close");
                    }
                }
                return app.scenes.ActiveName() == "Sanh" && !Shown("Play_Matching") &&
                       !Shown("CreateRoomPopup") && !Named<PvpMatchmakingManager>("Matchmaking").IsBusy() &&
                       !Named<FriendBattleManager>("Matchmaking").IsFriendBattleActive();
            },
            90);
    }
    /// With the server up, the lobby's PvP button starts a search again.
    void ExpectALobbyThatWorks() {
        realtime->isDown = false;
        http->isDown = false;
        FindManagers();
        quick->randomMatchEnergyCost = 0;
        RunFor(1);
        Tap("PvP");
        EXPECT_TRUE(RunUntil([] { return Rooms().InRoom(); }, 10)) << "a new search";
        Tap("Play_MatchingClose");
        EXPECT_TRUE(RunUntil([this] { return !Shown("Play_Matching") && !Rooms().InRoom(); }, 5));
    }
    /// Ready for the next row.
    void Part() {
        opponent.reset();
        Rooms().Disconnect();
        RunFor(1.5);
        LogCapture::TakeWarnings("[Leaderboard]");
        LogCapture::TakeWarnings("[Energy]");
        LogCapture::TakeWarnings("[Photon]");
    }

    std::optional<MatchPeer> opponent;
};

/// Every stage and each loss; before the opponent is there, only the server can go.
std::vector<Row> AllRows(MatchKind kind) {
    const auto [isFriendBattle, opponentHosts] = kind;
    std::vector<Row> rows;
    for (const Stage stage : {Stage::Search, Stage::Entry, Stage::Countdown, Stage::Fight, Stage::Result}) {
        for (const Loss loss : {Loss::Server, Loss::Opponent}) {
            if (stage != Stage::Search || (loss == Loss::Server && !opponentHosts))
                rows.push_back({stage, loss, isFriendBattle, opponentHosts});
        }
    }
    return rows;
}

TEST_P(MatchOutage, ThePlayerLeftAloneAtAnyStageFindsTheWayBackToALobbyThatWorks) {
    for (const Row& row : AllRows(GetParam())) {
        SCOPED_TRACE(row.Name());
        RunTo(row);
        if (HasFatalFailure()) return;
        Lose(row.loss);
        const std::optional<double> back = FindTheWayBack();
        ASSERT_TRUE(back) << "stuck in " << app.scenes.ActiveName().toStdString();
        // At worst after a battle played out alone.
        EXPECT_LT(*back, 40);
        ExpectALobbyThatWorks();
        Part();
    }
}

// Both kinds of match, with either end as the room's master.
INSTANTIATE_TEST_SUITE_P(EitherKindEitherHost, MatchOutage,
                         testing::Values(MatchKind{false, false}, MatchKind{false, true},
                                         MatchKind{true, false}, MatchKind{true, true}),
                         [](const testing::TestParamInfo<MatchKind>& info) {
                             return std::string(info.param.first ? "Friend" : "Quick") +
                                    (info.param.second ? "TheyHost" : "WeHost");
                         });

}  // namespace
}  // namespace kestrun
