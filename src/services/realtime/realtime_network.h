#pragma once

#include <memory>

#include "protocol/address.h"
#include "protocol/realtime/host.h"

namespace kestrun {

/// The way to the server's realtime services.
class RealtimeNetwork {
public:
    virtual ~RealtimeNetwork() = default;

    /// Returns at once; the host reports how connecting went.
    virtual std::unique_ptr<Host> Connect(RealtimeService service) = 0;
    /// Milliseconds, wrapping round.
    virtual std::uint32_t Now() const = 0;
};

}  // namespace kestrun
