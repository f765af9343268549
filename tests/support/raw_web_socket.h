#pragma once

#include "support/real_server.h"

namespace kestrun {

/// The chat's WebSocket at the private address, by hand and blocking, for any thread: a client that reads
/// only when told to.
class RawWebSocket {
public:
    /// Connects and upgrades; `IsOpen` says whether that worked.
    explicit RawWebSocket(int receiveBufferBytes = 0, const char* from = nullptr);

    bool IsOpen() const { return isOpen; }
    /// One masked text frame.
    bool Send(std::string_view text);
    /// One masked ping without a payload.
    bool Ping();
    /// The next text message; nothing once the connection has ended or closed.
    std::optional<std::string> Receive();

private:
    RawHttp http;
    bool isOpen = false;
};

}  // namespace kestrun
