#pragma once

// Without Qt or sockets, so that the fuzz target can take it too.

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "protocol/realtime/host.h"
#include "protocol/realtime/wire.h"

namespace kestrun {

/// A host without sockets that keeps what was sent. Like `EnetHost`, it tells of a dropped peer at once.
class FakeHost : public Host {
public:
    struct Sent {
        PeerId peer;
        std::string bytes;
        Delivery delivery;
    };

    void Poll(HostListener& /*listener*/) override {}

    bool Send(PeerId peer, std::string_view bytes, Delivery delivery) override {
        if (bytes.empty() || bytes.size() > MaxMessageBytes) {
            ++refused;
            return false;
        }
        if (!peers.contains(peer)) return false;
        sent.push_back({peer, std::string(bytes), delivery});
        return true;
    }

    void Drop(PeerId peer) override { doomed.push_back(peer); }

    /// Each peer from an address of its own, unless told otherwise.
    std::uint32_t Origin(PeerId peer) const override {
        const auto found = origins.find(peer);
        return found == origins.end() ? peer : found->second;
    }

    void Connect(HostListener& listener, PeerId peer) {
        if (peers.insert(peer).second) listener.OnConnected(peer);
    }

    /// Nothing reaches the listener from a peer that is gone.
    void Deliver(HostListener& listener, PeerId peer, std::string_view bytes) {
        if (!peers.contains(peer)) return;
        listener.OnMessage(peer, bytes);
        for (const PeerId gone : std::exchange(doomed, {}))
            Disconnect(listener, gone, DisconnectCause::BrokeRules);
    }

    void Disconnect(HostListener& listener, PeerId peer, DisconnectCause cause) {
        if (peers.erase(peer)) {
            dropped.push_back(peer);
            listener.OnDisconnected(peer, cause);
        }
    }

    /// What the peer has been sent since it was last asked, each as one `Message`.
    template <class Message>
    std::vector<Message> TakeSent(PeerId peer) {
        std::vector<Message> messages;
        std::erase_if(sent, [&](const Sent& message) {
            if (message.peer != peer) return false;
            messages.push_back(*wire::Decode<Message>(message.bytes));
            return true;
        });
        return messages;
    }

    std::set<PeerId> peers;
    std::map<PeerId, std::uint32_t> origins;
    std::vector<Sent> sent;
    /// Those that the listener has had closed, or whose connection ended.
    std::vector<PeerId> dropped;
    /// Messages that a real host would not have sent: empty or too long for a datagram.
    int refused = 0;

private:
    std::vector<PeerId> doomed;
};

}  // namespace kestrun
