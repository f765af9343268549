#pragma once

#include <QUrl>

#include "services/realtime/realtime_network.h"

namespace kestrun {

/// Over UDP, to the host and from the port of a server's HTTP address.
class EnetNetwork : public RealtimeNetwork {
public:
    explicit EnetNetwork(QUrl server) : server(std::move(server)) {}

    std::unique_ptr<Host> Connect(RealtimeService service) override;
    std::uint32_t Now() const override { return SteadyMilliseconds(); }

private:
    QUrl server;
};

}  // namespace kestrun
