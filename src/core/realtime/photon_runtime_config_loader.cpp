#include "core/realtime/photon_runtime_config_loader.h"

#include <QRegularExpression>

#include "core/player/match_player_data.h"
#include "core/player/player_key_refusal.h"
#include "core/realtime/photon_debug_log.h"
#include "engine/net/json_request.h"
#include "services/realtime/realtime_settings.h"
#include "services/rooms/game_rooms.h"

namespace kestrun {
namespace {

using PhotonConfigResponse = api::PhotonConfigResponse<QString>;

/// Gives the line for the log.
QString TakeConfig(const JsonRequest<PhotonConfigResponse>& request) {
    if (!request.error.isEmpty()) return "Photon config unavailable, using local IDs. Error=" + request.error;
    if (IsBlank(request.body)) return "Photon config empty, using local IDs";
    if (!request.parseError.isEmpty())
        return "Photon config parse failed, using local IDs. " + request.parseError;
    const auto& reply = request.record;
    if (!reply || !reply->success || !reply->enabled)
        return "Photon config disabled or invalid, using local IDs";

    const QString realtimeAppId = OrIfBlank(reply->app_id_realtime, reply->app_id_pun).trimmed();
    if (!PhotonRuntimeConfigLoader::IsValidPhotonAppId(realtimeAppId)) {
        return "Photon config realtime AppId invalid, using local IDs";
    }
    PhotonRuntimeConfigLoader::ApplyPhotonSettings(
        realtimeAppId, reply->app_id_voice.trimmed(), reply->app_id_chat.trimmed(),
        reply->fixed_region.trimmed(), reply->app_version.trimmed());
    return "Photon config applied. Region=" + RealtimeSettings::Current().fixedRegion;
}

}  // namespace

Routine PhotonRuntimeConfigLoader::LoadAndApplyConfig() {
    const auto& self = App().State<PhotonRuntimeConfigLoader>();
    if (!self.hasLoaded && !self.isLoading) EnsureHost().StartRoutine(Fetch());
    while (!self.hasLoaded) co_await NextFrame();
}

Routine PhotonRuntimeConfigLoader::Fetch() {
    auto& self = App().State<PhotonRuntimeConfigLoader>();
    self.isLoading = true;
    JsonRequest<PhotonConfigResponse> request(ConfigUrl(), RequestTimeoutSeconds);
    PhotonDebugLog::Log("Loading Photon config from VPS");
    co_await request.Wait();
    self.isLoading = false;
    self.hasLoaded = true;
    PhotonDebugLog::Log(TakeConfig(request));
}

RoutineHandle PhotonRuntimeConfigLoader::ConnectUsingSettingsAfterConfig(
    Behaviour* runner, std::function<bool()> shouldConnect) {
    return (runner ? *runner : EnsureHost())
        .StartRoutine(ConnectAfterConfigRoutine(std::move(shouldConnect)));
}

Routine PhotonRuntimeConfigLoader::ConnectAfterConfigRoutine(std::function<bool()> shouldConnect) {
    co_await LoadAndApplyConfig();
    const auto isCancelled = [&shouldConnect] {
        if (!shouldConnect || shouldConnect()) return false;
        PhotonDebugLog::Log("Photon connect cancelled after config load");
        return true;
    };
    const auto isConnected = [] {
        if (!Rooms().IsConnected()) return false;
        PhotonDebugLog::Log("Photon connect skipped: already connected. " + PhotonDebugLog::Connection());
        return true;
    };
    if (isCancelled() || isConnected()) co_return;
    // The ticket proves our id to the rooms; without one, they take it as anybody's.
    const api::RoomTicketRequest<QString> asked{MatchPlayerData::PlayerUid(), MatchPlayerData::PlayerKey()};
    JsonRequest<api::RoomTicketResponse<QString>> ticket(ServerAddress::ApiBase() + "/room_ticket.php", asked,
                                                         RequestTimeoutSeconds);
    co_await ticket.Wait();
    const bool isProven = ticket.record && ticket.record->status == "ok";
    if (!isProven) PlayerKeyRefusal::TellIfRefused(ticket.body);
    if (isCancelled() || isConnected()) co_return;
    Rooms().SetTicket(isProven ? ticket.record->ticket.toStdString() : std::string());
    PhotonDebugLog::Log("Connecting to Photon with current app settings");
    Rooms().ConnectUsingSettings();
}

RoutineHandle PhotonRuntimeConfigLoader::RunAfterConfig(Behaviour* runner, std::function<void()> callback) {
    return (runner ? *runner : EnsureHost()).StartRoutine(RunAfterConfigRoutine(std::move(callback)));
}

Routine PhotonRuntimeConfigLoader::RunAfterConfigRoutine(std::function<void()> callback) {
    co_await LoadAndApplyConfig();
    if (callback) callback();
}

void PhotonRuntimeConfigLoader::ApplyPhotonSettings(const QString& realtimeAppId, const QString& voiceAppId,
                                                    const QString& chatAppId, const QString& fixedRegion,
                                                    const QString& appVersion) {
    RealtimeSettings& settings = RealtimeSettings::Current();
    settings.appIdRealtime = realtimeAppId;
    if (IsValidPhotonAppId(voiceAppId)) settings.appIdVoice = voiceAppId;
    if (IsValidPhotonAppId(chatAppId)) settings.appIdChat = chatAppId;
    settings.fixedRegion = OrIfBlank(fixedRegion, settings.fixedRegion);
    settings.appVersion = OrIfBlank(appVersion, settings.appVersion);
}

bool PhotonRuntimeConfigLoader::IsValidPhotonAppId(const QString& value) {
    // H is a hexadecimal digit, G the grouped form.
    const QString forms =
        QString(R"(H{32}|G|\{G\}|\(G\)|\{0xH{1,8}(,0xH{1,4}){2},\{0xH{1,2}(,0xH{1,2}){7}\}\})")
            .replace('G', "H{8}(-H{4}){3}-H{12}")
            .replace('H', "[0-9a-f]");
    return QRegularExpression(QRegularExpression::anchoredPattern(forms),
                              QRegularExpression::CaseInsensitiveOption)
        .match(value.trimmed())
        .hasMatch();
}

}  // namespace kestrun
