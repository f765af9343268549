#pragma once

#include <QTemporaryDir>

#include <optional>

#include "protocol/address.h"
#include "support/child_process.h"

namespace kestrun {

/// A loopback address that is this process's alone, so that tests side by side never want the same port.
Address PrivateAddress();

/// A program beside the running one.
QString ProgramPath(const QString& name);

QString ReadFile(const QString& path);
void WriteFile(const QString& path, const QByteArray& content);

/// The program kestrun-server, at the private address and with a data folder of its own.
class RealServer {
public:
    /// Waits until it serves; throws when it does not.
    void Start(const QStringList& options = {});
    /// Whether it ended cleanly.
    bool Stop(int signal);

    pid_t Id() const { return process->Id(); }
    double ResidentMegabytes() const;
    QString Url(const QString& scheme = "http") const;

    QTemporaryDir folder;

private:
    std::optional<ChildProcess> process;
};

/// One blocking connection to the private address, for any thread.
class RawHttp {
public:
    struct Reply {
        /// 0 when the connection ended first.
        int status = 0;
        std::string body;
    };

    /// A small receive buffer makes a peer that does not read quick to fill. `from` is another loopback
    /// address to come from, as another machine would.
    explicit RawHttp(int receiveBufferBytes = 0, const char* from = nullptr);
    RawHttp(const RawHttp&) = delete;
    ~RawHttp();

    /// False once the server has hung up.
    bool Write(std::string_view bytes) const;
    /// False once the server has closed the connection; reads nothing.
    bool IsOpen() const;
    Reply Read();
    /// A POST when there is a body.
    Reply Call(const std::string& endpoint, const std::string& body = {});
    /// Exactly so many bytes, or nothing once the connection has ended.
    std::optional<std::string> ReadBytes(std::size_t count);

private:
    int socket;
    std::string input;
};

/// A well-formed player id.
std::string NumberedUid(int number);

}  // namespace kestrun
