#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/single_instance.h"
#include "services/server_address.h"

namespace kestrun {

/// Runs the fetches of the realtime services' configuration (the chat's transport too), which so outlive
/// whoever waits for them.
class PhotonRuntimeConfigHost : public Behaviour, public SingleInstance<PhotonRuntimeConfigHost> {
    Q_OBJECT

public:
    static constexpr auto ObjectName = "Photon Runtime Config Loader";

protected:
    void Awake() override { ClaimInstanceForRun(); }
};

/// Asks the server, once in a run, what the realtime services are to be reached with. Nothing connects
/// before that has ended; any failure leaves the built-in settings.
class PhotonRuntimeConfigLoader {
public:
    static constexpr int RequestTimeoutSeconds = 3;
    static QString ConfigUrl() { return ServerAddress::ApiBase() + "/photon_config.php"; }

    static void Bootstrap() { EnsureHost().StartRoutine(LoadAndApplyConfig()); }

    /// Ends when the fetch has, and starts it if nobody has.
    static Routine LoadAndApplyConfig();

    // These wait on `runner`, and stop with it; without one, on the host.
    /// `shouldConnect` is asked after the wait, so a caller can change its mind meanwhile.
    static RoutineHandle ConnectUsingSettingsAfterConfig(Behaviour* runner,
                                                         std::function<bool()> shouldConnect);
    static RoutineHandle RunAfterConfig(Behaviour* runner, std::function<void()> callback);

    /// Well within the ten minutes that the server's tickets last, so that one taken from `Ticket` still
    /// proves the id when it arrives.
    static constexpr double TicketRenewSeconds = 240;
    /// Ends with a ticket that proves the player's id to the realtime services in `Ticket`, asking the
    /// server for a new one when the last is older than `TicketRenewSeconds`, or always for a new
    /// connection (`isForNewConnection`), as a restarted server has forgotten every ticket; empty when it
    /// gave none.
    static Routine FetchTicket(bool isForNewConnection = false);
    /// A fresh ticket for a new connection, asked again every `TicketRetrySeconds` while the server does
    /// not answer and `isStillWanted`, at most `TicketTries` times: a connection that proved nothing has
    /// what it says in a keyed id's name dropped by the service.
    static Routine FetchTicketForConnection(std::function<bool()> isStillWanted);
    static constexpr double TicketRetrySeconds = 2;
    static constexpr int TicketTries = 10;
    static std::string Ticket();

    /// Except for the first, a value that is blank or no valid id leaves the built-in one.
    static void ApplyPhotonSettings(const QString& realtimeAppId, const QString& voiceAppId,
                                    const QString& chatAppId, const QString& fixedRegion,
                                    const QString& appVersion);
    /// A GUID in any of its usual spellings.
    static bool IsValidPhotonAppId(const QString& value);

private:
    static PhotonRuntimeConfigHost& EnsureHost() { return PhotonRuntimeConfigHost::EnsureInstance(); }
    static Routine Fetch();
    static Routine RenewTicket();
    static Routine RunAfterConfigRoutine(std::function<void()> callback);
    static Routine ConnectAfterConfigRoutine(std::function<bool()> shouldConnect);

    bool isLoading = false;
    bool hasLoaded = false;
    std::string ticket;
    std::optional<double> ticketFetchedAt;
    bool isFetchingTicket = false;
    /// The server answered the last ask, without a ticket: asking again would not change that.
    bool isTicketRefused = false;
};

}  // namespace kestrun
