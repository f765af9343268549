#pragma once

#include <gmock/gmock.h>

#include <QStringList>

#include <mutex>

#include "support/test_game.h"

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace kestrun {

/// Collects the log. A warning that the test did not take fails it, so QML mistakes cannot slip by.
class LogCapture {
public:
    LogCapture() : previous(qInstallMessageHandler(Collect)) {}
    ~LogCapture() {
        qInstallMessageHandler(previous);
        for (const Line& line : std::exchange(lines, {})) {
            EXPECT_FALSE(line.isWarning) << "Unexpected warning: " << line.text.toStdString();
        }
    }

    // Both remove the lines that contain `text`, and say how many there were.
    static int TakeWarnings(const QString& text) { return Take(true, text); }
    static int TakeLines(const QString& text) { return Take(false, text); }
    /// Removes every warning and gives their texts, for a test that judges them itself.
    static QStringList TakeAllWarnings() {
        const std::scoped_lock lock(mutex);
        QStringList taken;
        std::erase_if(lines, [&](const Line& line) { return line.isWarning && (taken << line.text, true); });
        return taken;
    }

private:
    struct Line {
        bool isWarning;
        QString text;
    };

    static void Collect(QtMsgType type, const QMessageLogContext& /*context*/, const QString& text) {
        const std::scoped_lock lock(mutex);
        lines.push_back({type != QtInfoMsg && type != QtDebugMsg, text});
    }

    static int Take(bool isWarning, const QString& text) {
        const std::scoped_lock lock(mutex);
        return std::erase_if(
            lines, [&](auto& line) { return line.isWarning == isWarning && line.text.contains(text); });
    }

    static inline std::mutex mutex;
    static inline std::vector<Line> lines;
    QtMessageHandler previous;
};

class GameTest : public testing::Test, public LogCapture, public TestGame {};

}  // namespace kestrun
