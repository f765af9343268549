/*
 * Records which listeners want which channel and passes notices to them. A channel has an entry
 * only while someone listens: Add creates it, and removing the last listener erases it and tells
 * the caller. Names are compared exactly, so callers must use one form throughout. The listeners
 * are not owned here and must be removed before they are destroyed.
 */
#include "community/chat/chat_listener_sets.h"

#include <algorithm>

namespace kestrun {

QString NormalizeChatChannel(const QString& channel) {
    return channel.trimmed();
}

void ChatListenerSets::Add(const QString& channel, ISharedPhotonChatListener* listener) {
    auto& set = sets[channel];
    if (std::find(set.begin(), set.end(), listener) == set.end()) set.push_back(listener);
}

bool ChatListenerSets::Remove(const QString& channel, ISharedPhotonChatListener* listener) {
    const auto found = sets.find(channel);
    // A repeated removal therefore does not report the channel as emptied twice.
    if (found == sets.end()) return false;
    std::erase(found->second, listener);
    if (!found->second.empty()) return false;
    sets.erase(found);
    return true;
}

std::vector<QString> ChatListenerSets::RemoveEverywhere(ISharedPhotonChatListener* listener) {
    std::vector<QString> emptied;
    for (auto set = sets.begin(); set != sets.end();) {
        std::erase(set->second, listener);
        if (set->second.empty()) {
            emptied.push_back(set->first);
            // Erasing invalidates the iterator, so the loop goes on from the one that erase
            // returns.
            set = sets.erase(set);
        } else {
            ++set;
        }
    }
    return emptied;
}

void ChatListenerSets::NotifyAll(const Notice& notice) const {
    std::vector<ISharedPhotonChatListener*> everyone;
    for (const auto& [channel, set] : sets) {
        for (auto* listener : set) {
            if (std::find(everyone.begin(), everyone.end(), listener) == everyone.end()) {
                everyone.push_back(listener);
            }
        }
    }
    // A listener removed by an earlier notice in this round is still called, so it must outlive
    // the round.
    for (auto* listener : everyone) notice(*listener);
}

void ChatListenerSets::NotifyChannel(const QString& channel, const Notice& notice) const {
    const auto found = sets.find(channel);
    if (found == sets.end()) return;
    const auto copy = found->second;
    for (auto* listener : copy) notice(*listener);
}

}  // namespace kestrun
