/*
 * Wraps an ENet client connection so that a test can send typed messages and look at what came
 * back. `Poll` hands the peer to its host as the listener, and the private callbacks then decode
 * incoming bytes and record connection, messages and end in the public fields. The two aliases at
 * the end fix the message types for rooms and for chat.
 */
#pragma once

#include <functional>

#include "protocol/realtime/chat_messages.h"
#include "protocol/realtime/enet_host.h"
#include "protocol/realtime/room_messages.h"

namespace kestrun {

/// A client of a realtime service over ENet, for tests and benchmarks, which keeps what it hears.
template <class ClientMessage, class ServerMessage>
class BasicRealtimePeer : private HostListener {
public:
    explicit BasicRealtimePeer(const Address& server, const std::string& from = {})
        : host(EnetHost::Connect(server, from)) {}

    void Poll() { host->Poll(*this); }
    bool Say(const ClientMessage& message, Delivery delivery = Delivery::Reliable) {
        return host->Send(0, wire::Encode(message), delivery);
    }

    // Searches from the newest message back and gives null when none has that type. The pointer
    // leads into `heard`, so a later `Poll` that adds messages may invalidate it. Messages taken
    // by `onMessage` are not found here.
    template <class Message>
    const Message* Last() const {
        for (auto at = heard.rbegin(); at != heard.rend(); ++at) {
            if (const auto* message = std::get_if<Message>(&*at)) return message;
        }
        return nullptr;
    }

    // Stays true after a disconnect, which shows in `endedBy` instead.
    bool isConnected = false;
    std::optional<DisconnectCause> endedBy;
    std::vector<ServerMessage> heard;
    /// When set, takes each message instead of `heard`.
    std::function<void(ServerMessage&)> onMessage;

private:
    void OnConnected(PeerId /*peer*/) override { isConnected = true; }
    void OnMessage(PeerId /*peer*/, std::string_view bytes) override {
        auto message = wire::Decode<ServerMessage>(bytes);
        // Bytes that do not decode are noted as the end cause and reach neither `onMessage` nor
        // `heard`.
        if (!message) {
            endedBy = DisconnectCause::BrokeRules;
        } else if (onMessage) {
            onMessage(*message);
        } else {
            heard.push_back(std::move(*message));
        }
    }
    void OnDisconnected(PeerId /*peer*/, DisconnectCause cause) override { endedBy = cause; }

    std::unique_ptr<EnetHost> host;
};

using RealtimePeer = BasicRealtimePeer<rooms::ClientMessage, rooms::ServerMessage>;
using ChatPeer = BasicRealtimePeer<chat::ClientMessage, chat::ServerMessage>;

}  // namespace kestrun
