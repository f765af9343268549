/*
 * Sends lines unquoted to Qt's message log, as information or as warnings.
 */
#pragma once

#include <QDebug>
#include <QString>

namespace kestrun {

inline void Log(const QString& line) {
    qInfo().noquote() << line;
}

inline void LogWarning(const QString& line) {
    qWarning().noquote() << line;
}

}  // namespace kestrun
