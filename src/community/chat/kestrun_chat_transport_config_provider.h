#pragma once

#include "core/realtime/photon_runtime_config_loader.h"
#include "engine/callback.h"
#include "services/server_address.h"

namespace kestrun {

enum class KestrunChatTransportMode { Photon = 0, WebSocket = 1 };

/// Chooses, once in a run, which transport the chat's listeners use: the server's answer, or the realtime
/// chat service after any failure.
class KestrunChatTransportConfigProvider {
public:
    static constexpr int RequestTimeoutSeconds = 5;

    static QString DefaultConfigUrl() { return ServerAddress::ApiBase() + "/chat_transport_config.php"; }
    /// "/ws" on the API's own host, secure when the API is.
    static QString DefaultWebSocketUrl();

    /// `onReady` runs once the choice is made: at once when it already is. Without a `runner` nothing is
    /// fetched and the realtime chat service is chosen; with `loadFromServer` false it is chosen anyway.
    static void Load(Behaviour* runner, const QString& configUrl, bool loadFromServer,
                     const Callback<>& onReady = {});

    static bool IsLoaded() { return Self().isLoaded; }
    static KestrunChatTransportMode TransportMode() { return Self().transportMode; }
    static QString WebSocketUrl() { return OrIfBlank(Self().websocketUrl, DefaultWebSocketUrl()); }
    static bool IsWebSocketSelected() {
        return IsLoaded() && TransportMode() == KestrunChatTransportMode::WebSocket &&
               !IsBlank(WebSocketUrl());
    }
    static bool UseWebSocket() { return IsWebSocketSelected(); }

    static bool IsWebSocketTransport(const QString& value);

private:
    static KestrunChatTransportConfigProvider& Self() {
        return App().State<KestrunChatTransportConfigProvider>();
    }
    static Routine LoadRoutine(QString configUrl);
    static void ApplyFallback();
    static void FlushCallbacks();

    std::vector<Callback<>> pendingCallbacks;
    bool isLoaded = false;
    bool isLoading = false;
    KestrunChatTransportMode transportMode = KestrunChatTransportMode::Photon;
    QString websocketUrl = DefaultWebSocketUrl();
};

}  // namespace kestrun
