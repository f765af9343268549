#pragma once

#include <sys/types.h>

#include <QLocalSocket>
#include <QStringList>

namespace kestrun {

/// A program that ends with this object, or with this process if that crashes. It stands in for QProcess
/// in tests with threads: once a thread has started a QProcess, ThreadSanitizer misses all its locks.
class ChildProcess {
public:
    explicit ChildProcess(const QStringList& command);
    ~ChildProcess();

    /// Queued for its standard input, and sent from Qt's event loop.
    void Write(const char* data, qint64 size) { input.write(data, size); }
    void Signal(int signal) const;
    /// Waits for its end.
    bool Succeeds();

private:
    pid_t id = 0;
    QLocalSocket input;
};

}  // namespace kestrun
