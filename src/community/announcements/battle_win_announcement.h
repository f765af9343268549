#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <deque>

#include "community/chat/chat_message.h"

namespace kestrun {

struct BattleWinAnnouncement {
    QString Id;
    /// Rich text with colour tags.
    QString Message;
};

/// The announcements of the whole run: received ones waiting for the ticker, the ids already seen, and
/// our own waiting to be published.
class AnnouncementQueues : public QObject {
    Q_OBJECT

public:
    static constexpr int MaxPendingAnnouncements = 20;
    /// Any sender can make up ids; this many cover hours of announcements.
    static constexpr int MaxSeenAnnouncementIds = 4096;

    /// False when it was seen already. The oldest id is forgotten beyond the bound.
    bool MarkSeen(const QString& id);
    bool IsPending(const QString& id) const;

    std::deque<BattleWinAnnouncement> PendingAnnouncements;
    std::deque<ChatPayloadMap> PendingOutgoingMessages;

signals:
    void AnnouncementReceived(const kestrun::BattleWinAnnouncement& announcement);
    void AnnouncementsEnabledChanged(bool enabled);

private:
    QSet<QString> seenIds;
    std::deque<QString> seenOrder;
};

}  // namespace kestrun
