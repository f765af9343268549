/*
 * Turns the time texts and Unix seconds of chat messages into UTC times, and times back into texts
 * and ticks. Both parsers go through ReadDateTime, which may give an invalid time, and then
 * InRangeOrNow, which replaces an invalid or out-of-range one with the present. Callers therefore
 * get a valid UTC time from either parser. Nothing here keeps state.
 */
#include "community/chat/chat_time.h"

#include <QLocale>
#include <QTimeZone>

#include "engine/text.h"

namespace kestrun {
namespace {

constexpr qint64 TicksPerMillisecond = 10'000;
// From 0001-01-01 to 1970-01-01.
constexpr qint64 TicksAtUnixEpoch = 621'355'968'000'000'000;

/// Invalid when nothing reads it. `zoneless` is what a text without a zone is taken as.
QDateTime ReadDateTime(const QString& text, Qt::TimeSpec zoneless) {
    const QString trimmed = text.trimmed();
    QDateTime time = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!time.isValid()) {
        const QLocale locale = QLocale::system();
        // The fixed forms come before the device's own, so that they read alike under every
        // locale. When all four fail, `time` holds the last invalid result.
        for (const QString& format :
             {QString("yyyy-MM-dd HH:mm:ss"), QString("yyyy-MM-dd HH:mm"),
              locale.dateTimeFormat(QLocale::ShortFormat), locale.dateTimeFormat(QLocale::LongFormat)}) {
            time = locale.toDateTime(trimmed, format);
            if (time.isValid()) break;
        }
    }
    // Qt reads a text without a zone as local time.
    if (time.isValid() && time.timeSpec() == Qt::LocalTime && zoneless == Qt::UTC)
        time = QDateTime(time.date(), time.time(), QTimeZone::utc());
    return time;
}

QDateTime InRangeOrNow(const QDateTime& time) {
    return ChatTime::IsInRange(time) ? time.toUTC() : QDateTime::currentDateTimeUtc();
}

}  // namespace

bool ChatTime::IsInRange(const QDateTime& time) {
    if (!time.isValid()) return false;
    // The year is taken in UTC: 9999-12-31 23:30 at -01:00 is already the year 10000 and is
    // refused.
    const int year = time.toUTC().date().year();
    return year >= 1 && year <= MaxYear;
}

QDateTime ChatTime::ParseUtcTime(const QString& text) {
    if (IsBlank(text)) return QDateTime::currentDateTimeUtc();
    return InRangeOrNow(ReadDateTime(text, Qt::LocalTime));
}

QDateTime ChatTime::ParseServerTime(const api::ChatServerMessage<QString>& stored) {
    if (stored.created_at_unix > 0) {
        // Multiplying first could overflow: a time beyond the range falls through to the texts.
        constexpr qint64 MaxUnixSeconds = 253'402'300'799;  // 9999-12-31 23:59:59
        if (stored.created_at_unix <= MaxUnixSeconds)
            return QDateTime::fromSecsSinceEpoch(stored.created_at_unix, QTimeZone::utc());
    }
    if (!IsBlank(stored.created_at_utc)) return ParseUtcTime(stored.created_at_utc);
    if (IsBlank(stored.created_at)) return QDateTime::currentDateTimeUtc();
    return InRangeOrNow(ReadDateTime(stored.created_at, Qt::UTC));
}

QString ChatTime::RoundTrip(const QDateTime& time) {
    // Qt gives three decimals, and the four zeros make up the seven of a tick: ".123" becomes
    // ".1230000Z".
    return time.toUTC().toString("yyyy-MM-ddTHH:mm:ss.zzz") + "0000Z";
}

qint64 ChatTime::Ticks(const QDateTime& time) {
    // One millisecond after the Unix epoch gives 10'000 + 621'355'968'000'000'000. At the end of
    // the year 9999 the sum is about 3.2e18, within qint64.
    return time.toMSecsSinceEpoch() * TicksPerMillisecond + TicksAtUnixEpoch;
}

QString ChatTime::TimeText(const QDateTime& time) {
    return time.toLocalTime().toString("HH:mm");
}

QString ChatTime::DayText(const QDateTime& time) {
    return time.toLocalTime().toString("yyyy-MM-dd");
}

}  // namespace kestrun
