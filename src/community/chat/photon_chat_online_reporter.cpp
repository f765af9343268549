/*
 * Posts the player's online status to the server at intervals while the shared chat connection is
 * usable. Awake sets the first due time, and Update starts SubmitStatusRoutine once that time has
 * passed and SharedPhotonChatClient can chat. The routine moves the due time on and holds
 * isReporting until the reply is in, so Update does not start a second post meanwhile.
 */
#include "community/chat/photon_chat_online_reporter.h"

#include <QCoreApplication>
#include <QSysInfo>

#include "community/chat/shared_photon_chat_client.h"
#include "core/player/match_player_data.h"
#include "engine/log.h"
#include "engine/net/json_request.h"

namespace kestrun {

void PhotonChatOnlineReporter::Bootstrap() {
    EnsureInstance();
}

void PhotonChatOnlineReporter::Awake() {
    if (!ClaimInstanceForRun()) return;
    nextReportTime = App().time.real + std::max(initialDelaySeconds, 1.0f);
}

void PhotonChatOnlineReporter::Update() {
    const double now = App().time.real;
    if (isReporting || now < nextReportTime) return;
    if (SharedPhotonChatClient::CanChat()) {
        StartRoutine(SubmitStatusRoutine());
    } else {
        nextReportTime = now + std::max(disconnectedCheckIntervalSeconds, 5.0f);
    }
}

PhotonChatOnlineReporter::PhotonStatusPayload PhotonChatOnlineReporter::BuildPayload() {
    QString platform = QSysInfo::kernelType();
    // The guard is needed because an empty string has no index 0; "linux" becomes "Linux".
    if (!platform.isEmpty()) platform[0] = platform[0].toUpper();
    return {.player_uid = MatchPlayerData::GetOrCreatePlayerUid(),
            .player_name = MatchPlayerData::FilterPlayerName(MatchPlayerData::GetOrCreatePlayerName()),
            .platform = platform,
            .app_version = QCoreApplication::applicationVersion(),
            .player_key = MatchPlayerData::PlayerKey()};
}

Routine PhotonChatOnlineReporter::SubmitStatusRoutine() {
    isReporting = true;
    // Counted from the start of the request: with the default 150, a reply that takes 8 seconds
    // leaves 142 to wait. A failed post waits just as long.
    nextReportTime = App().time.real + std::max(reportIntervalSeconds, 30.0f);
    JsonRequest<UnreadReply> request(endpointUrl, BuildPayload(), requestTimeoutSeconds);
    co_await request.Wait();
    if (logDebug) {
        if (request.error.isEmpty()) {
            Log("[PhotonStatus] Reported Photon Chat online status.");
        } else {
            LogWarning("[PhotonStatus] Report failed: " + request.error);
        }
    }
    isReporting = false;
}

}  // namespace kestrun
