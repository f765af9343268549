#include <climits>

#include "protocol/plain_text.h"
#include "server/api/endpoints.h"

namespace kestrun::endpoints {
namespace {

using SubmitRequest = api::LeaderboardSubmitRequest<>;

/// Reads a submit into `sent`, and false for a banned player, who is only introduced, so that others see
/// the ban: a known one changes nothing, not even the name or the statistics. Takes what any other submit
/// tells about its sender, except the score: that may be from before a change.
bool TakeSubmit(Api& server, const Request& request, SubmitRequest& sent) {
    sent = request.Body<SubmitRequest>();
    RequirePlayerUid(sent.player_uid);
    RequireShort(sent.avatar_id, "avatar_id");
    const Players::Identity identity{sent.player_uid, PlainText(sent.player_name), sent.avatar_id};
    server.AdmitPlayer(request, sent.player_uid);
    if (server.settings.Band(sent.player_uid)) {
        server.players.Add(identity, request.now);
        return false;
    }
    server.players.Save(identity, request.now);
    server.players.RaiseStatistics(sent.player_uid, sent.online_seconds, sent.pvp_matches,
                                   sent.friend_matches);
    return true;
}

std::string SubmitReply(Api& server, const std::string& uid, const char* status = "ok",
                        const std::string& message = "") {
    return WriteJson(api::LeaderboardSubmitResponse<>{.status = status,
                                                      .message = message,
                                                      .band = server.settings.Band(uid),
                                                      .score = server.players.Score(uid),
                                                      .score_synced = 1});
}

/// Nothing when it moved; otherwise why not.
std::optional<std::string> ChangeScore(Api& server, const std::string& uid, int delta, UnixTime now) {
    if (!server.scorePace.Take(uid, now)) return "faster than battles";
    server.players.ChangeScore(uid, delta);
    return std::nullopt;
}

/// Nothing when the loser's points moved; otherwise why not. Only a battle that the rooms saw, between
/// these two and won by the sender, moves another player, and only once.
std::optional<std::string> ChangeOpponentScore(Api& server, const SubmitRequest& sent, UnixTime now) {
    const std::string& uid = sent.opponent_player_uid;
    if (!IsPlayerUid(uid)) return "opponent_player_uid: expected 32 lower-case hexadecimal digits";
    if (uid == sent.player_uid) return "opponent_player_uid: expected another player";
    if (sent.opponent_avatar_id.size() > 64) return "opponent_avatar_id: too long";
    if (!server.roomRecords || !server.roomRecords->ClaimBattle(sent.player_uid, uid))
        return "no such battle";
    // Only introduced: a known player's name and avatar are theirs alone to change.
    server.players.Add({uid, PlainText(sent.opponent_player_name), sent.opponent_avatar_id}, now);
    if (server.settings.Band(uid)) return "opponent banned";
    return ChangeScore(server, uid, std::min(0, sent.opponent_score_delta), now);
}

}  // namespace

std::string SubmitScore(Api& server, const Request& request) {
    SubmitRequest sent;
    if (!TakeSubmit(server, request, sent)) return SubmitReply(server, sent.player_uid, "error", "banned");
    const bool isMatchResult = sent.score_update_mode == api::MatchResultMode;
    if (!isMatchResult && sent.score_update_mode != api::DeltaMode)
        return SubmitReply(server, sent.player_uid);

    // What is valid counts, so that a bad opponent cannot cost the winner their points.
    std::string refused;
    if (const auto own =
            ChangeScore(server, sent.player_uid,
                        isMatchResult ? std::max(0, sent.score_delta) : sent.score_delta, request.now)) {
        refused = "score: " + *own;
    }
    if (isMatchResult) {
        if (const auto opponent = ChangeOpponentScore(server, sent, request.now))
            refused += (refused.empty() ? "" : "; ") + ("opponent unchanged: " + *opponent);
    }
    return SubmitReply(server, sent.player_uid, "ok", refused);
}

std::string SubmitPlayerStats(Api& server, const Request& request) {
    // A banned player's is taken as ever, and tells them of the ban.
    SubmitRequest sent;
    TakeSubmit(server, request, sent);
    return SubmitReply(server, sent.player_uid);
}

std::string Leaderboard(Api& server, const Request& request) {
    api::LeaderboardResponse<> reply{.status = "ok",
                                     .top = server.players.Top(request.Number("limit", 100, 1, 200))};
    for (auto& row : reply.top) row.band = server.settings.Band(row.player_uid);

    if (const std::string uid = request.Parameter("player_uid"); !uid.empty()) {
        RequirePlayerUid(uid);
        reply.me = server.players.Find(uid);
        if (reply.me) {
            reply.me->rank = server.players.RankOfScore(reply.me->score);
            reply.me->band = server.settings.Band(uid);
        }
    }
    return WriteJson(reply);
}

std::string BotOpponent(Api& server, const Request& request) {
    const auto bot = server.bots.ChooseNear(request.Number("player_score", 0, 0, INT_MAX));
    if (!bot) throw Refusal("No bots", 404);
    return WriteJson(api::BotOpponentResponse<>{.status = "ok", .bot = bot});
}

std::string SubmitBotScore(Api& server, const Request& request) {
    const auto sent = request.Body<api::BotScoreSubmitRequest<>>();
    if (!server.bots.MoveTowards(sent.bot_uid, sent.score)) throw Refusal("No such bot", 404);
    return PlainOk;
}

}  // namespace kestrun::endpoints
