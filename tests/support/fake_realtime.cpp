/*
 * Joins clients to the room, voice and chat services through queues in memory. What a Line sends
 * goes into its ServerSide's pending queue, and what the service sends back goes into that line's
 * news. Both are emptied only by the client's Poll, which runs the service first and then tells
 * the client's listener. Ending a connection is queued in both directions too, so neither side
 * hears of it inside the call that caused it.
 */
#include "support/fake_realtime.h"

#include <cmath>
#include <optional>

#include "engine/application.h"
#include "server/chat/chat_service.h"

namespace kestrun {

/// What the service sees: each line to a client is a peer.
class FakeRealtime::ServerSide : public Host {
public:
    ServerSide(FakeRealtime& network, RealtimeService kind)
        : network(network), kind(kind), service(MakeService(kind)) {}

    bool IsDown() const { return network.isDown || (kind == RealtimeService::Voice && network.voiceIsDown); }

    struct Peer {
        Line* line = nullptr;
        bool isOpen = true;
    };

    void Poll(HostListener& listener) override {
        while (!pending.empty()) {
            // Taken out before the listener runs, as its call to Drop can append a Gone to this
            // same queue, which this loop then handles as well.
            auto [peer, bytes, kind] = std::move(pending.front());
            pending.pop_front();
            // A closed peer's waiting messages are skipped, but Gone must pass, or the service
            // would keep a peer that has left.
            if (!peers[peer].isOpen && kind != Kind::Gone) continue;
            if (kind == Kind::Opened) listener.OnConnected(peer);
            if (kind == Kind::Message) {
                received.push_back(bytes);
                listener.OnMessage(peer, bytes);
            }
            if (kind == Kind::Gone) listener.OnDisconnected(peer, DisconnectCause::ClosedByClient);
        }
    }
    bool Send(PeerId peer, std::string_view bytes, Delivery delivery) override;
    void Drop(PeerId peer) override;

    enum class Kind { Opened, Message, Gone };
    void Receive(PeerId peer, std::string bytes, Kind kind) {
        pending.emplace_back(peer, std::move(bytes), kind);
    }
    void Serve() { Poll(*service); }

    std::unique_ptr<HostListener> MakeService(RealtimeService kind) {
        const auto clock = [this] { return network.Now(); };
        if (kind == RealtimeService::Chat)
            return std::make_unique<ChatService>(*this, clock, network.records);
        auto rooms = std::make_unique<RoomService>(
            *this, clock, network.records,
            kind == RealtimeService::Voice ? RoomService::Kind::Voice : RoomService::Kind::Game);
        // The numbers that it draws show in the game, which a seed replays.
        rooms->SeedNames(1);
        return rooms;
    }

    FakeRealtime& network;
    RealtimeService kind;
    std::unique_ptr<HostListener> service;
    // Entries outlive their lines, with line null and isOpen false, so a late Send or Drop finds
    // nothing to reach. Ids only count up, so an entry is not taken over by a newer connection.
    std::map<PeerId, Peer> peers;
    std::deque<std::tuple<PeerId, std::string, Kind>> pending;
    std::vector<std::string> received;
    PeerId lastPeer = 0;
};

/// A client's end of one connection.
class FakeRealtime::Line : public Host {
public:
    // The outcome is queued for the first Poll. When the service is down it is told nothing, and
    // isGone keeps the destructor from reporting a peer it has not heard of.
    Line(ServerSide& server) : server(server), peer(++server.lastPeer) {
        server.peers[peer].line = this;
        if (server.IsDown()) {
            isGone = true;
            news.push_back({{}, DisconnectCause::Timeout});
        } else {
            server.Receive(peer, {}, ServerSide::Kind::Opened);
            news.push_back({{}, std::nullopt});
            // Sending works from here on, even before the client hears OnConnected: Opened is
            // already queued, so the service meets the peer before its first message.
            isConnected = true;
        }
    }
    ~Line() override {
        // After End a Gone has been queued already, and a second would report the same peer twice.
        // The service hears this one when another of its lines polls.
        if (!isGone) server.Receive(peer, {}, ServerSide::Kind::Gone);
        server.peers[peer].line = nullptr;
        server.peers[peer].isOpen = false;
    }

    void Poll(HostListener& listener) override {
        if (server.IsDown() && !isGone) End(DisconnectCause::Timeout);
        if (server.network.isStalled) return PollStalled(listener);
        stalledSince.reset();
        // Answers come within the same poll, as from a server next door.
        for (server.Serve(); !news.empty(); server.Serve()) {
            auto [bytes, cause] = std::move(news.front());
            news.pop_front();
            // The cause is the last entry, as Hear adds nothing once isGone is set. What was heard
            // before the end is therefore delivered first.
            if (cause) return listener.OnDisconnected(0, *cause);
            if (bytes.empty()) {
                listener.OnConnected(0);
            } else {
                listener.OnMessage(0, bytes);
            }
        }
    }
    bool Send(PeerId /*peer*/, std::string_view bytes, Delivery /*delivery*/) override {
        if (isGone || !isConnected || bytes.empty() || bytes.size() > MaxMessageBytes) return false;
        server.Receive(peer, std::string(bytes), ServerSide::Kind::Message);
        return true;
    }
    void Drop(PeerId /*peer*/) override { End(DisconnectCause::BrokeRules); }

    /// Nothing gets through; after the silence limit the connection is given up, with what was on its way.
    void PollStalled(HostListener& listener) {
        const std::uint32_t now = server.network.Now();
        // Silence counts from the first poll that finds the stall, and a poll after it resets the
        // count, so two short stalls do not add up.
        if (!stalledSince) stalledSince = now;
        // A line that ended otherwise during the stall, as by CutAll, keeps its cause in news
        // until the stall is over.
        if (isGone || now - *stalledSince <= SilenceLimit.count()) return;
        End(DisconnectCause::Timeout);
        // This also removes the cause that End has just queued, so the listener hears of the
        // timeout once, from the call below.
        news.clear();
        listener.OnDisconnected(0, DisconnectCause::Timeout);
    }

    void Hear(std::string_view bytes) {
        if (!isGone) news.emplace_back(std::string(bytes), std::nullopt);
    }
    /// As the service would see it go, and then its client.
    void End(DisconnectCause cause) {
        // The first cause wins: a Drop after CutAll changes nothing, and the client hears
        // ClosedByServer.
        if (std::exchange(isGone, true)) return;
        server.Receive(peer, {}, ServerSide::Kind::Gone);
        server.peers[peer].isOpen = false;
        news.push_back({{}, cause});
    }

private:
    ServerSide& server;
    PeerId peer;
    bool isConnected = false;
    bool isGone = false;
    std::optional<std::uint32_t> stalledSince;
    // An entry with a cause is the end; one without a cause and with no bytes means connected; the
    // others are messages.
    std::deque<std::pair<std::string, std::optional<DisconnectCause>>> news;
};

bool FakeRealtime::ServerSide::Send(PeerId peer, std::string_view bytes, Delivery /*delivery*/) {
    const Peer& to = peers[peer];
    if (!to.isOpen || !to.line) return false;
    to.line->Hear(bytes);
    return true;
}

void FakeRealtime::ServerSide::Drop(PeerId peer) {
    if (Line* line = peers[peer].line) line->End(DisconnectCause::BrokeRules);
}

// The records must be set before the three sides are built, as each reads them while making its
// service.
FakeRealtime::FakeRealtime(RoomRecords* records)
    : records(records),
      rooms(std::make_unique<ServerSide>(*this, RealtimeService::Rooms)),
      voice(std::make_unique<ServerSide>(*this, RealtimeService::Voice)),
      chat(std::make_unique<ServerSide>(*this, RealtimeService::Chat)) {}

FakeRealtime::~FakeRealtime() = default;

std::unique_ptr<Host> FakeRealtime::Connect(RealtimeService service) {
    ServerSide& side = service == RealtimeService::Rooms   ? *rooms
                       : service == RealtimeService::Voice ? *voice
                                                           : *chat;
    return std::make_unique<Line>(side);
}

std::uint32_t FakeRealtime::Now() const {
    // In milliseconds, rounded to the nearest: 0.0166 seconds gives 17, not 16.
    return static_cast<std::uint32_t>(std::llround(App().time.real * 1000));
}

void FakeRealtime::CutAll() {
    for (ServerSide* side : {rooms.get(), voice.get(), chat.get()}) {
        for (auto& [peer, to] : side->peers) {
            if (to.line) to.line->End(DisconnectCause::ClosedByServer);
        }
    }
}

// Counts messages over all three services, each once however often it holds the text. Those still
// pending are not in it.
int FakeRealtime::Count(std::string_view text) const {
    int count = 0;
    for (const ServerSide* side : {rooms.get(), voice.get(), chat.get()}) {
        for (const std::string& bytes : side->received) count += bytes.find(text) != std::string::npos;
    }
    return count;
}

}  // namespace kestrun
