/*
 * Plays whole battles in the loaded "Game" scene against a bot and checks what the player sees,
 * what is saved locally and what the fake server ends up with. A test first sets the fakes
 * (microphone, realtime, server), enters the battle, may then adjust the manager's tuning fields,
 * and steps frames through countdown, fight, end and result. Sound from the fake microphone pushes
 * the bar one way and the bot's barks push it the other, so the choice of sound and bot strength
 * decides the winner. Points are counted twice, locally and by the server, and several tests make
 * the two disagree.
 */
#include "battle/game_battle_manager.h"

#include "battle/battle_scene.h"
#include "community/announcements/battle_win_announcement_manager.h"
#include "core/player/match_player_data.h"
#include "core/scores/leaderboard_api_client.h"
#include "game_test.h"

namespace kestrun {
namespace {

/// The real scene "Game".
class Battle : public BattleScene {
protected:
    // Prepares both sides before the scene loads: the server has handed out the bot, and the
    // opponent is stored for the battle to find. The hook is passed on to TakeScene for changes
    // that must be in place before the battle's first frame. The tags in the bot's name are
    // deliberate: labels show them literally, while announcements carry the name as "bRex/b".
    void EnterAgainst(
        int strength, const std::function<void()>& beforeFirstFrame = [] {}) {
        const BotOpponentProfile bot("bot_014", "<b>Rex</b>", 400, "avatar_07", strength);
        HandBotOnServer();
        MatchPlayerData::SaveBotOpponent(&bot);
        app.scenes.Load("Game");
        TakeScene(beforeFirstFrame);
    }

    /// As the quick match leaves the server: a match paid for in energy, and the bot handed out.
    void HandBotOnServer() {
        const std::string uid = MatchPlayerData::PlayerUid().toStdString();
        // One hand-out covers one result. Once its points are claimed, a further submission is
        // refused with "no such bot battle", so a test that submits several results must call this
        // before each.
        http->server.botBattles.Pay(uid);
        http->server.botBattles.Hand(uid, "bot_014");
    }

    /// A bot that never gets round to barking.
    void EnterAgainstSilence() {
        // The pause is set before the first frame, so no ordinary pause can be drawn first. At 1e6
        // it outlasts any battle here, which leaves the microphone as the one thing that moves the
        // bar.
        EnterAgainst(1, [this] { battle->bot.botMinPause = battle->bot.botMaxPause = 1e6; });
    }

    /// Winner and loser of each announcement still waiting for its transport.
    static QStringList Announced() {
        // Sees undelivered messages only, so the tests that use it take realtime down first to
        // keep the announcement in the queue.
        QStringList names;
        for (const auto& map : BattleWinAnnouncementManager::Queues().PendingOutgoingMessages) {
            names << map.Text("w") + " beat " + map.Text("l");
        }
        return names;
    }

    // Joins the result screen into one string: outcome, both point changes, both powers,
    // opponent's name, then the local and the opponent's rank sprite. An empty part still gets its
    // separator, so a missing local rank shows as two spaces in a row.
    QString Result() const {
        const GameResultUI& ui = *battle->resultUI;
        QStringList shown;
        for (const auto& label : {ui.resultText, ui.localPointChangeText, ui.opponentPointChangeText,
                                  ui.localPowerText, ui.opponentPowerText, ui.opponentNameText}) {
            shown << label->Text();
        }
        return (shown << ui.localRankImage->GetSprite() << ui.opponentRankImage->GetSprite()).join(' ');
    }
};

TEST_F(Battle, CountsDownDeafThenStartsTheClock) {
    microphone->sound = NoiseBursts();
    EnterAgainst(100);
    EXPECT_EQ(battle->leftPlayerSlot->nameText->Text(), MatchPlayerData::PlayerName());
    EXPECT_EQ(battle->rightPlayerSlot->nameText->Text(), "<b>Rex</b>");
    EXPECT_EQ(battle->opponentAvatarImage->GetSprite(), "avatars/avatar_07");

    QStringList shown;
    // Loud bursts play throughout, so a countdown that listened would move the bar off 0.5 and
    // stop this run early, failing the checks on the digits and on the 5 seconds.
    const auto seconds = RunUntil([&] {
        if (!Named("Countdown").IsActive()) return true;
        shown << Named<Label>("Countdown").Text();
        return Bar() != 0.5f;
    });
    shown.removeDuplicates();
    EXPECT_EQ(shown.join(' '), "5 4 3 2 1");
    EXPECT_NEAR(seconds.value(), 5, 0.02);
    EXPECT_EQ(Named<Label>("Timer").Text(), "30");
}

TEST_F(Battle, BarkingWinsPointsAndLeadsBackToTheLobby) {
    realtime->isDown = true;
    // Two earlier wins give the player 40 points on the server, each with its own hand-out. The
    // battle below adds 15, hence 55, and takes the bot from 400 to 385.
    for (int win = 0; win < 2; ++win) {
        HandBotOnServer();
        LeaderboardApiClient::SubmitCurrentPlayerScoreDelta(20);
    }
    EnterAgainstSilence();
    // Equal bounds turn the point change, otherwise picked from a range, into a known number.
    battle->scoring.minPointChange = battle->scoring.maxPointChange = 15;
    RunToFight();
    microphone->sound = NoiseBursts();
    EXPECT_NEAR(RunToEnd(), 2, 0.3);
    EXPECT_EQ(Bar(), 1);

    // A store opened afresh on the file shows that both scores are on disk as soon as the battle
    // ends, before the result screen appears.
    const SettingsStore saved(folder.filePath("settings.json"));
    EXPECT_EQ(saved.GetInt("PlayerScore"), 55);
    EXPECT_EQ(saved.GetInt("MatchOpponentScore"), 385);

    RunToResult();
    EXPECT_EQ(Result(), "WIN +15 -15 100% 0% <b>Rex</b> ranks/yapper ranks/watchdog");
    EXPECT_THAT(Announced(), testing::ElementsAre(MatchPlayerData::PlayerName() + " beat bRex/b"));
    // Longer than the 30-second clock, so a timer still running after the early win would have
    // expired by now and scored the battle again.
    RunFor(40);
    EXPECT_EQ(MatchPlayerData::PlayerScore(), 55) << "a battle ends once";
    EXPECT_EQ(http->server.players.Score(MatchPlayerData::PlayerUid().toStdString()), 55);
    EXPECT_EQ(http->server.players.Score("bot_014"), 385);
    EXPECT_EQ(http->Count(R"("pvp_matches":1,)"), 2) << "with the statistics and with the points";

    Tap("BackToLobby");
    Step();
    EXPECT_EQ(app.scenes.ActiveName(), "Sanh");
    EXPECT_FALSE(microphone->clip);
}

TEST_F(Battle, AWinThatTheServerRefusesShowsTheServersFigureAndSaysSo) {
    realtime->isDown = true;
    EnterAgainstSilence();
    // Its result already in: this one is the server's to refuse.
    http->server.botBattles.ClaimPoints(MatchPlayerData::PlayerUid().toStdString());
    battle->scoring.minPointChange = battle->scoring.maxPointChange = 15;
    RunToFight();
    microphone->sound = NoiseBursts();
    RunToEnd();
    // Gives the server's answer time to arrive. It replaces the local +15 with +0, while the
    // opponent's -15 stays as it was.
    Step(2);
    EXPECT_EQ(ShownToasts(), QStringList{"The server counted +0 points for this battle"});
    RunToResult();
    EXPECT_THAT(Result().toStdString(), testing::StartsWith("WIN +0 -15 "));
    EXPECT_EQ(MatchPlayerData::PlayerScore(), 0);
    EXPECT_EQ(TakeWarnings("[Leaderboard] Submit delta counted 0 of 15: score unchanged: no such bot battle"),
              1);
    EXPECT_EQ(
        TakeLines("The server counted 0 of the battle's 15 points: score unchanged: no such bot battle"), 1);
}

TEST_F(Battle, ABotThatTheServerMovesLessShowsTheServersFigure) {
    realtime->isDown = true;
    // A bot already as far below its level of 420 as the server lets it go.
    Api& server = http->server;
    // 420 - 60 - 30 leaves the bot at 330, the score also given to the stored profile below. Of
    // the battle's -15 the server then counts -10, which gives 320.
    server.players.ChangeScore("bot_014", -60);
    server.players.ChangeScore("bot_014", -30);
    const BotOpponentProfile bot("bot_014", "Rex", 330, "avatar_07", 1);
    HandBotOnServer();
    MatchPlayerData::SaveBotOpponent(&bot);
    app.scenes.Load("Game");
    // The silent bot is set up by hand because EnterAgainstSilence would store a profile with 400
    // points over this one.
    TakeScene([this] { battle->bot.botMinPause = battle->bot.botMaxPause = 1e6; });
    battle->scoring.minPointChange = battle->scoring.maxPointChange = 15;
    RunToFight();
    microphone->sound = NoiseBursts();
    RunToEnd();
    Step(2);
    EXPECT_EQ(ShownToasts(), QStringList{"The server counted -10 points for your opponent"});
    RunToResult();
    EXPECT_THAT(Result().toStdString(), testing::StartsWith("WIN +15 -10 "));
    EXPECT_EQ(server.players.Score("bot_014"), 320);
    EXPECT_EQ(
        TakeWarnings("[Leaderboard] Submit bot score counted -10 of -15: bot: at most a battle's points"), 1);
    EXPECT_EQ(TakeLines("The server counted -10 of the opponent's -15 points"), 1);
}

TEST_F(Battle, AHumLosesToABotWhoseBarksAreFelt) {
    realtime->isDown = true;
    MatchPlayerData::SavePlayerScore(5);
    microphone->sound = Sine(150, 0.7, 1);
    EnterAgainst(100);
    battle->scoring.minPointChange = battle->scoring.maxPointChange = 12;
    RunToFight();
    EXPECT_TRUE(RunUntil(
        [this] { return Named("PanelGlow").IsActive() && !Named("Nen").AnchoredPosition().isNull(); }, 1));
    // The hum is enough to show the local dog barking, yet the bar still goes to 0 against this
    // bot.
    EXPECT_EQ(battle->leftPlayerSlot->characterImage->GetSprite(), "dogs/corgi_bark");

    RunToEnd();
    EXPECT_EQ(Bar(), 0);
    EXPECT_FALSE(Named("PanelGlow").IsActive());
    RunToResult();
    // What the score really takes: the server's 0 has replaced the 5 by now, and loses nothing.
    EXPECT_EQ(Result(), "LOSE +0 +12 0% 100% <b>Rex</b> ranks/puppy ranks/watchdog");
    EXPECT_THAT(Announced(), testing::ElementsAre("bRex/b beat " + MatchPlayerData::PlayerName()))
        << "a bot's win is announced too";
    EXPECT_EQ(MatchPlayerData::PlayerScore(), 0);
}

TEST_F(Battle, SaysWhenTheMicrophoneFailsOrHearsNothingAndPlaysOn) {
    const QString silent = "Your microphone is silent!\nCheck that it is plugged in and on.";
    const QString hint = "Bark into your microphone!\nShort, sharp barks push hardest.";
    // An inactive hint reads as empty text, so one comparison covers both visibility and wording.
    const auto notice = [this] { return Named("Hint").IsActive() ? Named<Label>("HintText").Text() : ""; };
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        std::function<void()> mendIt;
    };
    // A quiet room, which pushes nothing and is still heard.
    const Sound room = Sine(150, 0.02, 1);
    const Case cases[] = {
        {"the capture fails",
         [this] {
             microphone->fault = FakeMicrophone::Fault::Throws;
             // Dropping the clip as well makes the failure hit a capture that was already running.
             microphone->clip = nullptr;
         },
         [this] { microphone->fault = FakeMicrophone::Fault::None; }},
        {"only digital silence", [this] { microphone->sound = {}; }, [&] { microphone->sound = room; }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        microphone->sound = room;
        EnterAgainstSilence();
        RunFor(1);
        EXPECT_EQ(notice(), hint) << "while counting down";
        RunToFight();
        RunFor(1);
        EXPECT_EQ(notice(), "") << "a microphone that hears";

        test.breakIt();
        // The notice must be absent after 2 seconds without sound and present after 4, so the
        // tolerated gap lies between the two.
        RunFor(2);
        EXPECT_EQ(notice(), "") << "a moment's silence is no fault";
        RunFor(2);
        EXPECT_EQ(notice(), silent);
        EXPECT_TRUE(Named("Timer").IsActive()) << "the battle plays on";

        test.mendIt();
        EXPECT_TRUE(RunUntil([&] { return notice().isEmpty(); }, 5));
    }
    EXPECT_GT(TakeWarnings("[BarkMicDetector] "), 0) << "the restarts of the failed capture";
}

TEST_F(Battle, APausedGameClockHoldsTheBarButNotTheTimer) {
    app.time.scale = 0;
    EnterAgainst(100);
    RunToFight();
    // The countdown and the timer run on although game time stands still. After 10.5 of 30 seconds
    // 19.5 remain, which the label rounds up to 20, and the battle ends 19.5 seconds later.
    RunFor(10.5);
    EXPECT_EQ(Bar(), 0.5f);
    EXPECT_EQ(Named<Label>("Timer").Text(), "20");
    EXPECT_NEAR(RunToEnd(), 19.5, 0.04);
    RunToResult();
    EXPECT_FALSE(battle->resultUI->ShowsWin()) << "a level bar goes to who barked more";
}

TEST_F(Battle, TheWinnerRamsTheLoserOffTheScreen) {
    for (const float direction : {1, -1}) {
        microphone->sound = direction > 0 ? NoiseBursts() : Sound();
        EnterAgainst(direction > 0 ? 1 : 100);
        GameObject& winner = Named(direction > 0 ? "LocalDog" : "OpponentDog");
        GameObject& loser = Named(direction > 0 ? "OpponentDog" : "LocalDog");
        // Both places are noted before the fight, since the ending moves the dogs: the winner must
        // return to its own, and the loser's is where the ram is aimed.
        const QVector2D home = winner.WorldPosition();
        const QVector2D target = loser.WorldPosition();
        RunToFight();
        RunToEnd();

        // Frame 19 is the moment of impact: the winner stands ramImpactOffset short of the loser,
        // which has not moved yet. Afterwards the loser flies 1200 units away from the winner and
        // turns 900 degrees, two and a half turns, with the sign following the direction.
        Step(19);
        EXPECT_NEAR(winner.WorldPosition().x(), target.x() - direction * battle->ending.ramImpactOffset, 3);
        EXPECT_EQ(loser.WorldPosition(), target);
        EXPECT_NEAR(RunToResult() + 19 * FrameSeconds, 2.1, 0.05);
        EXPECT_LT(winner.WorldPosition().distanceToPoint(home), 0.01);
        EXPECT_LT(loser.WorldPosition().distanceToPoint(target + QVector2D(direction * 1200, 0)), 0.01);
        EXPECT_EQ(loser.LocalRotation(), direction * 900);
    }
    // The second battle's bot is at the first's score here, and a battle lower on the server.
    EXPECT_EQ(TakeWarnings("[Leaderboard] Submit bot score counted "), 1);
}

TEST_F(Battle, OnlyAWellFormedBarkMessageIsTaken) {
    EnterAgainstSilence();
    const auto opponentBarks = [this](std::uint8_t code, const std::vector<Value>& content) {
        battle->OnEvent(code, content);
        return battle->rightPlayerSlot->characterImage->GetSprite() == "dogs/bulldog_bark";
    };
    // In order: nothing, no flag, an integer as power, an integer as flag, and two powers that are
    // not finite. These go first because an accepted message leaves the bark sprite showing and
    // would hide a later refusal.
    const std::vector<Value> broken[] = {{}, {0.5f}, {1, true}, {0.5f, 1}, {NAN, true}, {INFINITY, true}};
    for (const auto& content : broken) EXPECT_FALSE(opponentBarks(31, content));
    EXPECT_FALSE(opponentBarks(30, {0.5f, true}));

    // A power far above 1 and a surplus third value do not make a message malformed.
    EXPECT_TRUE(opponentBarks(31, {9.0f, true, "more"}));
    EXPECT_FALSE(Named("PanelGlow").IsActive()) << "no flash before the start";

    RunToFight();
    RunToEnd();
    EXPECT_FALSE(opponentBarks(31, {1.0f, true}));
}

TEST_F(Battle, TheResultRoundsHalvesToEvenAndHidesMissingRanks) {
    EnterAgainstSilence();
    // The name is a blank, shown as "Player"; the score of -1 has no rank, so its sprite stays
    // empty. 66.5 rounds to 66 and 33.5 to 34, keeping the sum at 100, while the slider takes the
    // unrounded 0.665.
    const GameResultData result{true, "Me", " ", 0, 0, -1, 3500, 66.5f, 33.5f};
    battle->resultUI->Show(result, battle->rankConfig);
    EXPECT_EQ(Result(), "WIN +0 +0 66% 34% Player  ranks/legend");
    EXPECT_FLOAT_EQ(battle->resultUI->localPowerSlider->GetValue(), 0.665f);
    battle->resultUI->Show(result, nullptr);
    EXPECT_EQ(battle->resultUI->opponentRankImage->GetSprite(), "");
}

TEST_F(Battle, RunsWithoutAnyCollaboratorOrStoredOpponent) {
    // The lobby that the game starts in takes the server's score first.
    Step(5);
    for (const bool autoCreate : {true, false}) {
        // A marker value, set again in each round because the battle before changed it: any other
        // score means that the battle has ended and been counted.
        MatchPlayerData::SavePlayerScore(100);
        LoadScene(QString("GameBattleManager { countdownSeconds: 0; newVersionBattleDurationSeconds: 0.2;"
                          "  autoCreateHitShake: %1; autoCreateIncomingBarkImpact: %1 }")
                      .arg(autoCreate ? "true" : "false"));
        EXPECT_EQ(app.scenes.Find<GameplayHitShake>() != nullptr, autoCreate);
        EXPECT_EQ(app.scenes.Find<IncomingBarkImpactUI>() != nullptr, autoCreate);
        // The scene asks for a battle of 0.2 seconds, yet the score changes after about one.
        EXPECT_NEAR(RunUntil([] { return MatchPlayerData::PlayerScore() != 100; }).value(), 1, 0.04);
        RunFor(2);
        // No bot was handed out, so the server keeps its score, and says so to a scene without toasts.
        EXPECT_EQ(TakeWarnings("[Leaderboard] Submit delta counted 0 of "), 1);
        EXPECT_EQ(TakeWarnings("ManagerThongBao is missing in the scene."), 1);
    }
}

}  // namespace
}  // namespace kestrun
