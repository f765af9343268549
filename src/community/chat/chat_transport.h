#pragma once

#include <functional>

#include "community/chat/shared_photon_chat_listener.h"
#include "engine/behaviour.h"

namespace kestrun {

/// The transport that the provider has chosen, asked anew at every call, so that a listener follows the
/// choice as soon as it is made.
class ChatTransport {
public:
    static bool UseWebSocket();
    static bool CanChat();
    static bool IsSubscribed(const QString& channel);
    static bool PublishMessage(const QString& channel, const ChatMessage& message);
    static void EnsureConnected(Behaviour* runner);
    static void Subscribe(const QString& channel, ISharedPhotonChatListener* listener, Behaviour* runner);

    // On both transports, whichever is in use.
    static void Unsubscribe(const QString& channel, ISharedPhotonChatListener* listener);
    static void UnregisterListener(ISharedPhotonChatListener* listener);
};

/// A listener's hold on one channel of the chosen transport: connecting once the choice is made, one
/// subscription request at a time, its answer and the periodic check. The lobby chat and the
/// announcements each keep one.
class ChatChannelSubscription {
public:
    struct Settings {
        QString configUrl;
        bool loadFromServer = true;
        bool keepConnected = true;
        float reconnectCheckSeconds = 5;
    };

    /// `owner` runs the waits and is the listener's object.
    ChatChannelSubscription(Behaviour& owner, ISharedPhotonChatListener& listener)
        : owner(owner), listener(listener) {}

    QString channel;
    bool isSubscribed = false;
    /// A request went out and has had no answer.
    bool subscribeRequested = false;
    /// The last answer refused our channel.
    bool wasRefused = false;
    double nextReconnectCheckTime = 0;
    /// Called just before a subscription request goes out.
    std::function<void()> onSubscribing;

    bool IsConfigReady(const Settings& settings) const;
    /// Asks for the choice, then connects the chosen transport and subscribes.
    void ConnectAfterConfig(const Settings& settings);
    /// The subscription step: waits for the choice, and for an answer to the last request.
    void SubscribeToChannel(const Settings& settings);
    /// Every frame: the periodic check, at most every `reconnectCheckSeconds` (1 s at least).
    void KeepAlive(const Settings& settings);
    /// Every frame: subscribes again once the transport is up and the channel is not, except after a
    /// refusal, which only the periodic check asks again.
    void ResubscribeIfConnected(const Settings& settings);

    /// Takes a transport's answer; true when it names our channel as subscribed. A missing result is
    /// a success, and no channels at all name ours.
    bool ApplySubscribed(const QStringList& channels, const QList<bool>& results);
    /// Disconnected, unsubscribed or another channel.
    void Reset() { isSubscribed = subscribeRequested = wasRefused = false; }

private:
    Behaviour& owner;
    ISharedPhotonChatListener& listener;
};

}  // namespace kestrun
