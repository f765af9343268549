#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrun {

/// Short-lived proofs of a player id, which the API gives to whoever may write for the id and the rooms
/// take instead of the key, which never travels in the clear. Signed with a secret made at start, so a
/// restart ends every ticket, as it ends every connection that could use one. Any thread.
class RoomTickets {
public:
    /// Long enough to connect, short enough that one read on the way is soon worthless.
    static constexpr std::int64_t LifetimeSeconds = 600;

    RoomTickets();

    std::string Issue(const std::string& uid, std::int64_t now) const;
    /// The id that `ticket` proves at `now`, or nothing.
    std::optional<std::string> Check(std::string_view ticket, std::int64_t now) const;

private:
    std::string Sign(std::string_view text) const;

    std::string secret;
};

}  // namespace kestrun
