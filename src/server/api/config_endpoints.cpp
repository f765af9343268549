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

std::string AppUpdate(Api& server, const Request& request) {
    const int minimum = server.settings.min_version_code;
    return WriteJson(
        api::UpdateResponse<>{.status = "ok",
                              .force_update = request.Number("version_code", 0, 0, INT_MAX) < minimum,
                              .min_version_code = minimum,
                              .store_url = server.settings.store_url});
}

}  // namespace kestrun::endpoints
