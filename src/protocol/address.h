#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrun {

/// Below which a server has its HTTP API.
inline constexpr auto ApiPath = "/gamehub_kestrun/api";

/// Each has a UDP port of its own, this far above the server's.
enum class RealtimeService { Rooms, Voice, Chat };

/// Where a server listens: HTTP on this TCP port, the realtime services on the UDP ports from it up.
struct Address {
    static constexpr int RealtimePortCount = 3;

    std::string host = "127.0.0.1";
    std::uint16_t port = 7650;

    /// From "ADDR:PORT" with a dotted IPv4 address, which is all that ENet speaks.
    static std::optional<Address> Parse(std::string_view text);

    Address Of(RealtimeService service) const {
        return {host, static_cast<std::uint16_t>(port + static_cast<int>(service))};
    }

    std::string ToString() const { return host + ":" + std::to_string(port); }
};

}  // namespace kestrun
