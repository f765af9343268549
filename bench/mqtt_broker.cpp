/*
 * Starts a mosquitto process from a temporary folder and speaks just enough MQTT to it over
 * blocking sockets. Outgoing packets are put together by Text, Length and Packet and leave through
 * Write; incoming ones come through ReadPacket, and its callers judge the type. The constructors
 * signal failure only through state, so callers ask IsRunning or IsOpen before going on.
 */
#include "mqtt_broker.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace kestrun {
namespace {

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Binding to port 0 lets the system pick a free one, which is then read back. The probe is closed
// so that the broker can take the port; 0 means failure.
int FreePort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(0);
    socklen_t size = sizeof address;
    int port = 0;
    if (bind(probe, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    close(probe);
    return port;
}

// Seven bits per byte, lowest first, with the high bit set while more follow: 200 becomes 0xC8
// 0x01. Zero still gives one byte.
std::string Length(std::size_t size) {
    std::string bytes;
    do {
        auto byte = static_cast<char>(size % 128);
        size /= 128;
        if (size > 0) byte = static_cast<char>(byte | 0x80);
        bytes += byte;
    } while (size > 0);
    return bytes;
}

// Prefixed with its length in two bytes, high byte first, so the text may have at most 65,535
// bytes.
std::string Text(std::string_view text) {
    return std::string{static_cast<char>(text.size() >> 8), static_cast<char>(text.size() & 255)} +
           std::string(text);
}

std::string Packet(unsigned char head, const std::string& body) {
    return static_cast<char>(head) + Length(body.size()) + body;
}

}  // namespace

MqttBroker::MqttBroker() {
    char pattern[] = "/tmp/kestrun-broker-XXXXXX";
    if (!mkdtemp(pattern)) return;
    folder = pattern;
    port = FreePort();
    const std::string config = folder + "/broker.conf";
    std::ofstream(config) << "listener " << port << " 127.0.0.1\nallow_anonymous true\npersistence false\n"
                          << "max_connections -1\nmax_queued_messages 1000\nlog_dest none\n";
    // The argument array wants writable characters, hence these named strings.
    std::string program = "/usr/sbin/mosquitto";
    std::string option = "-c";
    std::string file = config;
    char* arguments[] = {program.data(), option.data(), file.data(), nullptr};
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, arguments, environ) != 0) {
        pid = -1;
        return;
    }
    // Ready once it takes a connection.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (MqttClient(port, "ready").IsOpen()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Makes IsRunning false, while pid stays set so that the destructor still ends the process.
    port = 0;
}

MqttBroker::~MqttBroker() {
    if (pid > 0) {
        kill(pid, SIGTERM);
        // Reaps the child, and waits until it is gone before its folder is removed.
        waitpid(pid, nullptr, 0);
    }
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
}

MqttClient::MqttClient(int port, const std::string& id) : socket(::socket(AF_INET, SOCK_STREAM, 0)) {
    // A read that gets nothing for 5 seconds fails, so a lost message cannot hang the benchmark.
    const timeval patience{5, 0};
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    // Small packets go out at once instead of being held back to be joined with later ones.
    const int on = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const sockaddr_in address = Loopback(port);
    if (connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return;
    // A clean session, and a minute between keep-alives.
    const std::string connect = Text("MQTT") + std::string{4, 2, 0, 60} + Text(id);
    if (!Write(Packet(0x10, connect))) return;
    const auto acknowledged = ReadPacket();
    // The second byte is the broker's return code, and 0 means accepted.
    isOpen = acknowledged && acknowledged->first == 0x20 && acknowledged->second.size() == 2 &&
             acknowledged->second[1] == 0;
}

MqttClient::~MqttClient() {
    if (socket >= 0) close(socket);
}

// Takes the next packet for the acknowledgement, so call it before other traffic can arrive.
bool MqttClient::Subscribe(std::string_view topic) {
    if (!Write(Packet(0x82, std::string{0, 1} + Text(topic) + std::string(1, '\0')))) return false;
    const auto acknowledged = ReadPacket();
    return acknowledged && acknowledged->first == 0x90;
}

bool MqttClient::Publish(std::string_view topic, std::string_view payload) {
    // Quality 0 has no packet identifier and no reply: true means only that the system took the
    // bytes.
    return Write(Packet(0x30, Text(topic) + std::string(payload)));
}

std::optional<std::string> MqttClient::Receive() {
    for (;;) {
        auto packet = ReadPacket();
        if (!packet) return std::nullopt;
        // The upper four bits are the type, the lower ones flags; packets other than publications
        // are skipped.
        if ((packet->first & 0xf0) != 0x30) continue;
        const std::string& body = packet->second;
        if (body.size() < 2) return std::nullopt;
        const std::size_t topic =
            static_cast<unsigned char>(body[0]) << 8 | static_cast<unsigned char>(body[1]);
        // For the topic "global" the payload starts at 2 + 6 = 8. The limit keeps substr from
        // throwing when the stated length exceeds the body.
        return body.substr(std::min(body.size(), 2 + topic));
    }
}

bool MqttClient::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        // May take only part of the bytes, hence the loop. The flag turns a closed connection into
        // an error instead of a SIGPIPE.
        const ssize_t sent = send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

bool MqttClient::ReadExactly(char* into, std::size_t size) {
    while (size > 0) {
        const ssize_t got = recv(socket, into, size, 0);
        // Zero is the end of the connection, a negative result an error or the timeout.
        if (got <= 0) return false;
        into += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

std::optional<std::pair<unsigned char, std::string>> MqttClient::ReadPacket() {
    char head = 0;
    if (!ReadExactly(&head, 1)) return std::nullopt;
    std::size_t size = 0;
    for (int shift = 0;; shift += 7) {
        char byte = 0;
        // A length has at most four bytes, so a fifth ends the read.
        if (shift > 21 || !ReadExactly(&byte, 1)) return std::nullopt;
        size |= static_cast<std::size_t>(byte & 0x7f) << shift;
        if ((byte & 0x80) == 0) break;
    }
    std::string body(size, '\0');
    if (!ReadExactly(body.data(), size)) return std::nullopt;
    return std::pair{static_cast<unsigned char>(head), std::move(body)};
}

}  // namespace kestrun
