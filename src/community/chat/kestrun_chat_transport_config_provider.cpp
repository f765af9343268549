/*
 * Decides which transport the chat uses and tells those who wait for the decision. Load queues the
 * caller's callback, then settles the choice at once or starts a single fetch that later callers
 * share. Each outcome of the fetch sets `isLoaded` and clears `isLoading` before FlushCallbacks
 * runs, so callbacks see a finished choice. A failed fetch also counts as loaded, so it is not
 * repeated.
 */
#include "community/chat/kestrun_chat_transport_config_provider.h"

#include "engine/net/json_request.h"
#include "protocol/api/chat.h"

namespace kestrun {

QString KestrunChatTransportConfigProvider::DefaultWebSocketUrl() {
    QUrl url = ServerAddress::Url();
    // Only the scheme and the path change; the host and port stay those of the API.
    url.setScheme(url.scheme() == "https" ? "wss" : "ws");
    url.setPath("/ws");
    return url.toString();
}

void KestrunChatTransportConfigProvider::Load(Behaviour* runner, const QString& configUrl,
                                              bool loadFromServer, const Callback<>& onReady) {
    auto& self = Self();
    // Queued before any branch, so that every path that flushes also runs this callback.
    self.pendingCallbacks.push_back(onReady);
    if (!loadFromServer) {
        ApplyFallback();
        return FlushCallbacks();
    }
    if (self.isLoaded) return FlushCallbacks();
    // A fetch is under way, and its end will run the callback just queued.
    if (self.isLoading) return;
    if (!runner) {
        ApplyFallback();
        return FlushCallbacks();
    }
    // Set before the routine starts, so that a reply handled at once is not overwritten with
    // "loading". The routine runs on the shared host; `runner` is only tested for null.
    self.isLoading = true;
    PhotonRuntimeConfigHost::EnsureInstance().StartRoutine(
        LoadRoutine(OrIfBlank(configUrl, DefaultConfigUrl())));
}

Routine KestrunChatTransportConfigProvider::LoadRoutine(QString configUrl) {
    JsonRequest<api::ChatTransportConfigResponse<QString>> request(configUrl, RequestTimeoutSeconds);
    co_await request.Wait();

    auto& self = Self();
    const auto& reply = request.record;
    if (!request.error.isEmpty()) {
        LogWarning("[Chat Transport] Config load failed: " + request.error);
        ApplyFallback();
    } else if (!request.parseError.isEmpty()) {
        LogWarning("[Chat Transport] Config parse failed: " + request.parseError);
        ApplyFallback();
    } else if (!reply || reply->status.compare("ok", Qt::CaseInsensitive) != 0) {
        ApplyFallback();
    } else {
        const QString mode = OrIfBlank(reply->chat_transport, reply->transport);
        self.transportMode = IsWebSocketTransport(mode) ? KestrunChatTransportMode::WebSocket
                                                        : KestrunChatTransportMode::Photon;
        self.websocketUrl = OrIfBlank(reply->websocket_url.trimmed(), DefaultWebSocketUrl());
        self.isLoaded = true;
        self.isLoading = false;
    }
    FlushCallbacks();
}

bool KestrunChatTransportConfigProvider::IsWebSocketTransport(const QString& value) {
    if (IsBlank(value)) return false;
    // " WSS " is accepted as "wss". An unknown word means Photon.
    const QString word = value.trimmed().toLower();
    return word == "websocket" || word == "socket" || word == "ws" || word == "wss";
}

void KestrunChatTransportConfigProvider::ApplyFallback() {
    auto& self = Self();
    self.websocketUrl = DefaultWebSocketUrl();
    self.transportMode = KestrunChatTransportMode::Photon;
    self.isLoaded = true;
    self.isLoading = false;
}

void KestrunChatTransportConfigProvider::FlushCallbacks() {
    auto& self = Self();
    if (self.pendingCallbacks.empty()) return;
    // The queue is emptied first, because a callback may call Load again, which adds to the queue
    // and flushes it. Looping over the member itself would then break the iteration.
    const auto callbacks = std::exchange(self.pendingCallbacks, {});
    for (const auto& callback : callbacks) {
        // One callback's exception must not keep the others from running.
        try {
            callback();
        } catch (const std::exception& failure) {
            LogWarning(QString("[Chat Transport] Callback failed: ") + failure.what());
        }
    }
}

}  // namespace kestrun
