/*
 * Sends the player's scores, statistics and match results to the server, and fetches the
 * leaderboard and a bot opponent. The public static methods build a request from the stored player
 * data and start a coroutine on the single client instance. The coroutine waits for its
 * JsonRequest, separates transport errors, unreadable replies and server refusals, and reports
 * through callbacks, signals or the log. Where a reply carries the banned flag or the player's
 * score, these are written to MatchPlayerData before the success callback runs, because callers
 * read the stored values from there.
 */
#include "core/scores/leaderboard_api_client.h"

#include "core/player/match_player_data.h"
#include "core/player/player_key_refusal.h"
#include "core/scores/player_stats_tracker.h"
#include "engine/net/json_request.h"

namespace kestrun {
namespace {

using OnFailed = LeaderboardApiClient::OnFailed;
using LeaderboardSubmitRequest = api::LeaderboardSubmitRequest<QString>;
using LeaderboardSubmitResponse = api::LeaderboardSubmitResponse<QString>;

/// What tells the four submits apart.
struct SubmitKind {
    // Three of the kinds share one endpoint; there the request's `score_update_mode` tells a
    // delta, a match result and a plain score apart.
    const char* endpoint;
    const char* logName;
    // Reaches `onFailed` when neither the transport nor the server gave a reason.
    const char* defaultError;
};
constexpr SubmitKind DeltaSubmit{"submit_score.php", "Submit delta", "Submit score delta failed"};
constexpr SubmitKind MatchResultSubmit{"submit_score.php", "Submit match result",
                                       "Submit match result failed"};
constexpr SubmitKind StatsSubmit{"submit_player_stats.php", "Submit stats", "Submit player stats failed"};
constexpr SubmitKind ScoreSubmit{"submit_score.php", "Submit", "Submit score failed"};

// The coroutines take the base address, the timeout and the signals from here, so a changed field
// applies from the next request on.
LeaderboardApiClient& Client() {
    return LeaderboardApiClient::EnsureInstance();
}

QString BuildUrl(const QString& endpoint) {
    return ServerAddress::BuildUrl(Client().apiBaseUrl, endpoint);
}

void WarnOfFailure(const QString& logName, const QString& error, const QString& body) {
    LogWarning("[Leaderboard] " + logName + " failed: " + error + " Body: " + body);
}

/// Logs a reply that has arrived. One that is no JSON goes to `onFailed`, and gives false.
template <class Reply>
bool TakeReply(const JsonRequest<Reply>& request, const QString& logName, const OnFailed& onFailed) {
    // Logged before the parse check, so that the raw body can be read in the log even when it
    // could not be parsed.
    Log("[Leaderboard] " + logName + " response: " + request.body);
    if (request.parseError.isEmpty()) return true;
    LogWarning("[Leaderboard] " + logName + " response unreadable: " + request.parseError);
    // The caller must return after this without calling `onFailed` again. True, on the other hand,
    // means just that nothing failed to parse: `record` may still be empty, and callers check it
    // themselves.
    onFailed(request.parseError);
    return false;
}

// Takes a snapshot of the stored player at the moment of the call; what changes while the request
// is under way is not in it. The defaults, no delta and an empty mode, make a plain submit of
// score and statistics.
LeaderboardSubmitRequest CurrentPlayer(int scoreDelta = 0, const QString& mode = {}) {
    return {.player_uid = MatchPlayerData::PlayerUid(),
            .player_name = MatchPlayerData::PlayerName(),
            .avatar_id = MatchPlayerData::PlayerAvatarId(),
            .score = MatchPlayerData::PlayerScore(),
            .score_delta = scoreDelta,
            .score_update_mode = mode,
            .online_seconds = PlayerStatsTracker::TotalOnlineSeconds(),
            .pvp_matches = PlayerStatsTracker::PvpMatches(),
            .friend_matches = PlayerStatsTracker::FriendMatches(),
            .player_key = MatchPlayerData::PlayerKey()};
}

// Takes over the banned flag and, if asked to, the score. An "ok" reply without `band` stores 0
// and so lifts a ban, while a refusal without it leaves the stored flag alone.
void ApplySubmitResponse(const LeaderboardSubmitResponse& response, bool syncScoreFromServer) {
    if (IsBlank(response.status)) return;
    // A failure that does not speak of the ban must not lift it.
    if (response.band || response.status == "ok")
        MatchPlayerData::SavePlayerBandStatus(response.band.value_or(0));
    // Both sides must agree: the caller wants the server's score, and the server says that it has
    // synced one. Otherwise `response.score` is ignored.
    if (syncScoreFromServer && response.score_synced) {
        MatchPlayerData::SavePlayerScore(response.score);
        // Emitted after the save, so that listeners reading the stored score get the new one.
        emit Client().ServerScoreTaken();
    }
}

// The parameters are taken by value because the coroutine goes on after its caller has returned,
// when references to the caller's arguments could dangle. Transport errors and server refusals
// meet in the common tail at the end; an unreadable reply is reported by TakeReply.
Routine Submit(SubmitKind kind, LeaderboardSubmitRequest body, bool syncScoreFromServer, Callback<> onSuccess,
               OnFailed onFailed) {
    JsonRequest<LeaderboardSubmitResponse> request(BuildUrl(kind.endpoint), body,
                                                   Client().requestTimeoutSeconds);
    co_await request.Wait();

    QString error = request.error;
    if (error.isEmpty()) {
        if (!TakeReply(request, kind.logName, onFailed)) co_return;
        // A missing record is treated as a default reply, which spares the code below a null
        // check.
        const auto reply = request.record.value_or(LeaderboardSubmitResponse());
        // Has to come before `onSuccess`, since WithStoredScore hands out the score that this
        // stores.
        ApplySubmitResponse(reply, syncScoreFromServer);
        if (reply.status == "ok" && reply.score_change) {
            // The server may count less than was asked: for a delta of 30 answered with 20, the
            // log says "counted 20 of 30" and the signal carries 30 and 20. The signal goes out
            // for an equal answer too; just the warning is limited to a difference.
            if (*reply.score_change != body.score_delta) {
                LogWarning("[Leaderboard] " + QString(kind.logName) + " counted " +
                           QString::number(*reply.score_change) + " of " + QString::number(body.score_delta) +
                           ": " + reply.message);
            }
            emit Client().ScoreChangeAnswered(body.score_delta, *reply.score_change, reply.message);
        }
        // The mode is checked as well, because SubmitMatchResult is the one place that fills in
        // the opponent's delta to compare with.
        if (reply.status == "ok" && reply.opponent_score_change &&
            body.score_update_mode == api::MatchResultMode) {
            if (*reply.opponent_score_change != body.opponent_score_delta) {
                LogWarning("[Leaderboard] " + QString(kind.logName) + " counted " +
                           QString::number(*reply.opponent_score_change) + " of " +
                           QString::number(body.opponent_score_delta) +
                           " for the opponent: " + reply.message);
            }
            emit Client().OpponentScoreChangeAnswered(body.opponent_score_delta, *reply.opponent_score_change,
                                                      reply.message);
        }
        // A reply without a status passes as success, although ApplySubmitResponse has taken
        // nothing from it.
        if (IsBlank(reply.status) || reply.status == "ok") {
            onSuccess();
            co_return;
        }
        // May be blank, in which case the default error of the kind replaces it below.
        error = reply.message;
    }
    error = OrIfBlank(error, kind.defaultError);
    WarnOfFailure(kind.logName, error, request.body);
    // Gets the body of transport failures and of refusals alike, so a refused player key is
    // noticed whichever way the server reports it.
    PlayerKeyRefusal::TellIfRefused(request.body);
    onFailed(error);
}

// Turns a callback that wants the score into one without arguments. The score is read when the
// callback runs, not when it is made, so it includes what the reply changed. `onSuccess` is
// captured by copy, as the reference may be gone by then.
Callback<> WithStoredScore(const Callback<int>& onSuccess) {
    return {&Client(), [onSuccess] { onSuccess(MatchPlayerData::PlayerScore()); }};
}

Routine FetchLeaderboard(int limit, Callback<LeaderboardResponse> onSuccess, OnFailed onFailed) {
    // A limit of 0 asks for 1 row and a limit of 500 for 200.
    const int asked = std::clamp(limit, 1, 200);
    const QString url = BuildUrl("leaderboard.php") + "?limit=" + QString::number(asked);
    QString error;
    // A transport error or a status other than "ok" leads to the second attempt; after that one,
    // `continue` leaves the loop and the last error is reported. An unreadable or empty reply ends
    // the load at once.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        const bool withPlayer = attempt == 1;
        if (!withPlayer) {
            LogWarning("[Leaderboard] Retrying leaderboard without player_uid so top ranks can still show.");
        }
        JsonRequest<LeaderboardResponse> request(
            withPlayer ? url + "&player_uid=" + EscapeUrl(MatchPlayerData::PlayerUid()) : url,
            Client().requestTimeoutSeconds);
        co_await request.Wait();

        if (!request.error.isEmpty()) {
            error = OrIfBlank(request.error, "Load leaderboard failed");
            WarnOfFailure("Load", error, request.body);
            continue;
        }
        // TakeReply has already called `onFailed`, so this must not fall through to the call at
        // the end.
        if (!TakeReply(request, "Load", onFailed)) co_return;
        if (!request.record) {
            error = "Invalid leaderboard response";
            break;
        }
        // A reference, so that trimming the rows changes the very record that `onSuccess`
        // receives.
        LeaderboardResponse& reply = *request.record;
        // Each row becomes a row on screen: a server that sends thousands is not followed.
        if (reply.top.size() > static_cast<std::size_t>(asked)) reply.top.resize(asked);
        if (!IsBlank(reply.status) && reply.status != "ok") {
            error = OrIfBlank(reply.message, "Leaderboard server returned error");
            LogWarning("[Leaderboard] Server status is not ok: " + error);
            continue;
        }
        // Just the request that named the player can say something about them. Taking the missing
        // `me` of the second attempt as an answer would clear the banned flag.
        if (withPlayer) {
            // A reply without `me` stores the player as not banned, but leaves the stored score as
            // it is.
            MatchPlayerData::SavePlayerBandStatus(reply.me && reply.me->IsBanned());
            if (reply.me) {
                MatchPlayerData::SavePlayerScore(reply.me->score);
                emit Client().ServerScoreTaken();
            }
        }
        onSuccess(reply);
        co_return;
    }
    onFailed(error);
}

// Asks for a bot to match the stored score, which is sent as 0 if it is negative.
Routine FetchBotOpponent(Callback<BotOpponentProfile> onSuccess, OnFailed onFailed) {
    const QString score = QString::number(std::max(0, MatchPlayerData::PlayerScore()));
    JsonRequest<api::BotOpponentResponse<QString>> request(
        BuildUrl("bot_opponent.php") + "?player_score=" + score +
            "&player_uid=" + EscapeUrl(MatchPlayerData::PlayerUid()),
        Client().requestTimeoutSeconds);
    co_await request.Wait();

    if (!request.error.isEmpty()) {
        const QString error = OrIfBlank(request.error, "Load bot failed");
        WarnOfFailure("Bot load", error, request.body);
        onFailed(error);
    } else if (TakeReply(request, "Bot", onFailed)) {
        const auto reply = request.record.value_or(api::BotOpponentResponse<QString>());
        // Stricter than Submit: the status must be "ok", a blank one is not enough, and the bot
        // must be there. Anything else fails with the server's message or the default text.
        if (const auto& bot = reply.bot; bot && reply.status == "ok") {
            // The values are given by position, so they must stay in the order that
            // BotOpponentProfile expects.
            onSuccess({bot->bot_uid, bot->bot_name, bot->score, bot->avatar_id, bot->strength});
        } else {
            onFailed(OrIfBlank(reply.message, "Invalid bot response"));
        }
    }
}

// Has no callbacks: the outcome shows in the log and, when the server names the score it stored,
// in OpponentScoreChangeAnswered.
Routine PostBotScore(api::BotScoreSubmitRequest<QString> body, int scoreChange) {
    JsonRequest<api::BotScoreSubmitResponse<QString>> request(BuildUrl("submit_bot_score.php"), body,
                                                              Client().requestTimeoutSeconds);
    co_await request.Wait();
    if (request.error.isEmpty()) {
        Log("[Leaderboard] Submit bot score response: " + request.body);
        // The result shows the bot's change too, which falls short by as much as the bot's score did.
        const auto& reply = request.record;
        if (reply && reply->status == "ok" && reply->score) {
            // The shortfall of the score is taken off the change. With a change of 20 to a score
            // of 120 and an answer of 110, 20 + 110 - 120 gives 10 counted.
            const int counted = scoreChange + *reply->score - body.score;
            if (counted != scoreChange) {
                LogWarning("[Leaderboard] Submit bot score counted " + QString::number(counted) + " of " +
                           QString::number(scoreChange) + ": " + reply->message);
            }
            emit Client().OpponentScoreChangeAnswered(scoreChange, counted, reply->message);
        }
    } else {
        WarnOfFailure("Submit bot score", request.error, request.body);
        PlayerKeyRefusal::TellIfRefused(request.body);
    }
}

}  // namespace

// Answers from the flag that the last reply stored, without a request.
bool LeaderboardApiClient::IsCurrentPlayerBanned() {
    return MatchPlayerData::IsPlayerBanned();
}

// The server's score replaces the stored one if the reply has synced it, and `onSuccess` then
// receives that.
void LeaderboardApiClient::SubmitCurrentPlayerScoreDelta(int scoreDelta, const Callback<int>& onSuccess,
                                                         const OnFailed& onFailed) {
    Client().StartRoutine(Submit(DeltaSubmit, CurrentPlayer(scoreDelta, api::DeltaMode), true,
                                 WithStoredScore(onSuccess), onFailed));
}

void LeaderboardApiClient::SubmitMatchResult(int localScoreDelta, const QString& opponentPlayerUid,
                                             int opponentScoreDelta, int opponentScoreAfter,
                                             const QString& opponentName, const QString& opponentAvatarId,
                                             const Callback<int>& onSuccess, const OnFailed& onFailed) {
    // Starts from the local player's data; the opponent's fields are added below.
    LeaderboardSubmitRequest body = CurrentPlayer(localScoreDelta, api::MatchResultMode);
    body.opponent_player_uid = opponentPlayerUid;
    body.opponent_player_name =
        IsBlank(opponentName) ? "Opponent" : MatchPlayerData::FilterPlayerName(opponentName);
    body.opponent_avatar_id = OrIfBlank(opponentAvatarId, MatchPlayerData::DefaultAvatarId);
    // The score is held at 0 or above but the delta is sent as given: an opponent going from 10 by
    // -30 is sent with score 0 and delta -30.
    body.opponent_score = std::max(0, opponentScoreAfter);
    body.opponent_score_delta = opponentScoreDelta;
    Client().StartRoutine(Submit(MatchResultSubmit, body, true, WithStoredScore(onSuccess), onFailed));
}

// `syncScoreFromServer` decides just about the score. The banned flag is taken from the reply
// either way.
void LeaderboardApiClient::SubmitCurrentPlayerStats(const Callback<>& onSuccess, const OnFailed& onFailed,
                                                    bool syncScoreFromServer) {
    Client().StartRoutine(Submit(StatsSubmit, CurrentPlayer(), syncScoreFromServer, onSuccess, onFailed));
}

// Sends the stored score itself, with no delta and no mode.
void LeaderboardApiClient::SubmitCurrentPlayerScore(const Callback<>& onSuccess, const OnFailed& onFailed) {
    Client().StartRoutine(Submit(ScoreSubmit, CurrentPlayer(), true, onSuccess, onFailed));
}

void LeaderboardApiClient::LoadLeaderboard(int limit, const Callback<LeaderboardResponse>& onSuccess,
                                           const OnFailed& onFailed) {
    Client().StartRoutine(FetchLeaderboard(limit, onSuccess, onFailed));
}

void LeaderboardApiClient::LoadBotOpponent(const Callback<BotOpponentProfile>& onSuccess,
                                           const OnFailed& onFailed) {
    Client().StartRoutine(FetchBotOpponent(onSuccess, onFailed));
}

void LeaderboardApiClient::SubmitBotScore(const QString& botUid, int score, int scoreChange) {
    LeaderboardApiClient& client = EnsureInstance();
    // Without a bot id nothing is sent, and no signal follows.
    if (IsBlank(botUid)) return;
    // The score is raised to 0 if negative before it is sent, and PostBotScore compares the answer
    // with that raised value.
    client.StartRoutine(
        PostBotScore({botUid, std::max(0, score), MatchPlayerData::PlayerUid(), MatchPlayerData::PlayerKey()},
                     scoreChange));
}

}  // namespace kestrun
