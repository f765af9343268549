#pragma once

#include <QString>

#include "protocol/plain_text.h"

namespace kestrun {

/// Empty or only white space.
inline bool IsBlank(QStringView text) {
    return text.trimmed().isEmpty();
}

inline QString OrIfBlank(const QString& text, const QString& fallback) {
    return IsBlank(text) ? fallback : text;
}

/// At most `units` 16-bit units of `text`, one fewer where the cut would split a surrogate pair.
inline QString LeftWholeUnits(const QString& text, qsizetype units) {
    if (text.size() <= units) return text;
    if (units <= 0) return {};
    if (text[units - 1].isHighSurrogate() && text[units].isLowSurrogate()) --units;
    return text.left(units);
}

/// Text from someone else, set apart so that its direction marks cannot reorder what stands around it.
inline QString IsolateDirection(const QString& text) {
    return QChar(0x2068) + text + QChar(0x2069);
}

/// A name or a message from anyone, without controls, direction overrides and invisible characters.
inline QString PlainText(const QString& text) {
    return QString::fromStdString(PlainText(text.toStdString()));
}

inline QString TrueOrFalse(bool value) {
    return value ? "True" : "False";
}

}  // namespace kestrun
