#include <climits>
#include <cstdint>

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
    RequirePlayerKey(server, sent.player_uid, sent.player_key);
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
                        const std::string& message = "", std::optional<int> change = std::nullopt,
                        std::optional<int> opponentChange = std::nullopt) {
    return WriteJson(api::LeaderboardSubmitResponse<>{.status = status,
                                                      .message = message,
                                                      .band = server.settings.Band(uid),
                                                      .score = server.players.Score(uid),
                                                      .score_synced = 1,
                                                      .score_change = change,
                                                      .opponent_score_change = opponentChange});
}

/// Nothing when it moved, or had nothing to move; otherwise why not. Only a change that applies spends
/// the pace.
std::optional<std::string> ChangeScore(Api& server, const std::string& uid, int delta) {
    if (delta == 0) return std::nullopt;
    const ScorePace::Seconds now = server.steadySeconds();
    if (!server.scorePace.Allows(uid, now)) return "faster than battles";
    const int before = server.players.Score(uid);
    server.players.ChangeScore(uid, delta);
    if (server.players.Score(uid) != before) server.scorePace.Spend(uid, now);
    return std::nullopt;
}

/// Why a change that applied moved less than asked, if it did.
std::optional<std::string> WhyShort(int before, int asked, int moved) {
    if (moved == asked) return std::nullopt;
    // Widened, as a sender may ask for any int.
    return std::int64_t{before} + asked < 0 ? "not below 0" : "at most a battle's points";
}

/// Nothing when the battle counts; otherwise why not. Only a battle that the rooms saw start with these two
/// and end with the sender's win moves anybody's points, and only once.
std::optional<std::string> ClaimBattle(Api& server, const SubmitRequest& sent) {
    const std::string& uid = sent.opponent_player_uid;
    if (!IsPlayerUid(uid)) return "opponent_player_uid: expected 32 lower-case hexadecimal digits";
    if (uid == sent.player_uid) return "opponent_player_uid: expected another player";
    if (sent.opponent_avatar_id.size() > 64) return "opponent_avatar_id: too long";
    if (!server.roomRecords) return "no such battle";
    // A side whose peer proved nothing counts only for an id that anybody may speak for.
    const auto forms = [&server](const std::string& player) {
        std::vector<std::string> names{player};
        if (!server.playerKeys.IsBound(player)) names.push_back(RoomRecords::Unproven(player));
        return names;
    };
    for (const std::string& winner : forms(sent.player_uid)) {
        for (const std::string& loser : forms(uid)) {
            if (server.roomRecords->ClaimBattle(winner, loser)) return std::nullopt;
        }
    }
    return "no such battle";
}

/// Nothing when the loser's points moved; otherwise why not.
std::optional<std::string> ChangeOpponentScore(Api& server, const SubmitRequest& sent, UnixTime now) {
    const std::string& uid = sent.opponent_player_uid;
    // Only introduced: a known player's name and avatar are theirs alone to change.
    server.players.Add({uid, PlainText(sent.opponent_player_name), sent.opponent_avatar_id}, now);
    if (server.settings.Band(uid)) return "opponent banned";
    return ChangeScore(server, uid, std::min(0, sent.opponent_score_delta));
}

}  // namespace

std::string SubmitScore(Api& server, const Request& request) {
    SubmitRequest sent;
    if (!TakeSubmit(server, request, sent)) return SubmitReply(server, sent.player_uid, "error", "banned");
    const bool isMatchResult = sent.score_update_mode == api::MatchResultMode;
    if (!isMatchResult && sent.score_update_mode != api::DeltaMode)
        return SubmitReply(server, sent.player_uid);

    if (isMatchResult) {
        if (const auto battle = ClaimBattle(server, sent))
            return SubmitReply(server, sent.player_uid, "ok", "score unchanged: " + *battle, 0, 0);
    } else if (sent.score_delta != 0 && !server.botBattles.ClaimPoints(sent.player_uid)) {
        // A delta is a bot battle's: one for each bot handed out after a match was paid for.
        return SubmitReply(server, sent.player_uid, "ok", "score unchanged: no such bot battle", 0);
    }
    const int before = server.players.Score(sent.player_uid);
    // Each side on its own, so that a banned or hurried loser cannot cost the winner their points.
    std::string refused;
    const int asked = isMatchResult ? std::max(0, sent.score_delta) : sent.score_delta;
    const auto own = ChangeScore(server, sent.player_uid, asked);
    const int moved = server.players.Score(sent.player_uid) - before;
    if (const auto why = own ? own : WhyShort(before, asked, moved)) refused = "score: " + *why;
    // The winner's result shows the loser's change too, so the reply says how far that moved.
    std::optional<int> opponentChange;
    if (isMatchResult) {
        const int opponentBefore = server.players.Score(sent.opponent_player_uid);
        const auto opponent = ChangeOpponentScore(server, sent, request.now);
        opponentChange = server.players.Score(sent.opponent_player_uid) - opponentBefore;
        std::optional<std::string> why;
        if (opponent) {
            why = "opponent unchanged: " + *opponent;
        } else if (const auto short_ =
                       WhyShort(opponentBefore, std::min(0, sent.opponent_score_delta), *opponentChange)) {
            why = "opponent: " + *short_;
        }
        if (why) refused += (refused.empty() ? "" : "; ") + *why;
    }
    return SubmitReply(server, sent.player_uid, "ok", refused, moved, opponentChange);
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
    auto bot = server.bots.ChooseNear(request.Number("player_score", 0, 0, INT_MAX));
    if (!bot) throw Refusal("No bots", 404);
    if (const std::string uid = request.Parameter("player_uid"); !uid.empty()) {
        RequirePlayerUid(uid);
        // A bot whose battle has had no result yet stays the player's, whoever asks.
        if (const std::string handed = server.botBattles.Hand(uid, bot->bot_uid); handed != bot->bot_uid)
            bot = server.bots.Find(handed);
        if (!bot) throw Refusal("No bots", 404);
    }
    return WriteJson(api::BotOpponentResponse<>{.status = "ok", .bot = bot});
}

std::string SubmitBotScore(Api& server, const Request& request) {
    const auto sent = request.Body<api::BotScoreSubmitRequest<>>();
    RequirePlayerUid(sent.player_uid);
    RequirePlayerKey(server, sent.player_uid, sent.player_key);
    // Only the bot that was handed to this player, once for its battle.
    if (!server.botBattles.ClaimBot(sent.player_uid, sent.bot_uid)) throw Refusal("No such bot battle", 404);
    if (!server.bots.MoveTowards(sent.bot_uid, sent.score)) throw Refusal("No such bot", 404);
    // The battle's result shows the bot's change, so the reply says where it stopped.
    const int after = server.players.Score(sent.bot_uid);
    return WriteJson(api::BotScoreSubmitResponse<>{
        .status = "ok",
        .message =
            after == std::max(0, sent.score) ? "" : "bot: at most a battle's points, near its own level",
        .score = after});
}

}  // namespace kestrun::endpoints
