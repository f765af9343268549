#pragma once

#include "protocol/realtime/host.h"

namespace kestrun {

/// Holds chat's port and connections until chat has messages of its own: until then anything said breaks
/// the protocol.
class ChatService : public HostListener {
public:
    explicit ChatService(Host& host) : host(host) {}

    void OnConnected(PeerId /*peer*/) override {}
    void OnMessage(PeerId peer, std::string_view /*bytes*/) override { host.Drop(peer); }
    void OnDisconnected(PeerId /*peer*/, DisconnectCause /*cause*/) override {}

private:
    Host& host;
};

}  // namespace kestrun
