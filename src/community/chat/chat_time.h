#pragma once

#include <QDateTime>

#include "protocol/api/chat.h"

namespace kestrun {

/// The times of chat messages: what peers and the server send, and what the rows show.
class ChatTime {
public:
    /// The last moment that a message may carry, as peers' clocks count ticks.
    static constexpr int MaxYear = 9999;

    /// ISO 8601 with its zone, else the device's own forms. "Z" is UTC, an offset is converted, no zone
    /// is local time. Blank, unreadable or out-of-range text gives now.
    static QDateTime ParseUtcTime(const QString& text);
    /// A stored message's time: its Unix seconds, else its UTC text, else its plain text, read as UTC
    /// when it names no zone; else now.
    static QDateTime ParseServerTime(const api::ChatServerMessage<QString>& stored);

    /// "2024-01-01T10:00:00.0000000Z".
    static QString RoundTrip(const QDateTime& time);
    /// 100-nanosecond ticks since 0001-01-01 UTC.
    static qint64 Ticks(const QDateTime& time);
    /// Local "HH:mm" and "yyyy-MM-dd".
    static QString TimeText(const QDateTime& time);
    static QString DayText(const QDateTime& time);

    static bool IsInRange(const QDateTime& time);
};

}  // namespace kestrun
