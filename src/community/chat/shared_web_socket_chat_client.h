#pragma once

#include "community/chat/chat_listener_sets.h"
#include "engine/single_instance.h"

namespace kestrun {

/// The process's one connection to the game's WebSocket chat server, with the same operations and
/// notices as `SharedPhotonChatClient`.
class SharedWebSocketChatClient : public Behaviour, public SingleInstance<SharedWebSocketChatClient> {
    Q_OBJECT

public:
    static constexpr auto ObjectName = "Shared WebSocket Chat Client";
    /// From the start of one attempt to the earliest next one.
    static constexpr float ReconnectSeconds = 5;

    static bool CanChat();
    static void Configure(const QString& url);
    static void EnsureConnected(const QString& url, Behaviour* runner);
    static void Subscribe(const QString& channel, ISharedPhotonChatListener* listener, const QString& url,
                          Behaviour* runner);
    static void Unsubscribe(const QString& channel, ISharedPhotonChatListener* listener);
    static void UnregisterListener(ISharedPhotonChatListener* listener);
    static bool IsSubscribed(const QString& channel);
    /// True when the send was started.
    static bool PublishMessage(const QString& channel, const ChatMessage& message);
};

}  // namespace kestrun
