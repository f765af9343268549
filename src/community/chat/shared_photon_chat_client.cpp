#include "community/chat/shared_photon_chat_client.h"

// Placeholder until the client is built: it never connects.
namespace kestrun {

bool SharedPhotonChatClient::CanChat() {
    return false;
}
bool SharedPhotonChatClient::IsSubscribed(const QString&) {
    return false;
}
bool SharedPhotonChatClient::PublishMessage(const QString&, const ChatMessage&) {
    return false;
}
void SharedPhotonChatClient::Unsubscribe(const QString&, ISharedPhotonChatListener*) {}
void SharedPhotonChatClient::UnregisterListener(ISharedPhotonChatListener*) {}

}  // namespace kestrun
namespace kestrun {
void SharedPhotonChatClient::EnsureConnected(Behaviour*) {}
void SharedPhotonChatClient::Subscribe(const QString&, ISharedPhotonChatListener*, Behaviour*) {}
}  // namespace kestrun
