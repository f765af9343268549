#pragma once

#include <QStringList>

#include "community/chat/chat_message.h"

namespace kestrun {

/// What both chat transports tell their listeners, always on the main thread. A listener leaves both
/// transports (`UnregisterListener`) before it is destroyed.
class ISharedPhotonChatListener {
public:
    /// The level of `OnSharedPhotonChatDebugReturn` that listeners act on.
    static constexpr int ErrorLevel = 1;

    virtual ~ISharedPhotonChatListener() = default;

    virtual void OnSharedPhotonChatConnected() = 0;
    virtual void OnSharedPhotonChatDisconnected() = 0;
    /// The realtime chat service client's state code.
    virtual void OnSharedPhotonChatStateChange(int state) = 0;
    /// A result that is missing counts as success.
    virtual void OnSharedPhotonChatSubscribed(const QStringList& channels, const QList<bool>& results) = 0;
    virtual void OnSharedPhotonChatUnsubscribed(const QStringList& channels) = 0;
    /// `senders[i]` sent `messages[i]`.
    virtual void OnSharedPhotonChatMessages(const QString& channelName, const QStringList& senders,
                                            const QList<ChatMessage>& messages) = 0;
    // Neither of the game's listeners acts on these four.
    virtual void OnSharedPhotonChatPrivateMessage(const QString& /*sender*/, const ChatMessage& /*message*/,
                                                  const QString& /*channel*/) {}
    virtual void OnSharedPhotonChatStatusUpdate(const QString& /*user*/, int /*status*/, bool /*gotMessage*/,
                                                const ChatMessage& /*message*/) {}
    virtual void OnSharedPhotonChatUserSubscribed(const QString& /*channel*/, const QString& /*user*/) {}
    virtual void OnSharedPhotonChatUserUnsubscribed(const QString& /*channel*/, const QString& /*user*/) {}
    virtual void OnSharedPhotonChatDebugReturn(int level, const QString& message) = 0;
};

}  // namespace kestrun
