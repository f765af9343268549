#pragma once

#include <QObject>

#include <map>

#include "server/chat/web_socket_chat_relay.h"
#include "services/chat/web_socket_network.h"

namespace kestrun {

/// Takes a game's WebSockets straight into the real chat relay, on the game's clock, without sockets or
/// threads. The relay hears what was sent before each frame, and its answers reach the sockets then too.
class FakeWebSocketNetwork : public QObject, public WebSocketNetwork, public WebSocketPeers {
public:
    FakeWebSocketNetwork() = default;
    ~FakeWebSocketNetwork() override;

    std::unique_ptr<WebSocket> Open(const QUrl& url, WebSocket::Events events) override;

    /// Connecting fails.
    bool isDown = false;
    /// How long a connect takes to open, or to fail.
    double connectSeconds = 0;
    /// Ends every connection as a server that closes them would.
    void CutAll();

    /// Every address asked for, one for each attempt.
    std::vector<QUrl> attempts;
    /// Every text that reached the relay, in order.
    std::vector<std::string> received;
    int Count(std::string_view text) const;
    /// Connections that are open now.
    int OpenCount() const;

    WebSocketChatRelay relay{*this};

    class Line;

private:
    void Send(WebSocketPeer peer, const SharedText& text) override;
    void Drop(WebSocketPeer peer) override;
    void Deliver();

    friend class Line;
    std::map<WebSocketPeer, Line*> lines;
    WebSocketPeer lastPeer = 0;
};

}  // namespace kestrun
