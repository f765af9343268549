#include <string>
#include <utility>
#include <vector>

#include "battle/game_battle_manager.h"
#include "community/announcements/battle_win_announcement_manager.h"
#include "core/player/match_player_data.h"
#include "core/scores/player_stats_tracker.h"
#include "engine/ui/input_field.h"
#include "engine/ui/picture.h"
#include "matchmaking/friend/friend_battle_manager.h"
#include "matchmaking/lobby_test.h"

namespace kestrun {
namespace {

/// Where a match between two players stands when something goes. Load is the moment the battle scene
/// comes, before its first frame.
enum class Stage { Search, Entry, Load, Countdown, Fight, Result };
/// What goes: the game's server, or the other player's program, which says no goodbye, or only what that
/// program does: it stays in the room as its master and does nothing more.
enum class Loss { Server, Opponent, Silence };

struct Row {
    Stage stage;
    Loss loss;
    bool isFriendBattle;
    bool opponentHosts;

    std::string Name() const {
        constexpr const char* stages[] = {"search", "entry", "load", "countdown", "fight", "result"};
        constexpr const char* losses[] = {", server", ", opponent", ", silent master"};
        return std::string(stages[static_cast<int>(stage)]) + losses[static_cast<int>(loss)] +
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
            // The number that the server drew for the opponent's room.
            Named<InputField>("RoomIdInput").SetText(opponent->CurrentRoom()->name);
            Tap("EnterRoom");
        }
        ASSERT_TRUE(RunUntil([] { return Rooms().InRoom(); }, 5));
    }
    /// What the other player's game does as the room's master: the battle for both, and its start.
    void OpponentEntersAsMaster(bool writesStart) {
        ASSERT_TRUE(RunUntil([] { return LogCapture::TakeLines("non-master waiting") > 0; }, 5));
        opponent->CloseRoom();
        opponent->LoadSceneForRoom("Game");
        ASSERT_TRUE(RunUntil([this] { return InGame(); }, 1));
        if (!writesStart) return;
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
        if (row.opponentHosts) OpponentEntersAsMaster(stage != Stage::Load && row.loss != Loss::Silence);
        ASSERT_TRUE(RunUntil([this] { return InGame(); }, 5));
        if (stage == Stage::Load) return;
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
        if (loss == Loss::Silence) return;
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
        // A lobby that loads while the server is down.
        LogCapture::TakeWarnings("[Chat]");
        LogCapture::TakeWarnings("[Update]");
    }

    /// What a battle leaves behind on both sides: the local score and matches, and at the server any score
    /// submitted for either player and any announcement sent.
    struct Tally {
        int score = 0;
        int matches = 0;
        int submits = 0;
        int announcements = 0;
        bool operator==(const Tally&) const = default;
    };
    Tally Count() const {
        return {MatchPlayerData::PlayerScore(),
                PlayerStatsTracker::PvpMatches() + PlayerStatsTracker::FriendMatches(),
                http->Count("submit_score") + http->Count("submit_bot_score"),
                realtime->Count("battle_win.template") +
                    static_cast<int>(BattleWinAnnouncementManager::Queues().PendingOutgoingMessages.size())};
    }

    std::optional<MatchPeer> opponent;
};

/// Every stage and each loss; before the opponent is there, only the server can go, and as the battle scene
/// comes, only the server is tried. A silent master is one that does not load the battle, or does not start
/// it.
std::vector<Row> AllRows(MatchKind kind) {
    const auto [isFriendBattle, opponentHosts] = kind;
    std::vector<Row> rows;
    for (const Stage stage :
         {Stage::Search, Stage::Entry, Stage::Load, Stage::Countdown, Stage::Fight, Stage::Result}) {
        for (const Loss loss : {Loss::Server, Loss::Opponent, Loss::Silence}) {
            const bool taken = loss == Loss::Silence
                                   ? opponentHosts && (stage == Stage::Entry || stage == Stage::Countdown)
                               : stage == Stage::Search ? loss == Loss::Server && !opponentHosts
                               : stage == Stage::Load   ? loss == Loss::Server
                                                        : true;
            if (taken) rows.push_back({stage, loss, isFriendBattle, opponentHosts});
        }
    }
    return rows;
}

/// The rows in which no battle begins although an opponent was taken: back in the lobby, the player is told
/// that the room did not respond, and nothing is counted on either side.
bool EndsBeforeAnyBattle(const Row& row) {
    return row.loss == Loss::Silence || row.stage == Stage::Load;
}

TEST_P(MatchOutage, ThePlayerLeftAloneAtAnyStageFindsTheWayBackToALobbyThatWorks) {
    for (const Row& row : AllRows(GetParam())) {
        SCOPED_TRACE(row.Name());
        const Tally before = Count();
        RunTo(row);
        if (HasFatalFailure()) return;
        Lose(row.loss);
        const std::optional<double> back = FindTheWayBack();
        ASSERT_TRUE(back) << "stuck in " << app.scenes.ActiveName().toStdString();
        // At worst after a battle played out alone.
        EXPECT_LT(*back, 40);
        if (EndsBeforeAnyBattle(row)) {
            // A lobby shows what the battle left for it on its first frame.
            Step();
            EXPECT_THAT(ShownToasts(), testing::Contains("Room not responding"));
            EXPECT_EQ(Count(), before) << "points, matches, submissions and announcements";
            if (opponent && opponent->InRoom()) {
                EXPECT_FALSE(opponent->CurrentRoom()->properties.FindInt("battleWinnerActor").value_or(0))
                    << "the other side has no winner";
            }
        }
        // A silent master still holds its room, which a new search would find again.
        if (row.loss == Loss::Silence) opponent.reset();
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
