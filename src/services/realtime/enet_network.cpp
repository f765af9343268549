/*
 * Connects to the realtime service over ENet once the host name is resolved. Until then
 * `NamedConnection` stands in as the host: it can be polled, but sends nothing. A failed lookup is
 * kept as a flag and told by the next `Poll`, like other connection events.
 */
#include "services/realtime/enet_network.h"

#include <QHostInfo>

#include "protocol/realtime/enet_host.h"

namespace kestrun {
namespace {

/// Looks the name up first, without holding up the frame as ENet's own lookup would.
class NamedConnection : public QObject, public Host {
public:
    explicit NamedConnection(const Address& server) : port(server.port) {
        const QString name = QString::fromStdString(server.host);
        // A literal address needs no lookup, so the connection starts within the constructor.
        if (QHostAddress literal; literal.setAddress(name)) {
            ConnectToFirst({literal});
        } else {
            QHostInfo::lookupHost(name, this,
                                  [this](const QHostInfo& found) { ConnectToFirst(found.addresses()); });
        }
    }

    void Poll(HostListener& listener) override {
        if (host) host->Poll(listener);
        // Cleared as it is read, so the failure is told once.
        if (std::exchange(hasFailed, false)) listener.OnDisconnected(0, DisconnectCause::NoAddress);
    }
    bool Send(PeerId peer, std::string_view bytes, Delivery delivery) override {
        return host && host->Send(peer, bytes, delivery);
    }
    void Drop(PeerId peer) override {
        if (host) host->Drop(peer);
    }

private:
    void ConnectToFirst(const QList<QHostAddress>& addresses) {
        // Only the first IPv4 address is tried. An empty lookup result or an IPv6 literal leaves
        // no host and counts as `NoAddress`.
        const auto usable =
            std::ranges::find(addresses, QAbstractSocket::IPv4Protocol, &QHostAddress::protocol);
        if (usable != addresses.end()) host = EnetHost::Connect({usable->toString().toStdString(), port});
        hasFailed = !host;
    }

    std::uint16_t port;
    std::unique_ptr<EnetHost> host;
    bool hasFailed = false;
};

}  // namespace

std::unique_ptr<Host> EnetNetwork::Connect(RealtimeService service) {
    // A port written in the address wins; without one, https gives 443 and other schemes 80.
    const auto port = static_cast<std::uint16_t>(server.port(server.scheme() == "https" ? 443 : 80));
    return std::make_unique<NamedConnection>(Address{server.host().toStdString(), port}.Of(service));
}

}  // namespace kestrun
