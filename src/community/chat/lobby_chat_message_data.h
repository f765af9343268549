#pragma once

#include <QDateTime>
#include <QString>

namespace kestrun {

/// One chat message, as the lists show it and the profile opens its sender.
struct LobbyChatMessageData {
    /// 32 lower-case hexadecimal digits for a message made here; may be blank for an old stored one.
    QString MessageId;
    QString SenderUid;
    /// As received: a row filters it again when it shows it.
    QString SenderName;
    QString AvatarId;
    /// Banned words already masked.
    QString Message;
    /// The language key, not the realtime channel's name.
    QString Channel;
    /// UTC.
    QDateTime SentAt;
    /// When blank, the row derives it from `SentAt`.
    QString DisplayTimeText;
};

}  // namespace kestrun
