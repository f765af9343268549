#pragma once

// What a game asks as it starts.

#include "protocol/json_record.h"

namespace kestrun::api {

// The realtime services as both ends know them before they have spoken.
inline constexpr auto RealtimeAppId = "6b657374-7275-4e00-8000-726f6f6d7331";
inline constexpr auto VoiceAppId = "6b657374-7275-4e00-8000-766f69636531";
inline constexpr auto ChatAppId = "6b657374-7275-4e00-8000-636861747331";
inline constexpr auto Region = "home";
inline constexpr auto RealtimeVersion = "1";

template <class Text = std::string>
struct PhotonConfigResponse {
    bool success = true;
    bool enabled = true;
    Text app_id_pun{};
    Text app_id_realtime{};
    Text app_id_chat{};
    Text app_id_voice{};
    Text fixed_region{};
    Text app_version{};

    JSON_FIELDS(PhotonConfigResponse, success, enabled, app_id_pun, app_id_realtime, app_id_chat,
                app_id_voice, fixed_region, app_version)
};

template <class Text = std::string>
struct UpdateResponse {
    Text status{};
    bool force_update = false;
    int min_version_code = 0;
    Text store_url{};

    JSON_FIELDS(UpdateResponse, status, force_update, min_version_code, store_url)
};

/// Asks for a ticket that proves the player's id to the rooms.
template <class Text = std::string>
struct RoomTicketRequest {
    Text player_uid{};
    Text player_key{};

    JSON_FIELDS(RoomTicketRequest, player_uid, player_key)
};

template <class Text = std::string>
struct RoomTicketResponse {
    Text status{};
    Text message{};
    Text ticket{};

    JSON_FIELDS(RoomTicketResponse, status, message, ticket)
};

}  // namespace kestrun::api
