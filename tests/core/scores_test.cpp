/*
 * Checks the talk with the score server from both ends: which requests are written from the stored
 * player values, and what a reply changes in the store and tells the caller. Outcome runs one call
 * against scripted replies and folds its end, the score and the ban into one text, so a table of
 * replies can stand beside its results. The last fixture follows the online time and the match
 * counts from counting through saving to sending. Its saved values are read from the settings
 * file, not from the running game.
 */
#include "core/player/match_player_data.h"
#include "core/scores/leaderboard_api_client.h"
#include "core/scores/player_stats_tracker.h"
#include "game_test.h"

namespace kestrun {
namespace {

class ScoreClient : public GameTest {
protected:
    using Client = LeaderboardApiClient;

    // Fixed values, because the id, the key and the name appear word for word in the expected
    // requests.
    ScoreClient() {
        app.settings.SetString("PlayerUid", "abcdef0123456789abcdef0123456789");
        app.settings.SetString("PlayerKey", "0123456789abcdef0123456789abcdef");
        MatchPlayerData::SavePlayerName("Ann");
    }

    /// Starts as a banned player with 50 points, and tells how the call ended and what it left stored.
    QString Outcome(const std::deque<HttpResponse>& replies, const std::function<void()>& call) {
        MatchPlayerData::SavePlayerScore(50);
        MatchPlayerData::SavePlayerBandStatus(true);
        http->scripted = replies;
        // The callbacks append to this text, so a call that ended twice would show two results and
        // one that never ended would show none.
        ended.clear();
        call();
        Step(3);
        // A reply left over means that an expected request, such as a retry, was not made.
        EXPECT_TRUE(http->scripted.empty());
        return ended + QString(", %1%2")
                           .arg(MatchPlayerData::PlayerScore())
                           .arg(Client::IsCurrentPlayerBanned() ? " banned" : "");
    }

    // Fits a success callback with any arguments. It notes that the call came and ignores what it
    // brought.
    template <class... Args>
    Callback<Args...> Succeeded() {
        return {&owner, [this](const Args&...) { ended += "success"; }};
    }

    QObject owner;
    QString ended;
    Client::OnFailed failed{&owner, [this](const QString& error) { ended += error; }};
};

TEST_F(ScoreClient, SendsWhatIsStoredAtTheMomentOfTheCall) {
    app.settings.SetInt("PlayerPvpMatches", 4);
    // Slashes at the end are cut, so the expected addresses have a single one before the script
    // name.
    Client::EnsureInstance().apiBaseUrl = "https://dogs.test/api//";
    MatchPlayerData::SavePlayerScore(70);
    // Held requests get no reply, so nothing from the server can change the stored values between
    // the calls.
    http->hold = "dogs";
    // The blank name goes out as "Opponent", the empty avatar as "avatar_01" and the opponent's
    // score of -3 as 0. The change of -30 is sent as it is.
    Client::SubmitMatchResult(12, "rival", -30, -3, " ", "");
    // The first request still carries 70 and the bot request further down carries 9, so each body
    // or address is built during its call.
    MatchPlayerData::SavePlayerScore(9);
    // A blank bot id sends nothing, which is why five calls leave four requests. The next call
    // raises its score of -5 to 0.
    Client::SubmitBotScore(" ", 5);
    Client::SubmitBotScore("bot", -5);
    // The row limit is cut from 500 to 200. Empty callbacks are accepted.
    Client::LoadLeaderboard(500, {}, {});
    // A blank address stands for the built-in one, which does not contain "dogs", so the hold has
    // to be changed as well.
    Client::EnsureInstance().apiBaseUrl = " ";
    http->hold = "php";
    Client::LoadBotOpponent({}, {});

    QStringList sent;
    for (const HttpRequest& request : http->sent) sent << request.url + " " + request.body.value_or("GET");
    EXPECT_THAT(
        sent,
        testing::ElementsAre(
            R"(https://dogs.test/api/submit_score.php {"player_uid":"abcdef0123456789abcdef0123456789","player_name":"Ann","avatar_id":"avatar_01",)"
            R"("score":70,"score_delta":12,"score_update_mode":"match_result","opponent_player_uid":"rival",)"
            R"("opponent_player_name":"Opponent","opponent_avatar_id":"avatar_01","opponent_score":0,)"
            R"("opponent_score_delta":-30,"online_seconds":0,"pvp_matches":4,"friend_matches":0,)"
            R"("player_key":"0123456789abcdef0123456789abcdef"})",
            R"(https://dogs.test/api/submit_bot_score.php {"bot_uid":"bot","score":0,)"
            R"("player_uid":"abcdef0123456789abcdef0123456789","player_key":"0123456789abcdef0123456789abcdef"})",
            "https://dogs.test/api/leaderboard.php?limit=200&player_uid=abcdef0123456789abcdef0123456789 GET",
            "http://127.0.0.1:7650/gamehub_kestrun/api/bot_opponent.php?player_score=9&player_uid="
            "abcdef0123456789abcdef0123456789 GET"));
}

TEST_F(ScoreClient, ASubmitReplyIsAppliedAsFarAsItGoes) {
    // The stored score follows the reply only with score_synced, and -7 becomes 0. An ok reply
    // without a band lifts the ban, but an error reply lifts it only if it names band 0. A blank
    // status or an empty body counts as success for the caller and changes nothing. With an HTTP
    // error the body is not applied, even if it says ok.
    const std::pair<HttpResponse, const char*> cases[] = {
        {{"", R"({"status":"ok","score":-7,"score_synced":1})"}, "success, 0"},
        {{"", R"({"status":"ok","band":1,"score":7})"}, "success, 50 banned"},
        {{"", R"({"status":" ","band":0,"score":7,"score_synced":1})"}, "success, 50 banned"},
        {{"", ""}, "success, 50 banned"},
        {{"", R"({"status":"error"})"}, "Submit score delta failed, 50 banned"},
        {{"", R"({"status":"error","message":"No","band":0})"}, "No, 50"},
        {{"HTTP 500", R"({"status":"ok"})"}, "HTTP 500, 50 banned"},
        {{"", "<html>"}, "syntax error, 50 banned"},
    };
    for (const auto& [reply, outcome] : cases) {
        EXPECT_EQ(
            Outcome({reply}, [this] { Client::SubmitCurrentPlayerScoreDelta(5, Succeeded<int>(), failed); }),
            outcome);
    }
    // One warning for each of the four failed cases: two error states, the HTTP error and the
    // unreadable body.
    EXPECT_EQ(TakeWarnings("[Leaderboard] Submit delta "), 4);

    const HttpResponse synced{"", R"({"status":"ok","score":7,"score_synced":1})"};
    // The last argument decides whether the score in the reply is taken: false keeps 50, true
    // takes 7. The ban is lifted either way.
    EXPECT_EQ(Outcome({synced}, [this] { Client::SubmitCurrentPlayerStats(Succeeded(), failed, false); }),
              "success, 50");
    EXPECT_EQ(Outcome({synced}, [this] { Client::SubmitCurrentPlayerStats(Succeeded(), failed, true); }),
              "success, 7");
    EXPECT_EQ(Outcome({synced}, [this] { Client::SubmitCurrentPlayerScore(Succeeded(), failed); }),
              "success, 7");
}

TEST_F(ScoreClient, AnIdKeptForAnotherKeyIsToldToThePlayerOnceAMinute) {
    // The server now ties this id to a different key, so it answers the player's own submits with
    // 403.
    http->server.playerKeys.Admit(MatchPlayerData::PlayerUid().toStdString(), "another game's key");
    for (int submit = 0; submit < 3; ++submit) {
        Client::SubmitCurrentPlayerScoreDelta(15, Succeeded<int>(), failed);
        Step(3);
        // The second submit falls within a minute of the first and shows no toast. After 61
        // seconds the third may show one again, which makes two toasts for three failures.
        if (submit == 1) RunFor(61);
    }
    EXPECT_EQ(ended, "HTTP 403HTTP 403HTTP 403");
    // A toast each time, were there a scene to show it.
    EXPECT_EQ(TakeWarnings("ManagerThongBao is missing in the scene."), 2);
    EXPECT_EQ(TakeWarnings("Submit delta failed: HTTP 403"), 3);
    EXPECT_EQ(TakeLines("[Player] The server keeps this player id for another key"), 3);
    // The refused changes of 15 must not have reached the server's score.
    EXPECT_EQ(http->server.players.Score(MatchPlayerData::PlayerUid().toStdString()), 0);
}

TEST_F(ScoreClient, TheLeaderboardIsAskedOnceMoreWithoutThePlayer) {
    const HttpResponse withMe{"", R"({"me":{"score":7}})"};
    const HttpResponse refused{"", R"({"status":"OK"})"};
    // Unlike a submit, an empty body is an error here. Unreadable text is not retried, while an
    // HTTP error and a refused status are, and "OK" in capitals is refused. The last case succeeds
    // on its retry, yet leaves the 50 points and the ban, since that reply was asked for without
    // the player.
    const std::pair<std::deque<HttpResponse>, const char*> cases[] = {
        {{withMe}, "success, 7"},
        {{{"", R"({"status":"ok"})"}}, "success, 50"},
        {{{"", ""}}, "Invalid leaderboard response, 50 banned"},
        {{{"", "?"}}, "syntax error, 50 banned"},
        {{{"HTTP 500", ""}, refused}, "Leaderboard server returned error, 50 banned"},
        {{refused, withMe}, "success, 50 banned"},
    };
    for (const auto& [replies, outcome] : cases) {
        EXPECT_EQ(Outcome(replies,
                          [this] { Client::LoadLeaderboard(0, Succeeded<LeaderboardResponse>(), failed); }),
                  outcome);
    }
    // The limit of 0 is raised to 1, and the retry leaves out the player id.
    EXPECT_TRUE(http->sent.back().url.endsWith("leaderboard.php?limit=1"));
    EXPECT_EQ(TakeWarnings("Retrying leaderboard without player_uid"), 2);
    EXPECT_EQ(TakeWarnings("[Leaderboard] "), 4);
}

TEST_F(ScoreClient, RowsBeyondTheAskedNumberAreDropped) {
    std::string rows;
    // The server sends 3000 rows where 100 were asked for. The client must cut the list itself and
    // keep the first ones in order.
    for (int i = 1; i <= 3000; ++i)
        rows += std::string(i > 1 ? "," : "") + R"({"rank":)" + std::to_string(i) + "}";
    http->scripted = {{"", QByteArray::fromStdString(R"({"status":"ok","top":[)" + rows + "]}")}};
    std::vector<int> ranks;
    Client::LoadLeaderboard(100,
                            {&owner,
                             [&](const LeaderboardResponse& reply) {
                                 for (const auto& row : reply.top) ranks.push_back(row.rank);
                             }},
                            failed);
    Step(3);
    // Has to stop the test on failure, because back() needs a list that is not empty.
    ASSERT_EQ(ranks.size(), 100);
    EXPECT_EQ(ranks.back(), 100);
}

TEST_F(ScoreClient, OnlyAnOkReplyGivesABot) {
    const Callback<BotOpponentProfile> describe(&owner, [this](const BotOpponentProfile& bot) {
        ended += QString("%1 %2 %3 %4").arg(bot.BotUid(), bot.BotName()).arg(bot.Score()).arg(bot.Strength());
    });
    // The score comes as the text "40" and is read as a number. A bot without a status is refused,
    // and so is an ok status without a bot, where the server's message serves as the error.
    const std::pair<HttpResponse, QString> cases[] = {
        {{"", R"({"status":"ok","bot":{"bot_uid":"b","bot_name":"Rex","score":"40","strength":9}})"},
         "b Rex 40 9"},
        {{"", R"({"bot":{}})"}, "Invalid bot response"},
        {{"", R"({"status":"ok","message":"Asleep"})"}, "Asleep"},
        {{"HTTP 404", ""}, "HTTP 404"},
    };
    for (const auto& [reply, outcome] : cases) {
        EXPECT_EQ(Outcome({reply}, [&] { Client::LoadBotOpponent(describe, failed); }),
                  outcome + ", 50 banned");
    }
    EXPECT_EQ(TakeWarnings("[Leaderboard] Bot load failed: HTTP 404 Body: "), 1);
}

class Statistics : public GameTest {
protected:
    Statistics() { PlayerStatsTracker::EnsureInstance(); }

    // Opens the file anew, so a value counts only once it has been saved.
    int Saved(const char* key) const { return SettingsStore(folder.filePath("settings.json")).GetInt(key); }
    int Submits() const { return http->Count("submit_player_stats.php"); }
};

TEST_F(Statistics, TimeIsCountedSavedAndSent) {
    // One long frame must not count in full. With the ten quarter seconds after it that would make
    // 6 seconds, while the total is 3.
    app.Step(3.5);
    for (int i = 0; i < 10; ++i) app.Step(0.25);
    EXPECT_EQ(PlayerStatsTracker::TotalOnlineSeconds(), 3);
    EXPECT_EQ(Saved("PlayerOnlineSeconds"), 0);

    app.SetPaused(true);
    EXPECT_EQ(Saved("PlayerOnlineSeconds"), 3);
    app.SetPaused(false);
    RunFor(7);
    EXPECT_NEAR(Saved("PlayerOnlineSeconds"), 10, 1);
    EXPECT_EQ(Submits(), 1);
    EXPECT_NEAR(RunUntil([this] { return Submits() == 2; }).value(), 49.5, 0.05);

    RunFor(2.5);
    app.NotifyQuit();
    // The 3 seconds counted at first and the 7, 49.5 and 2.5 run since make 62 whole ones.
    // Quitting saves them but sends no further request.
    EXPECT_EQ(Saved("PlayerOnlineSeconds"), 62);
    EXPECT_EQ(Submits(), 2);
}

TEST_F(Statistics, AMatchDuringASubmitGoesOutWithTheNextOne) {
    // A negative stored count is taken as 0, so the match below makes it 1.
    app.settings.SetInt("PlayerPvpMatches", -4);
    http->isDown = true;
    PlayerStatsTracker::RegisterPvpMatchPlayed();
    PlayerStatsTracker::RegisterFriendMatchPlayed();
    EXPECT_EQ(Saved("PlayerFriendMatches"), 1);
    // The first match starts a submit at once. The second falls into that submit, so it is saved
    // but not sent yet.
    EXPECT_EQ(Submits(), 1);

    Step();
    EXPECT_EQ(TakeWarnings("[Leaderboard] Submit stats failed: Connection refused"), 1);
    PlayerStatsTracker::SubmitStatsNow();
    // This text fits only the second request, since the first was written before the friend match
    // was counted.
    EXPECT_EQ(http->Count(R"("pvp_matches":1,"friend_matches":1,)"), 1);
}

}  // namespace
}  // namespace kestrun
