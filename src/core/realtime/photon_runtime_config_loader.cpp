/*
 * Fetches the realtime settings and the ticket for the player's id, then connects with both.
 * Callers share their state through flags in one application-wide object: the first starts a
 * routine on the host, and the others watch the flag frame by frame. Connecting keeps a fixed
 * order of config, ticket and connection, and asks after each wait whether the caller still wants
 * it. TakeConfig turns each outcome of the config reply into one log line.
 */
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

    // The realtime id decides for the whole reply: when it is invalid, the voice and chat ids, the
    // region and the version are dropped too.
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
    // A failed fetch sets hasLoaded too, so the loop below ends either way and the config is not
    // asked for a second time.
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
    // There is no wait between this and TakeConfig, so a routine that sees the flag in a later
    // frame finds the settings already applied.
    self.hasLoaded = true;
    PhotonDebugLog::Log(TakeConfig(request));
}

RoutineHandle PhotonRuntimeConfigLoader::ConnectUsingSettingsAfterConfig(
    Behaviour* runner, std::function<bool()> shouldConnect) {
    return (runner ? *runner : EnsureHost())
        .StartRoutine(ConnectAfterConfigRoutine(std::move(shouldConnect)));
}

// The callback is taken by value, so the coroutine's frame keeps it alive across the waits for the
// lambda that refers to it.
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
    if (isCancelled()) co_return;
    // Renewed also for a connection that stays, as the voice takes its ticket when a battle begins.
    const bool isNewConnection = !Rooms().IsConnected();
    co_await FetchTicket(isNewConnection);
    Rooms().SetTicket(Ticket());
    // Another caller may have connected while the ticket was on its way, so the connection is
    // looked at again.
    if (isCancelled() || isConnected()) co_return;
    PhotonDebugLog::Log("Connecting to Photon with current app settings");
    Rooms().ConnectUsingSettings();
}

Routine PhotonRuntimeConfigLoader::FetchTicket(bool isForNewConnection) {
    const auto& self = App().State<PhotonRuntimeConfigLoader>();
    // For a connection that stays, a ticket 239 seconds old is kept and one of 240 is renewed.
    const bool isDue = isForNewConnection || !self.ticketFetchedAt ||
                       App().time.real - *self.ticketFetchedAt >= TicketRenewSeconds;
    // On the host, so that a waiter that stops leaves nobody else waiting; one asks at a time.
    if (isDue && !self.isFetchingTicket) EnsureHost().StartRoutine(RenewTicket());
    while (self.isFetchingTicket) co_await NextFrame();
}

Routine PhotonRuntimeConfigLoader::RenewTicket() {
    auto& self = App().State<PhotonRuntimeConfigLoader>();
    // Set before the first wait, as FetchTicket tests it right after starting this routine and
    // would otherwise return too early.
    self.isFetchingTicket = true;
    // Without one, the realtime services take our id as anybody's.
    const api::RoomTicketRequest<QString> asked{MatchPlayerData::PlayerUid(), MatchPlayerData::PlayerKey()};
    JsonRequest<api::RoomTicketResponse<QString>> request(ServerAddress::ApiBase() + "/room_ticket.php",
                                                          asked, RequestTimeoutSeconds);
    co_await request.Wait();
    self.isFetchingTicket = false;
    const bool isProven = request.record && request.record->status == "ok";
    // A record without "ok" is a refusal and ends the retries of FetchTicketForConnection; no
    // record at all leaves them open.
    self.isTicketRefused = request.record && !isProven;
    if (!isProven) PlayerKeyRefusal::TellIfRefused(request.body);
    self.ticket = isProven ? request.record->ticket.toStdString() : std::string();
    // A failure is asked again by the next that needs one.
    if (isProven) {
        self.ticketFetchedAt = App().time.real;
    } else {
        self.ticketFetchedAt.reset();
    }
}

Routine PhotonRuntimeConfigLoader::FetchTicketForConnection(std::function<bool()> isStillWanted) {
    const auto& self = App().State<PhotonRuntimeConfigLoader>();
    co_await FetchTicket(true);
    // The first ask counts as try 1, so at most nine more follow, with 9 x 2 = 18 seconds of
    // pauses between them.
    for (int tries = 1; tries < TicketTries && Ticket().empty() && !self.isTicketRefused; ++tries) {
        co_await RealSeconds(TicketRetrySeconds);
        if (!isStillWanted()) co_return;
        co_await FetchTicket(true);
    }
}

std::string PhotonRuntimeConfigLoader::Ticket() {
    const auto& self = App().State<PhotonRuntimeConfigLoader>();
    // Twice the renewal age, 480 seconds, lets a ticket that nobody has renewed still serve, while
    // staying below the ten minutes it lasts.
    const bool isFresh =
        self.ticketFetchedAt && App().time.real - *self.ticketFetchedAt < 2 * TicketRenewSeconds;
    return isFresh ? self.ticket : std::string();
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
    // Stored unchecked, unlike the two ids below, so the caller must have validated it, as
    // TakeConfig does.
    settings.appIdRealtime = realtimeAppId;
    if (IsValidPhotonAppId(voiceAppId)) settings.appIdVoice = voiceAppId;
    if (IsValidPhotonAppId(chatAppId)) settings.appIdChat = chatAppId;
    settings.fixedRegion = OrIfBlank(fixedRegion, settings.fixedRegion);
    settings.appVersion = OrIfBlank(appVersion, settings.appVersion);
}

// G is replaced first because its expansion holds H, which the second replacement then fills in.
// The forms are 32 plain digits, the 8-4-4-4-12 groups, bare or in braces or parentheses, and the
// nested 0x list.
bool PhotonRuntimeConfigLoader::IsValidPhotonAppId(const QString& value) {
    // H is a hexadecimal digit, G the grouped form.
    const QString forms =
        QString(R"(H{32}|G|\{G\}|\(G\)|\{0xH{1,8}(,0xH{1,4}){2},\{0xH{1,2}(,0xH{1,2}){7}\}\})")
            .replace('G', "H{8}(-H{4}){3}-H{12}")
            .replace('H', "[0-9a-f]");
    // Anchoring groups the alternatives, so the whole value has to match one of them, not just
    // begin or end with it.
    return QRegularExpression(QRegularExpression::anchoredPattern(forms),
                              QRegularExpression::CaseInsensitiveOption)
        .match(value.trimmed())
        .hasMatch();
}

}  // namespace kestrun
