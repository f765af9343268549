/*
 * Sends each chat call to the WebSocket or the Photon client, and keeps one listener subscribed to
 * its channel over whichever is chosen. ChatTransport holds no state: it asks the provider each
 * time, and the answer is Photon until a choice is loaded. ChatChannelSubscription first has the
 * provider make the choice, then connects and subscribes. Its flags allow one request at a time,
 * and ApplySubscribed must receive the answer, or Reset be called, before another can go out.
 */
#include "community/chat/chat_transport.h"

#include "community/chat/kestrun_chat_transport_config_provider.h"
#include "community/chat/shared_photon_chat_client.h"
#include "community/chat/shared_web_socket_chat_client.h"

namespace kestrun {

using Provider = KestrunChatTransportConfigProvider;

bool ChatTransport::UseWebSocket() {
    return Provider::UseWebSocket();
}

bool ChatTransport::CanChat() {
    return UseWebSocket() ? SharedWebSocketChatClient::CanChat() : SharedPhotonChatClient::CanChat();
}

bool ChatTransport::IsSubscribed(const QString& channel) {
    return UseWebSocket() ? SharedWebSocketChatClient::IsSubscribed(channel)
                          : SharedPhotonChatClient::IsSubscribed(channel);
}

bool ChatTransport::PublishMessage(const QString& channel, const ChatMessage& message) {
    return UseWebSocket() ? SharedWebSocketChatClient::PublishMessage(channel, message)
                          : SharedPhotonChatClient::PublishMessage(channel, message);
}

void ChatTransport::EnsureConnected(Behaviour* runner) {
    if (UseWebSocket()) {
        SharedWebSocketChatClient::EnsureConnected(Provider::WebSocketUrl(), runner);
    } else {
        SharedPhotonChatClient::EnsureConnected(runner);
    }
}

void ChatTransport::Subscribe(const QString& channel, ISharedPhotonChatListener* listener,
                              Behaviour* runner) {
    if (UseWebSocket()) {
        SharedWebSocketChatClient::Subscribe(channel, listener, Provider::WebSocketUrl(), runner);
    } else {
        SharedPhotonChatClient::Subscribe(channel, listener, runner);
    }
}

void ChatTransport::Unsubscribe(const QString& channel, ISharedPhotonChatListener* listener) {
    // The choice may have changed since the listener subscribed, so asking only the present
    // transport could leave it registered on the other.
    SharedWebSocketChatClient::Unsubscribe(channel, listener);
    SharedPhotonChatClient::Unsubscribe(channel, listener);
}

void ChatTransport::UnregisterListener(ISharedPhotonChatListener* listener) {
    SharedWebSocketChatClient::UnregisterListener(listener);
    SharedPhotonChatClient::UnregisterListener(listener);
}

bool ChatChannelSubscription::IsConfigReady(const Settings& settings) const {
    return Provider::IsLoaded() || !settings.loadFromServer;
}

void ChatChannelSubscription::ConnectAfterConfig(const Settings& settings) {
    Provider::Load(&owner, settings.configUrl, settings.loadFromServer,
                   {&owner, [this, settings] {
                        ChatTransport::EnsureConnected(&owner);
                        SubscribeToChannel(settings);
                    }});
}

void ChatChannelSubscription::SubscribeToChannel(const Settings& settings) {
    // ConnectAfterConfig calls back into this method. That does not loop, since the provider marks
    // itself loaded before it runs its callbacks. Several calls during the fetch queue several
    // callbacks, and the flags below let only the first send a request.
    if (!IsConfigReady(settings)) return ConnectAfterConfig(settings);
    if (isSubscribed || subscribeRequested) return;
    // Set before the request, so that an answer arriving within Subscribe can clear it. Set
    // afterwards, it would stay true and block later requests.
    subscribeRequested = true;
    if (onSubscribing) onSubscribing();
    ChatTransport::Subscribe(channel, &listener, &owner);
}

void ChatChannelSubscription::KeepAlive(const Settings& settings) {
    const double now = App().time.real;
    if (!settings.keepConnected || now < nextReconnectCheckTime) return;
    // With 5 s a check at 100 makes the next one due at 105; with 0 it is due at 101. The due time
    // starts at 0, so the first check does not wait.
    nextReconnectCheckTime = now + std::max(settings.reconnectCheckSeconds, 1.0f);
    ConnectAfterConfig(settings);
    // Forgets the refusal, so that ResubscribeIfConnected may ask again as well.
    wasRefused = false;
    if (IsConfigReady(settings) && !isSubscribed) SubscribeToChannel(settings);
}

void ChatChannelSubscription::ResubscribeIfConnected(const Settings& settings) {
    if (ChatTransport::CanChat() && !isSubscribed && !wasRefused) SubscribeToChannel(settings);
}

bool ChatChannelSubscription::ApplySubscribed(const QStringList& channels, const QList<bool>& results) {
    // Any answer ends the wait, even one that does not name our channel.
    subscribeRequested = false;
    if (channels.isEmpty()) return isSubscribed = true;
    for (qsizetype i = 0; i < channels.size(); ++i) {
        // With two channels and the single result `true`, the second has no result and counts as
        // subscribed. A refusal does not end the loop, as a later entry may still name our
        // channel.
        if (i < results.size() && !results[i]) {
            if (channels[i] == channel) wasRefused = true;
            continue;
        }
        if (channels[i] == channel) return isSubscribed = true;
    }
    return false;
}

}  // namespace kestrun
