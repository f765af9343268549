#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace kestrun {

/// One WebSocket connection. Its events come between frames, never inside a call that asked.
class WebSocket {
public:
    struct Events {
        std::function<void()> opened;
        /// One whole text message; binary ones are dropped.
        std::function<void(const QString& text)> received;
        /// Once, and last: `error` is empty when the server closed the connection.
        std::function<void(const QString& error)> ended;
    };

    /// Aborts, and tells nobody.
    virtual ~WebSocket() = default;

    virtual bool IsOpen() const = 0;
    /// One text message; false when it could not be sent.
    virtual bool SendText(const QString& text) = 0;
};

/// The platform's WebSocket client.
class WebSocketNetwork {
public:
    /// Beyond it the connection is dropped as failed.
    static constexpr qsizetype MaxMessageBytes = 64 << 10;
    static constexpr int ConnectTimeoutSeconds = 10;

    virtual ~WebSocketNetwork() = default;

    /// Starts connecting to an absolute ws or wss address, without extra headers.
    virtual std::unique_ptr<WebSocket> Open(const QUrl& url, WebSocket::Events events) = 0;
};

}  // namespace kestrun
