/*
 * Turns "ADDR:PORT" into an Address, or into nullopt if either part is unusable.
 */
#include "protocol/address.h"

#include <arpa/inet.h>

#include <charconv>

namespace kestrun {

std::optional<Address> Address::Parse(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;

    Address address{std::string(text.substr(0, colon)), 0};
    const auto [end, error] = std::from_chars(text.begin() + colon + 1, text.end(), address.port);
    // The realtime ports must fit too: 65533 passes, as 65533 + 3 - 1 = 65535, and 65534 fails. A
    // missing or overflowing number leaves the port at 0, which is refused.
    const bool portsExist = address.port > 0 && address.port + RealtimePortCount - 1 <= UINT16_MAX;
    in_addr binary{};
    if (end != text.end() || !portsExist || inet_pton(AF_INET, address.host.c_str(), &binary) != 1) {
        return std::nullopt;
    }
    return address;
}

}  // namespace kestrun
