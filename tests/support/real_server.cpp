/*
 * Runs the server program as a child process on a loopback address derived from the process id,
 * and talks to it over plain blocking sockets. `PrivateAddress` is the shared meeting point: the
 * server listens there and each `RawHttp` connects there. `RealServer::Start` must come before its
 * other methods that use the process, since that is empty until then. In `RawHttp`, `Read` and
 * `ReadBytes` draw from one input buffer, so bytes that one receives beyond its need are there for
 * the other.
 */
#include "support/real_server.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QRegularExpression>

#include <cerrno>

#include "support/headless.h"

namespace kestrun {

Address PrivateAddress() {
    // Spreads the process id over the last three parts: 70000 gives 127.65.17.112. Linux ids stay
    // below 2^22, so the second part lies between 64 and 127.
    const int id = getpid();
    return {QString("127.%1.%2.%3").arg(64 + (id >> 16)).arg(id >> 8 & 255).arg(id & 255).toStdString(),
            17650};
}

QString ProgramPath(const QString& name) {
    return QCoreApplication::applicationDirPath() + "/" + name;
}

QString ReadFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, so `Start` can poll the log before it exists.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : "";
}

void WriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        throw std::runtime_error("Cannot write " + path.toStdString());
    }
}

void RealServer::Start(const QStringList& options) {
    const QString log = folder.filePath("log");
    const QString listen = QString::fromStdString(PrivateAddress().ToString());
    process.emplace(
        QStringList{ProgramPath("kestrun-server"), "--listen", listen, "--data-dir", folder.path()} + options,
        log);
    // A line break shows that the first line is complete. A wait that runs out ends in the check
    // below as well, which throws with whatever was logged.
    WaitFor([&] { return ReadFile(log).contains('\n'); });
    if (!ReadFile(log).contains("Serving"))
        throw std::runtime_error("No server: " + ReadFile(log).toStdString());
}

bool RealServer::Stop(int signal) {
    process->Signal(signal);
    return process->Succeeds();
}

double RealServer::ResidentMegabytes() const {
    const QString status = ReadFile(QString("/proc/%1/status").arg(Id()));
    // The kernel gives the figure in kB, so 51200 becomes 50. Without a match the result is 0.
    return QRegularExpression(R"(VmRSS:\s*(\d+))").match(status).captured(1).toDouble() / 1024;
}

QString RealServer::Url(const QString& scheme) const {
    return scheme + "://" + QString::fromStdString(PrivateAddress().ToString());
}

RawHttp::RawHttp(int receiveBufferBytes, const char* from)
    : socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    if (from) {
        // Port 0 leaves the choice of a free port to the kernel.
        const sockaddr_in local{AF_INET, 0, {inet_addr(from)}, {}};
        std::ignore = bind(socket, reinterpret_cast<const sockaddr*>(&local), sizeof local);
    }
    // After 60 s without data `recv` fails, which the readers treat like a connection that has
    // ended, so a silent server cannot hang a test for good.
    const timeval patience{60, 0};
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    // Set before connecting, because TCP settles the scale of its receive window in the handshake.
    if (receiveBufferBytes > 0) {
        setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof receiveBufferBytes);
    }
    const Address server = PrivateAddress();
    const sockaddr_in address{AF_INET, htons(server.port), {inet_addr(server.host.c_str())}, {}};
    // A failure shows as a connection that has ended.
    std::ignore = connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

RawHttp::~RawHttp() {
    close(socket);
}

bool RawHttp::Write(std::string_view bytes) const {
    // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE would end
    // the whole process.
    return send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) == std::ssize(bytes);
}

bool RawHttp::IsOpen() const {
    char byte = 0;
    // Peeking leaves the byte for the next read. A count of 0 is the server's orderly close, while
    // EAGAIN means open with nothing to read.
    const ssize_t count = recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return count > 0 || (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
}

RawHttp::Reply RawHttp::Read() {
    for (;;) {
        if (const std::size_t headEnd = input.find("\r\n\r\n"); headEnd != std::string::npos) {
            // A match beyond the head belongs to the body or a later reply, and no match gives
            // npos, the largest value; the comparison with `headEnd` rules out both.
            const std::size_t length = input.find("Content-Length: ");
            // Such as a switch of protocols, whose head is all there is.
            const std::size_t size = length < headEnd ? std::atoi(&input.at(length + 16)) : 0;
            if (input.size() >= headEnd + 4 + size) {
                // The status follows the nine characters of "HTTP/1.1 ".
                const Reply reply{std::atoi(&input.at(9)), input.substr(headEnd + 4, size)};
                // Only this reply is removed, so one that arrived together with it waits for the
                // next call.
                input.erase(0, headEnd + 4 + size);
                return reply;
            }
        }
        char chunk[1 << 14];
        const ssize_t count = recv(socket, chunk, sizeof chunk, 0);
        if (count <= 0) return {};
        input.append(chunk, count);
    }
}

std::optional<std::string> RawHttp::ReadBytes(std::size_t count) {
    while (input.size() < count) {
        char chunk[1 << 14];
        const ssize_t received = recv(socket, chunk, sizeof chunk, 0);
        if (received <= 0) return std::nullopt;
        input.append(chunk, received);
    }
    std::string bytes = input.substr(0, count);
    input.erase(0, count);
    return bytes;
}

RawHttp::Reply RawHttp::Call(const std::string& endpoint, const std::string& body) {
    Write((body.empty() ? "GET " : "POST ") + std::string(ApiPath) + "/" + endpoint +
          " HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    return Read();
}

std::string NumberedUid(int number) {
    // Scattered, as real ids are in the database's index.
    return QString::asprintf("%08x%024x", number * 2654435761u, number).toStdString();
}

}  // namespace kestrun
