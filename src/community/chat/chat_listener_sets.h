#pragma once

#include <QString>

#include <functional>
#include <map>
#include <vector>

#include "community/chat/shared_photon_chat_listener.h"

namespace kestrun {

/// Trimmed; empty for a blank name, which makes a transport's operation do nothing.
QString NormalizeChatChannel(const QString& channel);

/// Who wants which channel, as both transports keep it. Each set holds a listener once, in the order it
/// came; a notice goes to a copy, so that listeners may come and go while it is given.
class ChatListenerSets {
public:
    using Notice = std::function<void(ISharedPhotonChatListener&)>;

    void Add(const QString& channel, ISharedPhotonChatListener* listener);
    /// True when the channel has no listener left, and so has lost its entry.
    bool Remove(const QString& channel, ISharedPhotonChatListener* listener);
    /// Gives the channels that it left without listeners.
    std::vector<QString> RemoveEverywhere(ISharedPhotonChatListener* listener);
    bool Has(const QString& channel) const { return sets.contains(channel); }

    /// Each listener of any channel, once.
    void NotifyAll(const Notice& notice) const;
    void NotifyChannel(const QString& channel, const Notice& notice) const;

private:
    std::map<QString, std::vector<ISharedPhotonChatListener*>> sets;
};

}  // namespace kestrun
