/*
 * Turns an HTTP call into a call of one endpoint, and whatever that endpoint throws as a refusal
 * or a storage error into an error reply. `Handle` splits the target, finds the endpoint in a
 * fixed table by method and path, and runs it. A GET runs directly, while other calls run in one
 * database transaction, with `playerKeys` kept in step with its outcome.
 */
#include "server/api/api.h"

#include "server/api/endpoints.h"
#include "server/errors.h"

namespace kestrun {
namespace {

constexpr struct {
    std::string_view method;
    std::string_view file;
    endpoints::Endpoint* endpoint;
} Routes[] = {
    {"POST", "/submit_score.php", endpoints::SubmitScore},
    {"POST", "/submit_player_stats.php", endpoints::SubmitPlayerStats},
    {"GET", "/leaderboard.php", endpoints::Leaderboard},
    {"GET", "/bot_opponent.php", endpoints::BotOpponent},
    {"POST", "/submit_bot_score.php", endpoints::SubmitBotScore},
    {"POST", "/energy_v2.php", endpoints::Energy},
    {"GET", "/player_profile.php", endpoints::PlayerProfile},
    {"POST", "/check_player_name.php", endpoints::CheckPlayerName},
    {"GET", "/support_leaderboard.php", endpoints::SupportLeaderboard},
    {"POST", "/submit_photon_status.php", endpoints::SubmitPhotonStatus},
    {"GET", "/chat_messages_v3.php", endpoints::ChatMessages},
    {"POST", "/chat_messages_v3.php", endpoints::SaveChatMessage},
    {"GET", "/chat_languages.php", endpoints::ChatLanguages},
    {"GET", "/chat_bad_words.php", endpoints::ChatBadWords},
    {"GET", "/chat_transport_config.php", endpoints::ChatTransportConfig},
    {"GET", "/photon_config.php", endpoints::PhotonConfig},
    {"POST", "/room_ticket.php", endpoints::RoomTicket},
    {"GET", "/app_update.php", endpoints::AppUpdate},
};

// A path may be listed once per method, so a wrong method does not end the search; it only turns
// the final 404 into a 405.
endpoints::Endpoint& FindEndpoint(std::string_view method, std::string_view path) {
    const std::string_view base = ApiPath;
    bool exists = false;
    for (const auto& route : Routes) {
        if (!path.starts_with(base) || path.substr(base.size()) != route.file) continue;
        if (method == route.method) return *route.endpoint;
        exists = true;
    }
    throw exists ? Refusal("Method not allowed", 405) : Refusal("No such endpoint", 404);
}

}  // namespace

// A known player passes without cost; an unknown one takes a token from the bucket of the caller's
// address. The token stays spent even if the request is rolled back later.
void Api::AdmitPlayer(const Request& request, const std::string& uid) {
    if (players.Exists(uid)) return;
    const std::uint32_t clock = steadyClock();
    if (!newPlayers.Of(std::string(request.from), clock).Take(clock))
        throw Refusal("Too many new players from this address", 429);
}

HttpReply Api::Handle(const HttpCall& call, UnixTime now) {
    const std::string_view target = call.target;
    const std::string_view path = target.substr(0, target.find('?'));
    // For "/a?x=1" the path has 2 characters and the query starts at 3. For "/a" the minimum gives
    // 2, an empty query, where 3 would make `substr` throw.
    const Request request{target.substr(std::min(path.size() + 1, target.size())), call.body, now, call.from};
    try {
        endpoints::Endpoint& endpoint = FindEndpoint(call.method, path);
        if (call.method == "GET") return {200, endpoint(*this, request)};

        // The handlers below do not tell `playerKeys` of a failure, so it hears of it here, before
        // the next transaction begins. This also runs after a success.
        playerKeys.RolledBack();
        // Rolls back when destroyed without a commit, as happens when the endpoint throws.
        SQLite::Transaction transaction = database.Begin();
        HttpReply reply{200, endpoint(*this, request)};
        transaction.commit();
        // Only after the commit, which may itself throw and lead to the 500 below.
        playerKeys.Committed();
        return reply;
    } catch (const Refusal& refusal) {
        return HttpReply::Error(refusal.status, refusal.what());
    } catch (const SQLite::Exception& error) {
        LogServer(std::string(path) + " failed: " + error.what());
        return HttpReply::Error(500, "Storage failed");
    }
}

}  // namespace kestrun
