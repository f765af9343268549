#include <sqlite3.h>

#include <QtTest/qtestkeyboard.h>
#include <QtTest/qtestmouse.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
#include <map>
#include <random>

#include "app/monkey_rival.h"
#include "app/startup.h"
#include "core/player/match_player_data.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/popup_closer.h"
#include "game_test.h"
#include "matchmaking/permission/microphone_permission_helper.h"
#include "services/device/permissions.h"
#include "services/rooms/game_rooms.h"

namespace kestrun {
namespace {

/// What one run went through.
struct MonkeyTally {
    int steps = 0;
    int aimedTaps = 0;
    int blindTaps = 0;
    int keys = 0;
    int waits = 0;
    int adsEnded = 0;
    int battlesEntered = 0;
    int humanBattles = 0;
    int friendBattles = 0;
    int friendRoomsCreated = 0;
    int friendRoomsJoined = 0;
    int microphoneAnswers = 0;
    int microphoneRefusals = 0;
    int lobbiesEntered = 0;
    int checkpoints = 0;
    int wayBackActions = 0;
    int takenWarnings = 0;
    std::map<std::string, int> faults;
    /// A digest of every action and where it led, to tell two runs apart.
    std::size_t trace = 0;
};

/// The failures of transfers that a failing or stalling server causes, and nothing else does.
const std::vector<QString>& TransferFailures() {
    static const std::vector<QString> errors{"Connection refused", "Request timeout", "HTTP 500", "HTTP 503",
                                             // After a failed first attempt.
                                             "Retrying leaderboard without player_uid"};
    return errors;
}

/// Replies that arrive whole but are no record of theirs; each may cost its caller one warning.
const std::vector<HttpResponse>& BrokenReplies() {
    static const std::vector<HttpResponse> replies{
        {"", "<html>busy</html>"}, {"", "{\"status\":\"ok\""}, {"", "[]"}, {"", {}}};
    return replies;
}

/// A seeded player who taps, types and waits at random, while the server fails, stalls and returns.
class MonkeyRun {
public:
    MonkeyRun(TestGame& game, std::uint32_t seed)
        : game(game),
          seed(seed),
          dice(seed),
          rival(
              game, dice, [this](const std::string& action) { Note(action); }, [this] { return Stage(); }) {
        game.app.random = Random(seed);
        // The server draws its bots by SQLite's random(), whose generator is the process's own.
        sqlite3_test_control(SQLITE_TESTCTRL_PRNG_SEED, static_cast<int>(seed), nullptr);
        // The quick match costs energy: a fast refill keeps the battles coming.
        game.http->server.settings.energy.recovery_seconds = 2;
        // The rival is known to the server with more points than its battles here can take, so that the
        // server counts each loss of it in full, as the winner's result shows it.
        Api& server = game.http->server;
        server.players.Add({std::string(MonkeyRival::Uid), "Rex", "avatar_01"}, FakeHttp::Now());
        while (server.players.Score(std::string(MonkeyRival::Uid)) < 5000)
            server.players.ChangeScore(std::string(MonkeyRival::Uid), 60);
        SetMicrophonePermission(Chance(0.5) ? "allow" : "");
        game.microphone->sound = NoiseBursts(3);
        StartGame(game.app);
        CountRooms();
        Advance(1, TestGame::FrameSeconds);
        nextHttpFault = nextRealtimeFault = game.app.time.real + Uniform(2, 10);
    }

    void Step() {
        ++tally.steps;
        StartOrEndFaults();
        if (Chance(0.015)) ChangeMicrophonePermission();
        if (const auto ad = game.ads->Showing(); ad && Chance(0.5)) {
            // The ad's own screen, which only its close or its end leaves.
            Chance(0.5) ? ad->WatchToTheEnd() : ad->CloseEarly();
            ++tally.adsEnded;
            Note("ad ended");
        } else if (const double choice = Uniform(0, 1); choice < 0.25) {
            GoOn();
        } else if (choice < 0.4) {
            TapAimed();
        } else if (choice < 0.6) {
            TapAnywhere();
        } else if (choice < 0.75) {
            PressKey();
        } else {
            Wait();
        }
        Advance(1, TestGame::FrameSeconds);
        JudgeWarnings();
    }

    /// From wherever the monkey left it, the way a player goes back once the server has returned: the
    /// ad's close, the result's back button, a refusal of the microphone, Escape and the clock. True once the
    /// lobby answers.
    bool ReturnToLobby() {
        EndHttpFault();
        EndRealtimeFault();
        ++tally.checkpoints;
        for (int action = 0; action < 240; ++action) {
            if (LobbyAnswers()) return true;
            ++tally.wayBackActions;
            if (const auto ad = game.ads->Showing()) {
                ad->CloseEarly();
            } else if (Shown("BackToLobby")) {
                Click(game.ScreenPoint("BackToLobby"));
            } else if (Shown("PermissionDialog")) {
                // A question that only an answer closes, as the phone's own.
                Click(game.ScreenPoint("Deny"));
            } else if (game.app.scenes.ActiveName() == "Sanh") {
                QTest::keyClick(&game.app.stage, Qt::Key_Escape);
            }
            Advance(0.5, TestGame::FrameSeconds);
            JudgeWarnings();
        }
        return false;
    }

    /// For a failure's message: the seed reruns it, the step and the recent actions find the place.
    std::string Where() const {
        std::string where = "seed " + std::to_string(seed) + ", step " + std::to_string(tally.steps) +
                            ", scene " + game.app.scenes.ActiveName().toStdString() + "; last actions:";
        for (const std::string& action : recent) where += "\n  " + action;
        return where;
    }

    /// The other player's way back, after the monkey's: out of every room, where a search finds one.
    bool RivalReturnsToLobby() {
        const bool back = rival.ReturnToLobby();
        JudgeWarnings();
        return back;
    }

    void Report() const {
        std::string faults;
        for (const auto& [kind, count] : tally.faults) faults += " " + kind + " " + std::to_string(count);
        std::printf(
            "[Monkey] seed %u: %d steps (%d aimed taps, %d blind taps, %d keys, %d waits, %d ads ended), "
            "%.0f s of game time, %d battles (%d against a human, %d of them in friend rooms) and %d "
            "lobbies entered, %d friend rooms created and %d joined, %d microphone answers of which %d "
            "refusals, %d checkpoints reached in %d actions, %d warnings taken; server faults:%s\n",
            seed, tally.steps, tally.aimedTaps, tally.blindTaps, tally.keys, tally.waits, tally.adsEnded,
            game.app.time.real, tally.battlesEntered, tally.humanBattles, tally.friendBattles,
            tally.lobbiesEntered, tally.friendRoomsCreated, tally.friendRoomsJoined, tally.microphoneAnswers,
            tally.microphoneRefusals, tally.checkpoints, tally.wayBackActions, tally.takenWarnings,
            faults.c_str());
        const MonkeyRival::Tally& other = rival.tally;
        std::string leaves, vanishes;
        for (const auto& [stage, count] : other.leaves) leaves += " " + stage + " " + std::to_string(count);
        for (const auto& [stage, count] : other.vanishes)
            vanishes += " " + stage + " " + std::to_string(count);
        std::printf(
            "[Monkey] seed %u, the other player: %d connects, %d searches, %d friend rooms created and %d "
            "joined, %d battles loaded as master, %d barks, %d results claimed; left at:%s; vanished at:%s\n",
            seed, other.connects, other.searches, other.friendRoomsCreated, other.friendRoomsJoined,
            other.battlesLoaded, other.barks, other.claims, leaves.c_str(), vanishes.c_str());
    }

    MonkeyTally tally;

private:
    double Uniform(double low, double high) { return dice.Uniform(low, high); }
    int Below(int count) { return dice.Below(count); }
    bool Chance(double probability) { return dice.Chance(probability); }

    /// Where a match stands, for the tally of where the other player went.
    std::string Stage() const {
        if (game.app.scenes.ActiveName() == "Game") {
            if (Shown("ResultPopup")) return "result";
            return Shown("Timer") ? "fight" : "countdown";
        }
        if (Shown("OpponentCard")) return "entry";
        for (const QString popup : {"Play_Matching", "CreateRoomPopup", "JoinRoomPopup"}) {
            if (Shown(popup)) return "search";
        }
        return "lobby";
    }

    /// Friend rooms as the game's own client makes and enters them: the creator is told of both.
    void CountRooms() {
        const auto isFriendRoom = [] {
            const Room* room = Rooms().CurrentRoom();
            const Value* type = room ? room->properties.Find(MatchPlayerData::MatchTypeProperty) : nullptr;
            return type && *type == Value(std::string(MatchPlayerData::FriendMatchType));
        };
        QObject::connect(&Rooms(), &RoomClient::CreatedRoom, &game.app, [this, isFriendRoom] {
            createdLast = isFriendRoom();
            tally.friendRoomsCreated += createdLast;
        });
        QObject::connect(&Rooms(), &RoomClient::JoinedRoom, &game.app, [this, isFriendRoom] {
            tally.friendRoomsJoined += isFriendRoom() && !std::exchange(createdLast, false);
        });
    }

    void SetMicrophonePermission(const QString& stored) {
        game.app.settings.SetString(Permissions::KeyOf(MicrophonePermissionHelper::MicrophonePermission),
                                    stored);
    }
    /// The player grants or takes back the permission in the system's settings, or has it asked again;
    /// mostly grants it, since a player refused every match goes there to play.
    void ChangeMicrophonePermission() {
        const char* answer = Chance(0.6) ? "allow" : Chance(0.6) ? "" : "never";
        Note(std::string("microphone permission set to \"") + answer + "\"");
        SetMicrophonePermission(answer);
    }

    void Note(const std::string& action) {
        const std::string line = "step " + std::to_string(tally.steps) + " at " +
                                 std::to_string(game.app.time.real) + " s in " +
                                 game.app.scenes.ActiveName().toStdString() + ": " + action;
        tally.trace = std::hash<std::string>()(line) ^ (tally.trace * 31);
        if (qEnvironmentVariableIsSet("KESTRUN_MONKEY_TRACE")) std::fprintf(stderr, "%s\n", line.c_str());
        recent.push_back(line);
        if (recent.size() > 12) recent.erase(recent.begin());
    }

    /// Frames of one length, as a busy machine might give them, watching the scene change.
    void Advance(double seconds, double frameSeconds) {
        for (double left = seconds; left > 0; left -= frameSeconds) {
            game.microphone->Deliver(frameSeconds);
            game.voiceAudio->Deliver(frameSeconds);
            // The other player plays on between the monkey's actions, and on its way back too.
            rival.Act(frameSeconds);
            game.app.Step(frameSeconds);
            game.http->TimeOut();
            const QString scene = game.app.scenes.ActiveName();
            if (scene != lastScene) {
                if (scene == "Game") {
                    ++tally.battlesEntered;
                    const bool isHuman = !game.app.settings.GetInt("MatchOpponentIsBot");
                    tally.humanBattles += isHuman;
                    tally.friendBattles += isHuman && MatchPlayerData::CurrentMatchType() == "friend";
                    Note("battle against " + game.app.settings.GetString("MatchOpponentName").toStdString() +
                         (game.app.settings.GetInt("MatchOpponentIsBot") ? ", a bot" : ", a player"));
                }
                if (scene == "Sanh") ++tally.lobbiesEntered;
                lastScene = scene;
            }
        }
    }

    bool Shown(const QString& name) const {
        const GameObject* object = game.app.scenes.FindByName(name);
        return object && object->IsActiveInHierarchy() && object->isVisible();
    }

    void Click(QPoint point) { QTest::mouseClick(&game.app.stage, Qt::LeftButton, {}, point); }

    /// At the middle of a button on screen, so that the run gets somewhere.
    void TapAimed() {
        std::vector<Button*> shown;
        const QRectF window(QPointF(), game.app.stage.size());
        for (Button* button : game.app.scenes.FindAll<Button>()) {
            if (!button->IsActiveInHierarchy() || !button->isVisible() || !button->IsInteractable()) continue;
            if (window.contains(button->mapToScene(button->boundingRect().center()))) shown.push_back(button);
        }
        if (shown.empty()) return TapAnywhere();
        const Button& button = *shown[Below(static_cast<int>(shown.size()))];
        ++tally.aimedTaps;
        Note("tap " + button.Name().toStdString());
        Click(button.mapToScene(button.boundingRect().center()).toPoint());
    }

    /// What takes the game on: into a battle from the lobby, through it and back.
    void GoOn() {
        if (Shown("BackToLobby")) return TapNamed("BackToLobby");
        if (Shown("PermissionDialog")) {
            return TapNamed(Chance(0.7) ? "Allow" : Chance(0.6) ? "Deny" : "Never");
        }
        if (Shown("JoinRoomPopup")) return TypeRoomNumber();
        if (Shown("FriendBattlePopup")) {
            if (Chance(0.5)) return TapNamed("CreateRoom");
            rival.MaySearchToo();
            rival.MayHost();
            return TapNamed("JoinRoom");
        }
        if (Shown("CreateRoomPopup")) rival.MayJoin(game.Named<Label>("RoomId").Text());
        if (game.app.scenes.ActiveName() != "Sanh" || Shown("Play_Matching") || Shown("CreateRoomPopup")) {
            ++tally.waits;
            Note("wait for the game");
            return Advance(Uniform(2, 8), TestGame::FrameSeconds);
        }
        if (!game.app.State<std::vector<PopupCloser*>>().empty()) {
            ++tally.keys;
            Note("key Escape to close");
            return QTest::keyClick(&game.app.stage, Qt::Key_Escape);
        }
        if (Chance(0.4)) return TapNamed("FriendBattle");
        rival.MaySearchToo();
        TapNamed("PvP");
    }

    /// Into the join popup's field, the number the other player told or one of the player's own making.
    void TypeRoomNumber() {
        const QString told = rival.ToldNumber();
        const QString number = !told.isEmpty() && Chance(0.85) ? told : Chance(0.7) ? dice.RoomNumber() : " ";
        TapNamed("RoomIdInput");
        if (Chance(0.85)) {
            for (int key = 0; key < 8; ++key) QTest::keyClick(&game.app.stage, Qt::Key_Backspace);
        }
        Note("type \"" + number.toStdString() + "\"");
        for (const QChar character : number) QTest::keyClick(&game.app.stage, character.toLatin1());
        TapNamed("EnterRoom");
    }

    void TapNamed(const QString& name) {
        ++tally.aimedTaps;
        Note("tap " + name.toStdString());
        Click(game.ScreenPoint(name));
    }

    void TapAnywhere() {
        const QPoint point(Below(game.app.stage.width()), Below(game.app.stage.height()));
        ++tally.blindTaps;
        Note("tap at " + std::to_string(point.x()) + "," + std::to_string(point.y()));
        Click(point);
    }

    void PressKey() {
        static const std::vector<std::pair<Qt::Key, const char*>> keys{{Qt::Key_Escape, "Escape"},
                                                                       {Qt::Key_Return, "Return"},
                                                                       {Qt::Key_Back, "Back"},
                                                                       {Qt::Key_Backspace, "Backspace"},
                                                                       {Qt::Key_A, "A"},
                                                                       {Qt::Key_K, "K"},
                                                                       {Qt::Key_7, "7"}};
        const auto& [key, name] = keys[Below(static_cast<int>(keys.size()))];
        ++tally.keys;
        Note(std::string("key ") + name);
        QTest::keyClick(&game.app.stage, key);
    }

    /// Mostly a moment, now and then long enough for a battle to run out.
    void Wait() {
        const double seconds = Chance(0.85)  ? Uniform(0.05, 2)
                               : Chance(0.8) ? Uniform(2, 10)
                                             : Uniform(10, 40);
        const double frame = std::array{TestGame::FrameSeconds, 1.0 / 30, 1.0 / 12}[Below(3)];
        ++tally.waits;
        Note("wait " + std::to_string(seconds) + " s in frames of " + std::to_string(frame) + " s");
        Advance(seconds, frame);
    }

    void StartOrEndFaults() {
        const double now = game.app.time.real;
        if (httpFault.empty() && now >= nextHttpFault) StartHttpFault();
        if (!httpFault.empty() && now >= httpFaultEnds) EndHttpFault();
        if (realtimeFault.empty() && now >= nextRealtimeFault) StartRealtimeFault();
        if (!realtimeFault.empty() && now >= realtimeFaultEnds) EndRealtimeFault();
    }

    void StartHttpFault() {
        static const std::vector<const char*> kinds{"http down", "http errors", "http stall"};
        httpFault = kinds[Below(static_cast<int>(kinds.size()))];
        httpFaultEnds = game.app.time.real + Uniform(1, 15);
        ++tally.faults[httpFault];
        Note("server fault: " + httpFault);
        FakeHttp& http = *game.http;
        if (httpFault == "http down") http.isDown = true;
        if (httpFault == "http stall") http.stalls = true;
        if (httpFault == "http errors") {
            static const std::vector<HttpResponse> errors{{"HTTP 500", "Internal Server Error"},
                                                          {"HTTP 503", {}}};
            for (int count = 1 + Below(8); count > 0; --count) {
                const bool broken = Chance(0.6);
                const auto& from = broken ? BrokenReplies() : errors;
                http.scripted.push_back(from[Below(static_cast<int>(from.size()))]);
                scriptedBroken.push_back(broken);
            }
        }
    }

    void EndHttpFault() {
        if (httpFault.empty()) return;
        Note("server back from " + httpFault);
        game.http->isDown = false;
        CountBrokenRepliesServed();
        game.http->scripted.clear();
        scriptedBroken.clear();
        game.http->Release();
        httpFault.clear();
        nextHttpFault = game.app.time.real + Uniform(2, 20);
    }

    void StartRealtimeFault() {
        static const std::vector<const char*> kinds{"realtime down", "realtime stall", "realtime cut",
                                                    "voice down"};
        realtimeFault = kinds[Below(static_cast<int>(kinds.size()))];
        realtimeFaultEnds = game.app.time.real + Uniform(1, 15);
        ++tally.faults[realtimeFault];
        Note("server fault: " + realtimeFault);
        FakeRealtime& realtime = *game.realtime;
        if (realtimeFault == "realtime down") realtime.isDown = true;
        if (realtimeFault == "realtime stall") realtime.isStalled = true;
        if (realtimeFault == "voice down") realtime.voiceIsDown = true;
        if (realtimeFault == "realtime cut") realtime.CutAll();
    }

    void EndRealtimeFault() {
        if (realtimeFault.empty()) return;
        Note("server back from " + realtimeFault);
        game.realtime->isDown = game.realtime->isStalled = game.realtime->voiceIsDown = false;
        realtimeFault.clear();
        nextRealtimeFault = game.app.time.real + Uniform(2, 20);
    }

    /// The lobby scene, with nothing over it, whose settings button opens its popup and Escape closes it.
    bool LobbyAnswers() {
        if (game.app.scenes.ActiveName() != "Sanh" || game.ads->Showing()) return false;
        if (!game.app.State<std::vector<PopupCloser*>>().empty() || !Shown("OpenSettings")) return false;
        Click(game.ScreenPoint("OpenSettings"));
        Advance(2 * TestGame::FrameSeconds, TestGame::FrameSeconds);
        const bool opened = Shown("SettingsPopup");
        QTest::keyClick(&game.app.stage, Qt::Key_Escape);
        Advance(2 * TestGame::FrameSeconds, TestGame::FrameSeconds);
        return opened && !Shown("SettingsPopup");
    }

    /// Those scripted replies that the game has had.
    void CountBrokenRepliesServed() {
        while (scriptedBroken.size() > game.http->scripted.size()) {
            brokenRepliesServed += scriptedBroken.front();
            scriptedBroken.pop_front();
        }
    }

    /// A warning that no server fault explains fails the run here, where its step is known: a failed
    /// transfer's, or one for each broken reply served besides the reader's note on it.
    void JudgeWarnings() {
        CountBrokenRepliesServed();
        const int refusals = LogCapture::TakeLines("microphone permission: False");
        tally.microphoneRefusals += refusals;
        tally.microphoneAnswers += refusals + LogCapture::TakeLines("microphone permission: True");
        for (const QString& warning : LogCapture::TakeAllWarnings()) {
            const bool failedTransfer = std::ranges::any_of(
                TransferFailures(), [&](const QString& error) { return warning.contains(error); });
            // The reader's note on an unreadable reply comes before its caller's own warning about it.
            const bool readerNote =
                warning.contains("parse failed", Qt::CaseInsensitive) || warning.contains("unreadable");
            if (failedTransfer || brokenRepliesServed > 0) {
                if (!failedTransfer && !readerNote) --brokenRepliesServed;
                ++tally.takenWarnings;
            } else {
                ADD_FAILURE() << "Unexpected warning: " << warning.toStdString() << "\n" << Where();
            }
        }
    }

    TestGame& game;
    std::uint32_t seed;
    MonkeyDice dice;
    MonkeyRival rival;
    /// The game's client has just created a room, whose joined event follows.
    bool createdLast = false;
    std::vector<std::string> recent;
    QString lastScene;
    std::deque<bool> scriptedBroken;
    int brokenRepliesServed = 0;
    std::string httpFault;
    std::string realtimeFault;
    double nextHttpFault = 0;
    double httpFaultEnds = 0;
    double nextRealtimeFault = 0;
    double realtimeFaultEnds = 0;
};

/// KESTRUN_MONKEY_SEED reruns one seed, KESTRUN_MONKEY_STEPS makes the run longer, and
/// KESTRUN_MONKEY_TRACE prints each action.
std::uint32_t SeedFromEnvironment(std::uint32_t fallback) {
    bool ok = false;
    const std::uint32_t seed = qEnvironmentVariable("KESTRUN_MONKEY_SEED").toUInt(&ok);
    return ok ? seed : fallback;
}

int StepsFromEnvironment(int fallback) {
    bool ok = false;
    const int steps = qEnvironmentVariableIntValue("KESTRUN_MONKEY_STEPS", &ok);
    return ok ? steps : fallback;
}

class Monkey : public testing::Test, public LogCapture {
protected:
    /// The run, with the lobby reached again at each of its checkpoints and at its end.
    MonkeyTally Run(std::uint32_t seed, int steps, int checkpoints) {
        TestGame game;
        MonkeyRun run(game, seed);
        for (int checkpoint = 1; checkpoint <= checkpoints; ++checkpoint) {
            while (run.tally.steps < steps * checkpoint / checkpoints && !HasFailure()) run.Step();
            EXPECT_TRUE(run.ReturnToLobby()) << "The lobby cannot be reached again\n" << run.Where();
            EXPECT_TRUE(run.RivalReturnsToLobby()) << "The other player cannot search again\n" << run.Where();
            if (HasFailure()) break;
        }
        run.Report();
        return run.tally;
    }
};

TEST_F(Monkey, CrossesTheGameManyTimesWhileTheServerFailsAndAlwaysFindsTheLobbyAgain) {
    // Against bots and the other player, in quick matches and friend rooms, with the microphone at times
    // refused.
    const MonkeyTally tally = Run(SeedFromEnvironment(20261230), StepsFromEnvironment(800), 4);
    EXPECT_GE(tally.battlesEntered, 5);
    EXPECT_GE(tally.lobbiesEntered, tally.battlesEntered);
    if (!qEnvironmentVariableIsSet("KESTRUN_MONKEY_SEED")) {
        // The default run crosses each way in; another seed may miss one without any fault of the game.
        EXPECT_GE(tally.humanBattles, 3) << "matches that met the other player";
        EXPECT_GE(tally.friendBattles, 1);
        EXPECT_GE(tally.friendRoomsCreated + tally.friendRoomsJoined, 3);
        EXPECT_GE(tally.microphoneRefusals, 1);
    }
    EXPECT_GE(tally.faults.size(), 7u) << "every kind of server fault";
}

TEST_F(Monkey, TheSameSeedMakesTheSameRun) {
    const std::uint32_t seed = SeedFromEnvironment(7);
    const MonkeyTally first = Run(seed, 150, 1);
    const MonkeyTally second = Run(seed, 150, 1);
    EXPECT_EQ(first.trace, second.trace);
    EXPECT_EQ(first.steps, second.steps);
    EXPECT_EQ(first.battlesEntered, second.battlesEntered);
}

}  // namespace
}  // namespace kestrun
