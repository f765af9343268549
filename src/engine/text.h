#pragma once

#include <QString>

namespace kestrun {

/// Empty or only white space.
inline bool IsBlank(QStringView text) {
    return text.trimmed().isEmpty();
}

inline QString OrIfBlank(const QString& text, const QString& fallback) {
    return IsBlank(text) ? fallback : text;
}

inline QString TrueOrFalse(bool value) {
    return value ? "True" : "False";
}

}  // namespace kestrun
