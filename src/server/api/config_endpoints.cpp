/*
 * Tells a game which realtime applications to use, issues room tickets and says whether the game
 * must update. The application ids are compiled in, while the version limit and store address come
 * from the settings. Only the ticket asks for a player's key.
 */
#include <climits>

#include "protocol/api/config.h"
#include "server/api/endpoints.h"

namespace kestrun::endpoints {

std::string PhotonConfig(Api& /*server*/, const Request& /*request*/) {
    return WriteJson(api::PhotonConfigResponse<>{.app_id_realtime = api::RealtimeAppId,
                                                 .app_id_chat = api::ChatAppId,
                                                 .app_id_voice = api::VoiceAppId,
                                                 .fixed_region = api::Region,
                                                 .app_version = api::RealtimeVersion});
}

std::string RoomTicket(Api& server, const Request& request) {
    const auto sent = request.Body<api::RoomTicketRequest<>>();
    RequirePlayerUid(sent.player_uid);
    // Whoever may write for the id may prove it; an id that no key has written for, anybody.
    RequirePlayerKey(server, sent.player_uid, sent.player_key);
    // Checked after the key, so a wrong key gets its 403 even on a server without rooms.
    if (!server.roomRecords) throw Refusal("No rooms here", 404);
    return WriteJson(api::RoomTicketResponse<>{
        .status = "ok", .ticket = server.roomRecords->tickets.Issue(sent.player_uid, request.now)});
}

// A game that sends no version counts as 0. With a minimum of 12, version 11 must update and 12
// need not.
std::string AppUpdate(Api& server, const Request& request) {
    const int minimum = server.settings.min_version_code;
    return WriteJson(
        api::UpdateResponse<>{.status = "ok",
                              .force_update = request.Number("version_code", 0, 0, INT_MAX) < minimum,
                              .min_version_code = minimum,
                              .store_url = server.settings.store_url});
}

}  // namespace kestrun::endpoints
