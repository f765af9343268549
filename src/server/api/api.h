#pragma once

#include <chrono>
#include <functional>

#include "protocol/realtime/host.h"
#include "protocol/realtime/rate_limit.h"
#include "server/api/request.h"
#include "server/api/score_pace.h"
#include "server/net/http_server.h"
#include "server/rooms/room_records.h"
#include "server/server_settings.h"
#include "server/store/bot_battles.h"
#include "server/store/bots.h"
#include "server/store/chat_history.h"
#include "server/store/player_keys.h"
#include "server/store/players.h"

namespace kestrun {

/// The HTTP API without its sockets or its clock. For one thread at a time.
class Api {
public:
    /// Without `roomRecords`, no match result can be checked, so none moves an opponent.
    Api(ServerSettings settings, const std::string& databasePath, RoomRecords* roomRecords = nullptr)
        : settings(std::move(settings)), database(databasePath), roomRecords(roomRecords) {}

    // New players that one address may add: a carrier's newcomers, and not a table without end.
    static constexpr float NewPlayersInABurst = 300;
    static constexpr float NewPlayersPerSecond = 0.1F;

    /// A POST is one transaction, committed before its reply exists.
    HttpReply Handle(const HttpCall& call, UnixTime now);
    /// Throws a `Refusal` when `uid` is new and its address has added its share of players.
    void AdmitPlayer(const Request& request, const std::string& uid);

    // What the endpoints work on.
    ServerSettings settings;
    Database database;
    Players players{database};
    Bots bots{database};
    ChatHistory chat{database};
    RoomRecords* roomRecords;
    PlayerKeys playerKeys{database, roomRecords ? &roomRecords->boundIds : nullptr};
    ScorePace scorePace;
    RateLimits<std::string> newPlayers{NewPlayersPerSecond, NewPlayersInABurst, 100'000};
    /// Of the bounds, which must not follow the wall clock.
    std::function<std::uint32_t()> steadyClock = SteadyMilliseconds;
    BotBattles botBattles{database};
    /// For the pace, which the system's time must not move.
    std::function<ScorePace::Seconds()> steadySeconds = [] {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
};

}  // namespace kestrun
