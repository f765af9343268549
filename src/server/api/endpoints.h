#pragma once

// Each endpoint gives the body of its reply, or throws a `Refusal`. A player who is turned down (banned,
// out of energy) gets an ordinary reply with another status, since games read no body of a 4xx.

#include "server/api/api.h"
#include "server/api/request.h"

namespace kestrun::endpoints {

using Endpoint = std::string(Api& server, const Request& request);

inline constexpr auto PlainOk = R"({"status":"ok"})";

/// Refuses, before anything is changed, a write for an id that is bound to another key.
void RequirePlayerKey(Api& server, const std::string& uid, const std::string& key);

// score_endpoints.cpp
Endpoint SubmitScore, SubmitPlayerStats, Leaderboard, BotOpponent, SubmitBotScore;
// player_endpoints.cpp
Endpoint Energy, PlayerProfile, CheckPlayerName, SupportLeaderboard, SubmitPhotonStatus;
// chat_endpoints.cpp
Endpoint ChatMessages, SaveChatMessage, ChatLanguages, ChatBadWords, ChatTransportConfig;
// config_endpoints.cpp
Endpoint PhotonConfig, RoomTicket, AppUpdate;

}  // namespace kestrun::endpoints
