/*
 * Spends and refills energy, looks up profiles and names, ranks supporters and records who is
 * online. The endpoints that write for a player check the id and its key before they touch that
 * player's data. An energy action that the account turns down travels as an `Outcome` into an
 * ordinary reply, while a malformed request throws. A successful spend is also noted for bot
 * battles, whose points the score endpoints later let the player claim.
 */
#include <ctime>

#include "protocol/plain_text.h"
#include "server/api/endpoints.h"
#include "server/store/energy_account.h"

namespace kestrun::endpoints {
namespace {

// What became of an energy action. The message is not owned, so it must outlive the reply; string
// literals do.
struct Outcome {
    bool succeeded;
    const char* message;
};

Outcome ClaimReward(EnergyAccount& account, EnergyAccount::Ad kind, const char* grantedMessage) {
    const EnergyAccount::Claim claim = account.Reward(kind);
    if (claim == EnergyAccount::Claim::Granted) return {true, grantedMessage};
    // Whatever is neither granted nor cooling down is reported as the limit.
    return {false, claim == EnergyAccount::Claim::CoolingDown ? "reward_cooldown" : "reward_limit_reached"};
}

Outcome Perform(EnergyAccount& account, const std::string& action, int amount) {
    // Returns before the amount is checked, so a game may ask for its balance with an amount of 0.
    if (action == api::StatusAction) return {true, ""};
    Require(amount > 0, "amount: expected 1 or more");
    if (action == api::SpendAction) {
        return account.Spend(amount) ? Outcome{true, "spent"} : Outcome{false, "not_enough_energy"};
    }
    if (action == api::RewardAdAction) return ClaimReward(account, EnergyAccount::Ad::Rewarded, "rewarded");
    Require(action == api::RewardInterstitialAdAction, "action: unknown");
    return ClaimReward(account, EnergyAccount::Ad::RewardedInterstitial, "rewarded_interstitial");
}

std::string IsoTime(std::time_t time) {
    std::tm parts{};
    char text[32];
    // The length that `strftime` returns becomes the string's length: time 0 gives
    // "1970-01-01T00:00:00Z", 20 characters. `gmtime_r` fills our own `parts` instead of a buffer
    // shared between threads.
    return {text, std::strftime(text, sizeof text, "%FT%TZ", gmtime_r(&time, &parts))};
}

}  // namespace

void RequirePlayerKey(Api& server, const std::string& uid, const std::string& key) {
    // An overlong key is a malformed request, so it gets a 400 before `Admit` sees it.
    RequireShort(key, "player_key");
    // Forbidden, so that the game tells the player; the message never repeats the key.
    if (!server.playerKeys.Admit(uid, key)) throw Refusal("player_key: the id belongs to another key", 403);
}

std::string Energy(Api& server, const Request& request) {
    const auto sent = request.Body<api::EnergyServerRequest<>>();
    RequirePlayerUid(sent.player_uid);
    RequirePlayerKey(server, sent.player_uid, sent.player_key);
    EnergyAccount account(server.database, server.settings.energy, sent.player_uid, request.now);
    const Outcome outcome = Perform(account, sent.action, sent.amount);
    // A quick match paid for, which may become a bot battle.
    if (outcome.succeeded && sent.action == api::SpendAction) server.botBattles.Pay(sent.player_uid);

    // Taken after the action and whatever its outcome, so a game that was turned down still gets
    // its energy figures.
    api::EnergyServerResponse<> reply = account.Statement();
    reply.status = outcome.succeeded ? "ok" : "error";
    reply.message = outcome.message;
    reply.server_time = IsoTime(request.now);
    return WriteJson(reply);
}

std::string PlayerProfile(Api& server, const Request& request) {
    // Bots stand on the leaderboard too, under ids of their own, so any short id is looked up.
    const std::string uid = request.Parameter("player_uid");
    Require(!uid.empty(), "player_uid: missing");
    RequireShort(uid, "player_uid");
    auto profile = server.players.Profile(uid, request.now);
    if (!profile) throw Refusal("No such player", 404);
    // The ban comes from the settings, not from the stored profile.
    profile->band = server.settings.Band(uid);
    return WriteJson(api::PlayerProfileResponse<>{.status = "ok", .profile = profile});
}

std::string CheckPlayerName(Api& server, const Request& request) {
    auto sent = request.Body<api::NameCheckRequest<>>();
    RequirePlayerUid(sent.player_uid);
    // The name as the server would keep it, which the game then takes.
    sent.player_name = PlainText(sent.player_name);
    const bool available = server.players.IsNameAvailable(sent.player_name, sent.player_uid);
    return WriteJson(api::NameCheckResponse<>{available ? "ok" : "duplicate", available, sent.player_name});
}

std::string SupportLeaderboard(Api& server, const Request& request) {
    // A copy, since sorting and cutting would otherwise change the settings themselves.
    std::vector<Supporter> supporters = server.settings.supporters;
    // Stable, so equal amounts keep the order of the settings. Ranks follow position: two equal
    // supporters at the top are 1 and 2.
    std::ranges::stable_sort(supporters, std::greater(), &Supporter::support_usd);
    // Without the `min`, a limit above the number of supporters would pad the list with blank
    // ones.
    supporters.resize(std::min<std::size_t>(supporters.size(), request.Number("limit", 100, 1, 500)));

    api::SupportLeaderboardResponse<> reply{.status = "ok"};
    for (const Supporter& supporter : supporters) {
        // A supporter who is no known player is still listed, with the default name, avatar and
        // score.
        const auto player = server.players.Find(supporter.player_uid).value_or(api::RankingEntryData<>());
        reply.top.push_back({.rank = static_cast<int>(reply.top.size()) + 1,
                             .player_uid = supporter.player_uid,
                             .player_name = player.player_name,
                             .avatar_id = player.avatar_id,
                             .score = player.score,
                             .band = server.settings.Band(supporter.player_uid),
                             .support_usd = supporter.support_usd,
                             .support_usd_text = supporter.support_usd_text});
    }
    return WriteJson(reply);
}

std::string SubmitPhotonStatus(Api& server, const Request& request) {
    const auto sent = request.Body<api::PhotonStatusPayload<>>();
    RequirePlayerUid(sent.player_uid);
    RequireShort(sent.platform, "platform");
    RequireShort(sent.app_version, "app_version");
    RequirePlayerKey(server, sent.player_uid, sent.player_key);
    server.AdmitPlayer(request, sent.player_uid);
    // Only introduces a new player, so the empty avatar does not replace a known player's.
    server.players.Add({sent.player_uid, sent.player_name, ""}, request.now);
    server.players.MarkOnline(sent, request.now);
    return PlainOk;
}

}  // namespace kestrun::endpoints
