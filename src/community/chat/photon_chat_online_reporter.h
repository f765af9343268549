/*
 * Declares a single-instance behaviour whose fields set where and how often the status is posted,
 * and whose two private members carry the timing between Update and the coroutine.
 */
#pragma once

#include "engine/single_instance.h"
#include "protocol/api/players.h"
#include "services/server_address.h"

namespace kestrun {

/// Tells the server every few minutes that this player is online in the realtime chat service.
class PhotonChatOnlineReporter : public Behaviour, public SingleInstance<PhotonChatOnlineReporter> {
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr auto ObjectName = "Photon Chat Online Reporter";
    using PhotonStatusPayload = api::PhotonStatusPayload<QString>;

    FIELD(QString, endpointUrl, ServerAddress::ApiBase() + "/submit_photon_status.php")
    FIELD(float, initialDelaySeconds, 10)
    FIELD(float, reportIntervalSeconds, 150)
    FIELD(float, disconnectedCheckIntervalSeconds, 15)
    FIELD(int, requestTimeoutSeconds, 8)
    FIELD(bool, logDebug, false)

    static void Bootstrap();
    static PhotonStatusPayload BuildPayload();

protected:
    void Awake() override;
    void Update() override;

private:
    Routine SubmitStatusRoutine();

    // Earliest App().time.real, in seconds, at which Update acts again; it is moved on before the
    // request is sent, not after the reply.
    double nextReportTime = 0;
    bool isReporting = false;
};

}  // namespace kestrun
