#pragma once

#include <sys/types.h>

#include <QLocalSocket>
#include <QStringList>

namespace kestrun {

/// A program that ends with this object, or with this process if that crashes. It stands in for QProcess
/// in tests with threads: once a thread has started a QProcess, ThreadSanitizer misses all its locks.
class ChildProcess {
public:
    /// What it prints goes to `logFile`. `environment` has "NAME=value" entries, over this process's own.
    explicit ChildProcess(const QStringList& command, const QString& logFile = "/dev/null",
                          const QStringList& environment = {});
    ~ChildProcess();

    /// Queued for its standard input, and sent from Qt's event loop.
    void Write(const char* data, qint64 size) { input.write(data, size); }
    void Signal(int signal) const;
    pid_t Id() const { return id; }
    /// Waits for its end.
    bool Succeeds();

private:
    pid_t id = 0;
    QLocalSocket input;
};

}  // namespace kestrun
