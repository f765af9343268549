/*
 * Speaks just enough of the WebSocket protocol over a blocking `RawHttp` to upgrade, send masked
 * frames and read text messages. The constructor uses up the HTTP reply, and whatever the server
 * sent right behind it stays in the buffer of `http`, where `Receive` finds it.
 */
#include "support/raw_web_socket.h"

namespace kestrun {

RawWebSocket::RawWebSocket(int receiveBufferBytes, const char* from) : http(receiveBufferBytes, from) {
    const std::string host = PrivateAddress().ToString();
    http.Write("GET /ws HTTP/1.1\r\nHost: " + host +
               "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    isOpen = http.Read().status == 101;
}

bool RawWebSocket::Send(std::string_view text) {
    std::string frame = {'\x81'};
    const std::uint64_t size = text.size();
    // Sizes take one of three forms, each with the mask bit set: 100 fits the second byte itself,
    // 300 becomes 0xfe, 1, 44, and from 65536 on eight big-endian bytes follow 0xff.
    if (size < 126) {
        frame += static_cast<char>(0x80 | size);
    } else if (size < 65536) {
        frame += {'\xfe', static_cast<char>(size >> 8), static_cast<char>(size & 255)};
    } else {
        frame += '\xff';
        for (int shift = 56; shift >= 0; shift -= 8) frame += static_cast<char>(size >> shift & 255);
    }
    const char mask[4] = {'\x12', '\x34', '\x56', '\x78'};
    frame.append(mask, 4);
    for (std::size_t i = 0; i < text.size(); ++i) frame += static_cast<char>(text[i] ^ mask[i % 4]);
    return http.Write(frame);
}

bool RawWebSocket::Ping() {
    return http.Write(std::string_view("\x89\x80\x12\x34\x56\x78", 6));
}

std::optional<std::string> RawWebSocket::Receive() {
    for (;;) {
        const auto head = http.ReadBytes(2);
        if (!head) return std::nullopt;
        std::uint64_t size = (*head)[1] & 0x7f;
        const int extended = size == 126 ? 2 : size == 127 ? 8 : 0;
        if (extended) {
            const auto bytes = http.ReadBytes(extended);
            if (!bytes) return std::nullopt;
            size = 0;
            // Without the unsigned cast, a byte from 0x80 up would be sign-extended and overwrite
            // the higher bytes.
            for (const char byte : *bytes) size = size << 8 | static_cast<unsigned char>(byte);
        }
        // The payload is read before the opcode is judged, so that a skipped frame leaves the
        // stream at the start of the next.
        auto payload = http.ReadBytes(size);
        const int opcode = (*head)[0] & 0x0f;
        if (!payload || opcode == 8) return std::nullopt;
        // The server's own pings and pongs are no message.
        if (opcode == 1) return payload;
    }
}

}  // namespace kestrun
