#pragma once

#include <chrono>

#include "services/chat/web_socket_network.h"

namespace kestrun {

/// Over QWebSocket: certificates always verified, messages bounded, connecting bounded in time.
class QtWebSocketNetwork : public WebSocketNetwork {
public:
    explicit QtWebSocketNetwork(
        std::chrono::milliseconds connectTimeout = std::chrono::seconds(ConnectTimeoutSeconds))
        : connectTimeout(connectTimeout) {}

    std::unique_ptr<WebSocket> Open(const QUrl& url, WebSocket::Events events) override;

private:
    std::chrono::milliseconds connectTimeout;
};

}  // namespace kestrun
