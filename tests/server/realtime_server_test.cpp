/*
 * Runs room and chat servers on real UDP sockets and checks who loses a connection, and with what
 * cause, when a client breaks rules, falls silent or meets a full host. A `RealtimeServer` or
 * `Server` is never polled here, so tests serve only the clients; a host from `EnetHost::Listen`
 * gets its turn from the test's own loop, together with the service. Waits go through `WaitFor`,
 * whose lambdas first poll and then test, so one thread both moves the clients on and judges them.
 * `RealtimePeer` and `ChatPeer` behave well, while `RawClient` drives ENet directly to send what
 * they would not.
 */
#include "server/net/realtime_server.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <span>

#include "server/chat/chat_service.h"
#include "server/rooms/room_service.h"
#include "server/server.h"
#include "support/headless.h"
#include "support/lossy_relay.h"
#include "support/real_server.h"
#include "support/realtime_peer.h"

namespace kestrun {
namespace {

using namespace rooms;

/// Never the default port, and on this process's own address.
Address TestAddress() {
    // The port tests also look at the three ports above this one, so the other fixed ports in
    // these tests start at 17705.
    return {PrivateAddress().host, 17700};
}

/// Hello, then an entry into the room of this name.
bool EnterRoom(RealtimePeer& peer, const std::string& room) {
    // The comma operator polls first and then yields the flag, so each try of the wait also moves
    // the handshake on.
    if (!WaitFor([&] { return peer.Poll(), peer.isConnected; })) return false;
    peer.Say(Hello{{"kestrun", "eu", "1.0"}});
    peer.Say(rooms::Enter{Entry::JoinRandomOrCreate, "", room, {}, {}});
    // The wait also ends when the connection does, so a refusal fails at once and not at the time
    // limit. That is why `endedBy` is asked again afterwards.
    return WaitFor([&] { return peer.Poll(), peer.Last<Entered>() || peer.endedBy; }) && !peer.endedBy;
}

// Yields nothing when the text is no numeric IP address, which `RawClient` treats like no address
// given.
std::optional<ENetAddress> ToEnet(const char* host) {
    // Port 0 lets the system pick a free port, so several clients can bind to one address.
    ENetAddress address{0, 0};
    // ENet answers 0 on success here.
    if (enet_address_set_host_ip(&address, host) != 0) return std::nullopt;
    return address;
}

/// ENet itself, which sends what `EnetHost` never would.
class RawClient {
public:
    /// From `from`, when given, and else from wherever the system chooses.
    explicit RawClient(const Address& server, const char* from = nullptr)
        : bound(from ? ToEnet(from) : std::nullopt),
          host(enet_host_create(bound ? &*bound : nullptr, 1, 2, 0, 0)) {
        ENetAddress address{0, server.port};
        enet_address_set_host_ip(&address, server.host.c_str());
        // Only queues the handshake. Its datagrams go out once `Next` services the host, and the
        // CONNECT event comes from there too.
        peer = enet_host_connect(host, &address, 2, 0);
    }
    // A copy would destroy the same ENet host a second time.
    RawClient(const RawClient&) = delete;
    // Frees the peer without telling the server, which then learns of the end only by its timeout.
    ~RawClient() { enet_host_destroy(host); }

    /// The next event, or none after waiting for it.
    ENetEvent Next(const std::function<void()>& meanwhile) {
        // Zeroed, its type is ENET_EVENT_TYPE_NONE, which is what a caller sees when the wait runs
        // out.
        ENetEvent event{};
        // Services with a timeout of 0, so ENet never blocks and `meanwhile` gets its turn between
        // tries.
        WaitFor([&] { return meanwhile(), enet_host_service(host, &event, 0) > 0; }, 10);
        // The packet is gone when the event is returned, so callers may read its type and data but
        // not its `packet`.
        if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        return event;
    }

    // ENet copies the bytes into the packet, so the caller's buffer may go afterwards. The flush
    // puts them on the wire at once, without waiting for the next `Next`.
    void Send(std::string_view bytes, enet_uint32 flags) {
        enet_peer_send(peer, 0, enet_packet_create(bytes.data(), bytes.size(), flags));
        enet_host_flush(host);
    }

    /// Past ENet's checks, as if from the peer.
    void SendDatagram(const std::string& body) {
        // An ENet datagram opens with the receiver's number for the peer, high byte first: peer 5
        // gives the bytes 0 and 5. The server thus takes the body for this connection's. The
        // number is known only after CONNECT.
        const std::string datagram =
            std::string{char(peer->outgoingPeerID >> 8), char(peer->outgoingPeerID)} + body;
        const ENetBuffer buffer{const_cast<char*>(datagram.data()), datagram.size()};
        // Goes out through the host's own socket, so the source address and port also match the
        // connection.
        enet_socket_send(host->socket, &peer->address, &buffer, 1);
    }

    // Must stay declared before `host`, whose initializer points ENet at it: members are
    // initialized in order of declaration.
    std::optional<ENetAddress> bound;
    ENetHost* host;
    ENetPeer* peer;
};

/// Something that a client sends which breaks the rules.
struct Abuse {
    const char* what;
    // Gets a client that is connected but has said nothing yet, so a case that needs a hello sends
    // it itself.
    std::function<void(RawClient&)> abuse;
};

/// Each abuse, from a client of its own, ends that client's connection for breaking the rules, while the
/// others (whom `poll` serves) talk on.
void ExpectEachCostsOnlyItsSender(const Address& server, std::span<const Abuse> abuses,
                                  const std::function<void()>& poll,
                                  const std::function<bool()>& othersTalk) {
    // A new client for each case, since the one before has lost its connection.
    for (const auto& entry : abuses) {
        RawClient raw(server);
        // A failed assertion leaves this function and so skips the remaining cases, but does not
        // itself stop the calling test.
        ASSERT_EQ(raw.Next(poll).type, ENET_EVENT_TYPE_CONNECT) << entry.what;
        entry.abuse(raw);
        // Answers to what was sent before the abuse may still arrive, so they are read past. When
        // nothing more comes, the type is NONE, the loop ends and the next check fails.
        ENetEvent event = raw.Next(poll);
        while (event.type == ENET_EVENT_TYPE_RECEIVE) event = raw.Next(poll);
        EXPECT_EQ(event.type, ENET_EVENT_TYPE_DISCONNECT) << entry.what;
        // ENet hands over the number that the server gave when it disconnected, which tells a
        // punishment from a mere timeout.
        EXPECT_EQ(event.data, static_cast<enet_uint32>(DisconnectCause::BrokeRules)) << entry.what;
        // Asked after each case, so a failure names the abuse that hurt the others.
        EXPECT_TRUE(othersTalk()) << entry.what;
    }
}

// Tests call `Start` first, since the peers exist from the beginning but the server does not.
class RealtimeSockets : public testing::Test {
protected:
    /// Two players in a room, who hear each other.
    void Start(int maxPeers = RealtimeServer<RoomService>::MaxPeers) {
        server.emplace(TestAddress(), maxPeers);
        // The order counts: the first to enter is actor 1 and the second actor 2, which the test
        // of the silent peer relies on.
        ASSERT_TRUE(EnterRoom(first, "yard"));
        ASSERT_TRUE(EnterRoom(second, "yard"));
    }

    bool PairStillTalks() {
        // A new code each time, so an event left over from an earlier call is not taken for this
        // one.
        first.Say(rooms::Event{.code = ++code, .content = {}}, Delivery::Unreliable);
        const auto hasHeard = [&] {
            // Both are polled, the sender too, so that neither looks silent to the server during
            // the wait.
            second.Poll();
            first.Poll();
            const auto* event = second.Last<rooms::Event>();
            return event && event->code == code;
        };
        return WaitFor(hasHeard, 10) && !first.endedBy && !second.endedBy;
    }

    // Empty until `Start`, because tests differ in how many peers it admits. Declared before the
    // peers, it is also destroyed after them.
    std::optional<RealtimeServer<RoomService>> server;
    RealtimePeer first{TestAddress()};
    RealtimePeer second{TestAddress()};
    std::uint8_t code = 0;
};

TEST_F(RealtimeSockets, WhatBreaksTheRulesCostsOnlyItsSenderTheConnection) {
    Start();
    const std::string hello = wire::Encode(ClientMessage{Hello{{"kestrun", "eu", "1.0"}}});
    const std::string askTime = wire::Encode(ClientMessage{AskTime{}});
    const auto poll = [&] {
        first.Poll();
        second.Poll();
    };
    // The 5000 bytes are well above ENet's default packet size, so ENet splits them into fragments
    // whichever flag is given.
    const Abuse cases[] = {
        {"fragments", [](RawClient& raw) { raw.Send(std::string(5000, 'f'), ENET_PACKET_FLAG_RELIABLE); }},
        {"unreliable fragments", [](RawClient& raw) { raw.Send(std::string(5000, 'f'), 0); }},
        {"an empty packet", [](RawClient& raw) { raw.Send("", ENET_PACKET_FLAG_RELIABLE); }},
        {"garbage",
         [&](RawClient& raw) {
             // Once the server has the connection, which it takes for garbage before.
             raw.Send(hello, ENET_PACKET_FLAG_RELIABLE);
             // Any event will do: it shows that the server has taken up the connection and
             // answered.
             raw.Next(poll);
             raw.SendDatagram("\x7f\xff garbage");
         }},
        {"a message that means nothing", [](RawClient& raw) { raw.Send("\xff", ENET_PACKET_FLAG_RELIABLE); }},
        {"a flood",
         [&](RawClient& raw) {
             // With the hello said, the flood is punished for its rate and not for coming too
             // early.
             raw.Send(hello, ENET_PACKET_FLAG_RELIABLE);
             // Twice the burst leaves a margin for what the allowance regains while the messages
             // are on their way.
             for (int i = 0; i < EnetHost::MessagesInABurst * 2; ++i) raw.Send(askTime, 0);
         }},
    };
    ExpectEachCostsOnlyItsSender(TestAddress(), cases, poll, [this] { return PairStillTalks(); });
}

TEST_F(RealtimeSockets, AFullServerSaysSo) {
    // The pair takes both places, so the third peer finds none.
    Start(2);
    RealtimePeer third(TestAddress());
    EXPECT_TRUE(WaitFor([&] { return third.Poll(), third.endedBy.has_value(); }, 10));
    EXPECT_EQ(third.endedBy, DisconnectCause::ServerFull);
    EXPECT_TRUE(PairStillTalks());
}

TEST(RealtimeOrigins, OneAddressTakesOnlyItsShareOfSlotsAndHandshakesWhileAnotherStillConnects) {
    const Address address{PrivateAddress().host, 17715};
    // With 64 places for 41 clients the host itself never fills, so a refusal here comes from the
    // limits on one address.
    const auto server =
        EnetHost::Listen(address, 64, {.peers = 8, .connectsPerSecond = 2, .connectBurst = 16});
    ASSERT_TRUE(server);
    RoomService service(*server);
    // Every peer of this process comes from one address.
    std::vector<std::unique_ptr<RealtimePeer>> flood;
    for (int i = 0; i < 40; ++i) flood.push_back(std::make_unique<RealtimePeer>(address));
    const auto poll = [&] {
        server->Poll(service);
        for (const auto& peer : flood) peer->Poll();
    };
    const auto count = [&](const std::function<bool(const RealtimePeer&)>& test) {
        return std::ranges::count_if(flood, [&](const auto& peer) { return test(*peer); });
    };
    // Each peer counts once, whether it got in, was refused or gave up unanswered.
    const auto isSettled = [&] {
        return count([](const RealtimePeer& peer) { return peer.isConnected || peer.endedBy.has_value(); }) ==
               40;
    };
    // Peers that heard nothing settle only when their own attempt times out, hence the long limit.
    EXPECT_TRUE(WaitFor([&] { return poll(), isSettled(); }, 20));
    // Asks for both, so a peer that got in and was then dropped does not count.
    const auto connected = count([](const RealtimePeer& peer) { return peer.isConnected && !peer.endedBy; });
    const auto full =
        count([](const RealtimePeer& peer) { return peer.endedBy == DisconnectCause::ServerFull; });
    EXPECT_EQ(connected, 8);
    // The burst of handshakes were answered plainly; the rest, a few a second, heard nothing.
    EXPECT_GE(full, 8);
    // Of the first 16 handshakes 8 fill the address's share and 8 are told that it is full, which
    // is the lower bound. At 2 more a second, 24 leaves 8 seconds for the retries of the rest.
    EXPECT_LE(full, 24);

    // Comes from another loopback address, whose share is untouched.
    RawClient other(address, "127.0.0.2");
    EXPECT_EQ(other.Next(poll).type, ENET_EVENT_TYPE_CONNECT);
}

TEST(RealtimeOrigins, AFullHostMakesRoomForAnotherAddressAtTheCostOfTheIdlestPeerOfTheBusiestOne) {
    const Address address{PrivateAddress().host, 17716};
    // One address may hold all 6 places, so its share never refuses anybody here and only the full
    // host decides.
    const auto server = EnetHost::Listen(address, 6, {.peers = 6});
    ASSERT_TRUE(server);
    RoomService service(*server);
    // Four idle peers of one address and two of another fill it; one of the four then talks.
    std::vector<std::unique_ptr<RealtimePeer>> peers;
    for (const char* from : {"127.0.0.3", "127.0.0.3", "127.0.0.3", "127.0.0.3", "127.0.0.4", "127.0.0.4"})
        peers.push_back(std::make_unique<RealtimePeer>(address, from));
    const auto poll = [&] {
        server->Poll(service);
        for (const auto& peer : peers) peer->Poll();
    };
    ASSERT_TRUE(WaitFor([&] {
        poll();
        return std::ranges::all_of(peers, [](const auto& peer) { return peer->isConnected; });
    }));
    // Peers 1 to 3 speak, which leaves peer 0 the idlest of its address. Peers 4 and 5 are as
    // idle, but their address holds fewer places.
    for (int i = 1; i < 4; ++i) peers[i]->Say(Hello{{"kestrun", "eu", "1.0"}});
    // The condition is never true, so this just polls until the limit and lets the hellos arrive.
    WaitFor([&] { return poll(), false; }, 1);

    // A newcomer of the second address takes the place of the first's idle one; a third of the second
    // address would hold as many as the first, so it is refused.
    for (const char* from : {"127.0.0.4", "127.0.0.4"}) {
        // The first newcomer turns 4 against 2 into 3 against 3. For the next one no address holds
        // more than its own, so nobody makes way.
        peers.push_back(std::make_unique<RealtimePeer>(address, from));
        ASSERT_TRUE(WaitFor([&] { return poll(), peers.back()->isConnected || peers.back()->endedBy; }));
        // A little more polling, so that a disconnect which follows the connect is seen as well.
        WaitFor([&] { return poll(), false; }, 1);
    }
    EXPECT_TRUE(peers[6]->isConnected && !peers[6]->endedBy);
    EXPECT_EQ(peers[0]->endedBy, DisconnectCause::ServerFull);
    for (int i = 1; i < 6; ++i) EXPECT_FALSE(peers[i]->endedBy) << i;
    EXPECT_EQ(peers[7]->endedBy, DisconnectCause::ServerFull);
}

// A server's thread sleeps in `Wait`: briefly while a reliable message may need sending again, otherwise
// for as long as the sweep allows, and longest with no peer.
TEST(RealtimeWaits, AServerSleepsLongestAloneLongWithIdlePeersAndBrieflyWithAMessageUnacknowledged) {
    const Address address{PrivateAddress().host, 17725};
    const auto server = EnetHost::Listen(address, 8);
    ASSERT_TRUE(server);
    RoomService service(*server);
    // Three lengths of sleep are told apart below: 1000 with no peer, 100 with idle ones and 20
    // with a message unacknowledged.
    EXPECT_EQ(server->WaitMilliseconds(), 1000) << "with nobody to time";
    // As when its service stops: a second of nothing is not awaited.
    const auto interrupted = std::chrono::steady_clock::now();
    // Called before `Wait`, so the interruption has to be remembered until then.
    server->Interrupt();
    EXPECT_FALSE(server->Wait());
    // Half of the 1000 it would otherwise sleep, so sleeping through cannot pass.
    EXPECT_LT(std::chrono::steady_clock::now() - interrupted, std::chrono::milliseconds(500));
    RealtimePeer peer(address);
    // Polls both sides, so the peer acknowledges what it was sent and the server falls back to
    // 100.
    const auto settled = [&] {
        return WaitFor([&] {
            server->Poll(service);
            peer.Poll();
            return peer.isConnected && server->WaitMilliseconds() == 100;
        });
    };
    ASSERT_TRUE(settled());

    // The answer to the hello waits for the peer, which does not read.
    peer.Say(Hello{{"kestrun", "eu", "1.0"}});
    // Only the server is polled, so its reliable answer stays unacknowledged and the wait shrinks
    // to 20.
    ASSERT_TRUE(WaitFor([&] { return server->Poll(service), server->WaitMilliseconds() == 20; }));
    server->Poll(service);
    // A further poll does not lengthen the sleep while the acknowledgement is still due.
    EXPECT_EQ(server->WaitMilliseconds(), 20);
    EXPECT_TRUE(settled()) << "acknowledged";
    EXPECT_TRUE(peer.Last<rooms::Time>());
}

TEST_F(RealtimeSockets, APeerThatStopsReadingIsDroppedAfterFiveSecondsAndTheRoomTalksOn) {
    using Clock = std::chrono::steady_clock;
    Start();
    // The second is polled no more, while the first sends it reliable events that pile up unacknowledged.
    const auto silentSince = Clock::now();
    auto nextEvent = silentSince;
    const auto hasSeenItGo = [&] {
        // Due times advance by a fixed step, so a slow round is caught up and the rate stays near
        // 100 events a second.
        if (Clock::now() >= nextEvent) {
            first.Say(rooms::Event{.code = 1, .isReliable = true, .content = {std::string(200, 'x')}});
            nextEvent += std::chrono::milliseconds(10);
        }
        first.Poll();
        return first.Last<PlayerLeft>() != nullptr;
    };
    EXPECT_TRUE(WaitFor(hasSeenItGo, 15));
    const auto silence = Clock::now() - silentSince;
    // Some slack below the limit, since the second peer may have last been heard from shortly
    // before the clock started.
    EXPECT_GT(silence, SilenceLimit - std::chrono::milliseconds(500));
    EXPECT_LT(silence, SilenceLimit + std::chrono::seconds(2));
    EXPECT_EQ(first.Last<PlayerLeft>()->actor, 2);
    EXPECT_FALSE(first.endedBy);
}

TEST_F(RealtimeSockets, OverALossyLinkReliableEventsArriveAllAndInOrder) {
    using namespace std::chrono_literals;
    Start();
    const Address relayed{TestAddress().host, 17705};
    // One datagram in ten is lost, and the jitter can let a later one overtake an earlier one, so
    // ENet has to resend and reorder.
    const LossyRelay relay(relayed, TestAddress(), {.dropShare = 0.1, .delay = 150ms, .jitter = 30ms});
    RealtimePeer far(relayed);
    ASSERT_TRUE(EnterRoom(far, "yard"));
    constexpr int Count = 100;
    for (int i = 0; i < Count; ++i) {
        // The content is the event's number, so the order of arrival can be read from it.
        far.Say(rooms::Event{.code = 9, .isReliable = true, .content = {i}});
        far.Poll();
    }
    std::vector<int> heard;
    const auto hasHeardAll = [&] {
        far.Poll();
        first.Poll();
        second.Poll();
        // Takes the messages out, so that none is counted again in the next round.
        for (const ServerMessage& message : std::exchange(second.heard, {})) {
            if (const auto* event = std::get_if<rooms::Event>(&message))
                heard.push_back(std::get<std::int32_t>(event->content.at(0)));
        }
        return heard.size() == Count;
    };
    EXPECT_TRUE(WaitFor(hasHeardAll));
    EXPECT_TRUE(std::ranges::is_sorted(heard));
    // Shows that the link did lose something, without which the test would prove little.
    EXPECT_GT(relay.Dropped(), 0);
    EXPECT_FALSE(far.endedBy);
}

/// Two chat users on one channel, over ENet, who hear each other.
class ChatSockets : public testing::Test {
protected:
    static Address ChatAddress() { return {PrivateAddress().host, 17710}; }

    void SetUp() override {
        ASSERT_TRUE(Join(first, "ann"));
        ASSERT_TRUE(Join(second, "bob"));
    }

    static bool Join(ChatPeer& peer, const std::string& user) {
        if (!WaitFor([&] { return peer.Poll(), peer.isConnected; })) return false;
        // The hello has to go first: the server ends a connection that subscribes before it.
        peer.Say(chat::Hello{Lobby, user});
        peer.Say(chat::Subscribe{{"global"}, 0});
        return WaitFor([&] { return peer.Poll(), peer.Last<chat::Subscribed>() || peer.endedBy; }) &&
               !peer.endedBy;
    }

    /// Whether the second hears what the first publishes.
    bool PairStillTalks() {
        // Numbered, so neither an earlier text nor a flood's spam passes for it.
        const std::string text = "woof " + std::to_string(++count);
        first.Say(chat::Publish{"global", chat::Text{text}});
        const auto hasHeard = [&] {
            first.Poll();
            second.Poll();
            const auto* batch = second.Last<chat::ChannelMessages>();
            return batch && std::get<chat::Text>(batch->messages.at(0)).text == text;
        };
        return WaitFor(hasHeard, 10) && !first.endedBy && !second.endedBy;
    }

    static inline const chat::Audience Lobby{"kestrun-chat", "eu", "1.0"};
    // Declared before the peers, so it is there when they connect and outlives them.
    RealtimeServer<ChatService> server{ChatAddress()};
    ChatPeer first{ChatAddress()};
    ChatPeer second{ChatAddress()};
    int count = 0;
};

TEST_F(ChatSockets, WhatBreaksTheRulesCostsOnlyItsSenderTheConnection) {
    const std::string hello = wire::Encode(chat::ClientMessage{chat::Hello{Lobby, "eve"}});
    const std::string subscribe = wire::Encode(chat::ClientMessage{chat::Subscribe{{"global"}, 0}});
    const auto poll = [&] {
        first.Poll();
        second.Poll();
    };
    std::vector<std::string> channels;
    // The `<=` makes one channel more than a connection may have.
    for (std::size_t i = 0; i <= chat::MaxChannelsPerConnection; ++i) channels.push_back(std::to_string(i));
    const Abuse cases[] = {
        {"garbage", [](RawClient& raw) { raw.Send("\x09 garbage", ENET_PACKET_FLAG_RELIABLE); }},
        {"a message before hello", [&](RawClient& raw) { raw.Send(subscribe, ENET_PACKET_FLAG_RELIABLE); }},
        {"too many channels",
         [&](RawClient& raw) {
             raw.Send(hello, ENET_PACKET_FLAG_RELIABLE);
             raw.Send(wire::Encode(chat::ClientMessage{chat::Subscribe{channels, 0}}),
                      ENET_PACKET_FLAG_RELIABLE);
         }},
        {"a flood",
         [&](RawClient& raw) {
             raw.Send(hello, ENET_PACKET_FLAG_RELIABLE);
             // Subscribed properly, the client breaks nothing but the rate when it publishes.
             raw.Send(subscribe, ENET_PACKET_FLAG_RELIABLE);
             const std::string publish =
                 wire::Encode(chat::ClientMessage{chat::Publish{"global", chat::Text{"spam"}}});
             for (int i = 0; i < 2 * chat::MaxPublishBurst; ++i) raw.Send(publish, ENET_PACKET_FLAG_RELIABLE);
         }},
    };
    ExpectEachCostsOnlyItsSender(ChatAddress(), cases, poll, [this] { return PairStillTalks(); });
}

TEST_F(ChatSockets, APeerThatStopsReadingIsDroppedAndTheChannelTalksOnWithoutDelay) {
    using Clock = std::chrono::steady_clock;
    // The second is polled no more while the first publishes, within the rate, and hears itself.
    const auto silentSince = Clock::now();
    auto slowest = Clock::duration::zero();
    std::string last;
    // Runs past the limit, so the silent peer is dropped while the publishing goes on.
    while (Clock::now() - silentSince < SilenceLimit + std::chrono::seconds(2)) {
        const auto sentAt = Clock::now();
        last = "bark " + std::to_string(++count);
        first.Say(chat::Publish{"global", chat::Text{last + std::string(500, '!')}});
        const auto hasHeardItself = [&] {
            first.Poll();
            const auto* batch = first.Last<chat::ChannelMessages>();
            // The exclamation mark ends the number, so `bark 1` does not match `bark 12`.
            return batch && std::get<chat::Text>(batch->messages.at(0)).text.starts_with(last + "!");
        };
        ASSERT_TRUE(WaitFor(hasHeardItself, 10));
        slowest = std::max(slowest, Clock::now() - sentAt);
        // Keeps the first within the rate that the flood case breaks.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    // A peer that does not read must not hold up the channel's others, neither before it is
    // dropped nor while it is.
    EXPECT_LT(slowest, std::chrono::seconds(1));
    EXPECT_FALSE(first.endedBy);
    // It finds itself gone once it looks.
    EXPECT_TRUE(WaitFor([&] { return second.Poll(), second.endedBy.has_value(); }, 10));
}

TEST(ServerPorts, RoomsVoiceAndChatHoldTheThreeUdpPortsFromTheServersOwn) {
    const Address address = TestAddress();
    // Tries to listen there itself. A host that it gets is destroyed with the expression, so
    // asking does not keep the port.
    const auto isTaken = [&](int above) {
        return !EnetHost::Listen({address.host, static_cast<std::uint16_t>(address.port + above)}, 1);
    };
    QTemporaryDir folder;
    {
        // Lives in a block of its own, so its ports are free again for what follows.
        const Server server({.listen = address}, folder.path().toStdString());
        EXPECT_TRUE(isTaken(0) && isTaken(1) && isTaken(2));
        EXPECT_FALSE(isTaken(3));
    }
    // Each is needed: with chat's port taken, no server.
    const auto taken = EnetHost::Listen(address.Of(RealtimeService::Chat), 1);
    EXPECT_THROW(Server({.listen = address}, folder.path().toStdString()), StartError);
    // A start that fails on a later port must let go of the first one again.
    EXPECT_FALSE(isTaken(0));
}

TEST(ServerPorts, AGamesOwnServerHoldsTwoPlayersOnEachServiceWhileTheirOldConnectionsLinger) {
    const Address address{PrivateAddress().host, 17720};
    QTemporaryDir folder;
    const Server server({.listen = address}, folder.path().toStdString(), false, Server::OwnPeers);
    const RealtimeService services[] = {RealtimeService::Rooms, RealtimeService::Voice,
                                        RealtimeService::Chat};
    // Each player came back twice, and ENet keeps what the crashed runs left until it times out.
    std::vector<std::unique_ptr<RawClient>> clients;
    for (const RealtimeService service : services) {
        // Two players with three connections each, the first and two returns, make six for each
        // service.
        for (int connection = 0; connection < 6; ++connection)
            clients.push_back(std::make_unique<RawClient>(address.Of(service)));
    }
    // Nothing to serve meanwhile, since the server runs by itself. The index in the message tells
    // the service: 0 to 5 are rooms, 6 to 11 voice and 12 to 17 chat.
    for (const auto& client : clients)
        EXPECT_EQ(client->Next([] {}).type, ENET_EVENT_TYPE_CONNECT)
            << "connection " << &client - clients.data();

    // With the six that linger, these make eight connections to the rooms.
    RealtimePeer first(address);
    RealtimePeer second(address);
    ASSERT_TRUE(EnterRoom(first, "yard"));
    ASSERT_TRUE(EnterRoom(second, "yard"));
    first.Say(rooms::Event{.code = 7, .content = {}});
    EXPECT_TRUE(WaitFor([&] {
        first.Poll();
        second.Poll();
        const auto* event = second.Last<rooms::Event>();
        return event && event->code == 7;
    }));
}

}  // namespace
}  // namespace kestrun
