#pragma once

#include "community/chat/chat_listener_sets.h"
#include "engine/single_instance.h"

namespace kestrun {

/// The process's one connection to the realtime chat service, shared by every listener: it subscribes
/// each wanted channel once, keeps the connection up and hands each notice to the listeners concerned.
class SharedPhotonChatClient : public Behaviour, public SingleInstance<SharedPhotonChatClient> {
    Q_OBJECT

public:
    static constexpr auto ObjectName = "Shared Photon Chat Client";

    FIELD(bool, keepConnected, true)
    FIELD(float, reconnectCheckSeconds, 5)

    static bool CanChat();
    /// Connects once the realtime services' configuration has been fetched.
    static void EnsureConnected(Behaviour* runner);
    static void Subscribe(const QString& channel, ISharedPhotonChatListener* listener, Behaviour* runner);
    static void Unsubscribe(const QString& channel, ISharedPhotonChatListener* listener);
    static void UnregisterListener(ISharedPhotonChatListener* listener);
    static bool IsSubscribed(const QString& channel);
    /// False unless the channel is confirmed and the service took the message; nothing waits for later.
    static bool PublishMessage(const QString& channel, const ChatMessage& message);
};

}  // namespace kestrun
