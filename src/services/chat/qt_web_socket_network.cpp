/*
 * Wraps a QWebSocket so that its many signals become the three events of `WebSocket`. Opening is
 * put off to the event loop, and errors, timeouts, oversized messages and closing all meet in
 * `End`, which reports the first of them and ignores the rest.
 */
#include "services/chat/qt_web_socket_network.h"

#include <QSslConfiguration>
#include <QTimer>
#include <QWebSocket>

namespace kestrun {
namespace {

class QtWebSocket : public QObject, public WebSocket {
public:
    QtWebSocket(const QUrl& url, Events events, std::chrono::milliseconds connectTimeout)
        : events(std::move(events)) {
        // Qt checks each frame against this before it keeps it, and then each message.
        socket.setMaxAllowedIncomingFrameSize(WebSocketNetwork::MaxMessageBytes);
        socket.setMaxAllowedIncomingMessageSize(WebSocketNetwork::MaxMessageBytes);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        socket.setSslConfiguration(tls);

        connect(&socket, &QWebSocket::connected, this, [this] {
            timeout.stop();
            hasOpened = true;
            // `this->` is needed: the constructor's parameter of the same name has been moved
            // from.
            if (this->events.opened) this->events.opened();
        });
        connect(&socket, &QWebSocket::textFrameReceived, this,
                [this](const QString& frame, bool isLast) { CountFrame(frame.toUtf8().size(), isLast); });
        connect(&socket, &QWebSocket::binaryFrameReceived, this,
                [this](const QByteArray& frame, bool isLast) { CountFrame(frame.size(), isLast); });
        connect(&socket, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
            // Qt may still deliver a message after `End`; dropping it keeps `ended` the last
            // event.
            if (!hasEnded && this->events.received) this->events.received(text);
        });
        connect(&socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                [this] { End(socket.errorString()); });
        connect(&socket, &QWebSocket::disconnected, this, [this] { End(CloseReason()); });

        timeout.setSingleShot(true);
        connect(&timeout, &QTimer::timeout, this, [this] { End("Connect timed out"); });
        timeout.start(connectTimeout);
        // Qt may fail at once, and nobody may hear of it inside `Open`.
        QTimer::singleShot(0, this, [this, url] { socket.open(url); });
    }

    ~QtWebSocket() override {
        // Before the abort, whose signals would otherwise call into an object that is being
        // destroyed.
        socket.disconnect(this);
        socket.abort();
    }

    bool IsOpen() const override { return !hasEnded && socket.state() == QAbstractSocket::ConnectedState; }

    bool SendText(const QString& text) override {
        // Qt returns the bytes it took, so the comparison is with the UTF-8 size: "é" is one
        // QString unit but two bytes.
        return IsOpen() && socket.sendTextMessage(text) == text.toUtf8().size();
    }

private:
    // Adds up the frames of one message, so that many small ones cannot pass the limit together:
    // 40000 and then 30000 bytes make 70000, over 65536, and end the connection before the message
    // is whole.
    void CountFrame(qsizetype bytes, bool isLast) {
        messageBytes += bytes;
        if (messageBytes > WebSocketNetwork::MaxMessageBytes) End("Message too large");
        if (isLast) messageBytes = 0;
    }
    QString CloseReason() const {
        // Asked first, since this close code explains more than the lack of an opening. An empty
        // result means that an opened connection was closed without an error of ours.
        if (socket.closeCode() == QWebSocketProtocol::CloseCodeTooMuchData) return "Message too large";
        if (!hasOpened) return "Connection closed before it opened";
        return {};
    }

    void End(const QString& error) {
        // Set before the abort, which can signal `disconnected` and so call `End` again.
        if (std::exchange(hasEnded, true)) return;
        timeout.stop();
        socket.abort();
        // Later, since the socket may still be inside its own signal.
        QTimer::singleShot(0, this, [this, error] {
            if (events.ended) events.ended(error);
        });
    }

    Events events;
    QWebSocket socket;
    QTimer timeout;
    qsizetype messageBytes = 0;
    bool hasOpened = false;
    bool hasEnded = false;
};

}  // namespace

std::unique_ptr<WebSocket> QtWebSocketNetwork::Open(const QUrl& url, WebSocket::Events events) {
    return std::make_unique<QtWebSocket>(url, std::move(events), connectTimeout);
}

}  // namespace kestrun
