#include "community/chat/shared_web_socket_chat_client.h"

// Placeholder until the client is built: it never connects.
namespace kestrun {

bool SharedWebSocketChatClient::CanChat() {
    return false;
}
bool SharedWebSocketChatClient::IsSubscribed(const QString&) {
    return false;
}
bool SharedWebSocketChatClient::PublishMessage(const QString&, const ChatMessage&) {
    return false;
}
void SharedWebSocketChatClient::Unsubscribe(const QString&, ISharedPhotonChatListener*) {}
void SharedWebSocketChatClient::UnregisterListener(ISharedPhotonChatListener*) {}

}  // namespace kestrun
namespace kestrun {
void SharedWebSocketChatClient::Configure(const QString&) {}
void SharedWebSocketChatClient::EnsureConnected(const QString&, Behaviour*) {}
void SharedWebSocketChatClient::Subscribe(const QString&, ISharedPhotonChatListener*, const QString&,
                                          Behaviour*) {}
}  // namespace kestrun
