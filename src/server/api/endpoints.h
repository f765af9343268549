#pragma once

// Each endpoint gives the body of its reply, or throws a `Refusal`. A player who is turned down (banned,
// out of energy) gets an ordinary reply with another status, since games read no body of a 4xx.

#include "server/api/api.h"
#include "server/api/request.h"

namespace kestrun::endpoints {

using Endpoint = std::string(Api& server, const Request& request);

inline constexpr auto PlainOk = R"({"status":"ok"})";

// score_endpoints.cpp
Endpoint SubmitScore, SubmitPlayerStats, Leaderboard, BotOpponent, SubmitBotScore;
// player_endpoints.cpp
Endpoint Energy, PlayerProfile, CheckPlayerName, SupportLeaderboard, SubmitPhotonStatus;
// chat_endpoints.cpp
Endpoint ChatMessages, SaveChatMessage, ChatLanguages, ChatBadWords, ChatTransportConfig;
// config_endpoints.cpp
Endpoint PhotonConfig, AppUpdate;

}  // namespace kestrun::endpoints
