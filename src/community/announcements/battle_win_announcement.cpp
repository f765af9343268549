/*
 * Remembers seen ids in a set for quick lookup and in a queue for their age; both change together
 * and hold the same ids.
 */
#include "community/announcements/battle_win_announcement.h"

#include <algorithm>

namespace kestrun {

bool AnnouncementQueues::MarkSeen(const QString& id) {
    if (seenIds.contains(id)) return false;
    seenIds.insert(id);
    seenOrder.push_back(id);
    // The 4097th id pushes out the oldest, which would count as new if it came again.
    if (std::ssize(seenOrder) > MaxSeenAnnouncementIds) {
        seenIds.remove(seenOrder.front());
        seenOrder.pop_front();
    }
    return true;
}

bool AnnouncementQueues::IsPending(const QString& id) const {
    return std::any_of(PendingAnnouncements.begin(), PendingAnnouncements.end(),
                       [&](const BattleWinAnnouncement& pending) { return pending.Id == id; });
}

}  // namespace kestrun
