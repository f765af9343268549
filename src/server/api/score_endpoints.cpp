#include <climits>

#include "server/api/endpoints.h"

namespace kestrun::endpoints {
namespace {

using SubmitRequest = api::LeaderboardSubmitRequest<>;

/// Takes what every submit tells about its sender, except the score: that may be from before a change.
SubmitRequest TakeSubmit(Api& server, const Request& request) {
    auto sent = request.Body<SubmitRequest>();
    RequirePlayerUid(sent.player_uid);
    RequireShort(sent.avatar_id, "avatar_id");
    server.players.Save({sent.player_uid, sent.player_name, sent.avatar_id}, request.now);
    server.players.RaiseStatistics(sent.player_uid, sent.online_seconds, sent.pvp_matches,
                                   sent.friend_matches);
    return sent;
}

std::string SubmitReply(Api& server, const std::string& uid, const char* status = "ok",
                        const char* message = "") {
    return WriteJson(api::LeaderboardSubmitResponse<>{.status = status,
                                                      .message = message,
                                                      .band = server.settings.Band(uid),
                                                      .score = server.players.Score(uid),
                                                      .score_synced = 1});
}

void ChangeOpponentScore(Api& server, const SubmitRequest& sent, UnixTime now) {
    const std::string& uid = sent.opponent_player_uid;
    RequirePlayerUid(uid, "opponent_player_uid");
    Require(uid != sent.player_uid, "opponent_player_uid: expected another player");
    RequireShort(sent.opponent_avatar_id, "opponent_avatar_id");
    // Only introduced: a known player's name and avatar are theirs alone to change.
    server.players.Add({uid, sent.opponent_player_name, sent.opponent_avatar_id}, now);
    if (!server.settings.Band(uid)) server.players.ChangeScore(uid, sent.opponent_score_delta);
}

}  // namespace

std::string SubmitScore(Api& server, const Request& request) {
    const SubmitRequest sent = TakeSubmit(server, request);
    const bool isMatchResult = sent.score_update_mode == api::MatchResultMode;
    if (isMatchResult || sent.score_update_mode == api::DeltaMode) {
        if (server.settings.Band(sent.player_uid))
            return SubmitReply(server, sent.player_uid, "error", "banned");
        server.players.ChangeScore(sent.player_uid, sent.score_delta);
        if (isMatchResult) ChangeOpponentScore(server, sent, request.now);
    }
    return SubmitReply(server, sent.player_uid);
}

std::string SubmitPlayerStats(Api& server, const Request& request) {
    return SubmitReply(server, TakeSubmit(server, request).player_uid);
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
