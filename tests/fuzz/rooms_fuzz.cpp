// Reads its input as a script of peers that connect, speak and go, some of it well-formed messages and some
// raw bytes, and checks what the room service sends back. The whole input is also tried on the codec.

#include <cstdlib>
#include <map>

#include "fuzz_script.h"
#include "protocol/realtime/room_messages.h"
#include "server/rooms/room_service.h"
#include "support/fake_host.h"

namespace kestrun {
namespace {

using namespace rooms;

// Names come from three letters, so peers often ask for the same room, and whatever identity a
// message claims is drawn at random. Two of the ten choices leave, which keeps rooms emptying and
// filling.
ClientMessage AMessage(Script& script) {
    const Audience audiences[] = {{"kestrun", "eu", "1.0"}, {"kestrun", "us", "1.0"}};
    switch (script.Byte() % 10) {
        case 0: return Hello{audiences[script.Byte() % 2], script.Byte()};
        case 1: return AskTime{script.Byte()};
        case 2: {
            const auto how = static_cast<Entry>(script.Byte() % 4);
            const RoomOptions options{static_cast<std::uint8_t>(script.Byte() % 10), script.Byte() % 4 != 0,
                                      script.Byte() % 4 != 0, script.SomeProperties()};
            return rooms::Enter{how, script.Name(), script.Name(), options, script.SomeProperties()};
        }
        case 3: return Leave{};
        case 4: return SetAccess{script.Byte() % 2 == 1, script.Byte() % 2 == 1};
        case 5: return RoomProperties{script.SomeProperties(), script.SomeProperties()};
        case 6: return PlayerProperties{script.SomeProperties(), script.Byte()};
        case 7: return rooms::Event{script.Byte(), script.Byte() % 2 == 1, {script.AValue()}, script.Byte()};
        case 8: return LoadScene{script.Name()};
        default: return Leave{};
    }
}

// Plays one script against its own room service. `actors` remembers the number that each peer was
// last given on entering, and relayed messages are checked against it.
class Run {
public:
    void Step(Script& script) {
        // One byte picks both peer and action: 19 is peer 19 % 8 = 3 and action 19 / 8 % 4 = 2,
        // raw bytes.
        const std::uint8_t choice = script.Byte();
        const PeerId peer = choice % 8;
        switch (choice / 8 % 4) {
            case 0: host.Connect(service, peer); break;
            case 1: host.Disconnect(service, peer, DisconnectCause::Timeout); break;
            case 2: {
                // Never more than a datagram, which is all that a host passes on.
                const std::string bytes = script.Bytes(script.Byte() % 64);
                Say(peer, bytes);
                break;
            }
            default: Say(peer, wire::Encode(AMessage(script))); break;
        }
        Check(host.refused == 0);
        host.sent.clear();
    }

    // With all eight peers disconnected, no room may outlive its players.
    ~Run() {
        for (PeerId peer = 0; peer < 8; ++peer) host.Disconnect(service, peer, DisconnectCause::Timeout);
        Check(service.RoomCount() == 0);
    }

private:
    void Say(PeerId peer, const std::string& bytes) {
        // Decoded here and not where the message is made, because raw bytes can happen to form a
        // valid message and its relays must be checked just the same.
        const auto message = wire::Decode<ClientMessage>(bytes);
        const bool wasConnected = host.peers.contains(peer);
        const std::size_t before = host.sent.size();
        host.Deliver(service, peer, bytes);
        // Bytes from a peer that is not connected must go unanswered.
        if (!wasConnected) Check(host.sent.size() == before);

        for (std::size_t i = before; i < host.sent.size(); ++i) {
            const auto answer = wire::Decode<ServerMessage>(host.sent[i].bytes);
            Check(answer.has_value());
            // Other peers can be sent answers in the same delivery, so an actor is noted for the
            // sender alone. A later entry replaces the number.
            if (const auto* entered = std::get_if<Entered>(&*answer); entered && host.sent[i].peer == peer) {
                actors[peer] = entered->actor;
            }
            // Whatever a sender claims, the server names it.
            const bool isRelayed = message && (std::holds_alternative<rooms::Event>(*message) ||
                                               std::holds_alternative<PlayerProperties>(*message));
            // An event must carry the sender's real number and must not come back to the sender.
            if (const auto* event = std::get_if<rooms::Event>(&*answer); event && isRelayed) {
                Check(event->actor == actors[peer] && host.sent[i].peer != peer);
            }
            // A write of player properties may return to its sender, so here just the number is
            // checked.
            if (const auto* write = std::get_if<PlayerProperties>(&*answer); write && isRelayed) {
                Check(write->actor == actors[peer]);
            }
        }
    }

    FakeHost host;
    // The clock stands still at 7, so no outcome depends on when the fuzzer runs. The host comes
    // first because the service holds on to it.
    RoomService service{host, [] { return Clock{7}; }};
    std::map<PeerId, std::int32_t> actors;
};

}  // namespace
}  // namespace kestrun

// A failed check aborts the process, and libFuzzer then keeps the input that caused it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrun;
    return FuzzOneInput<rooms::ClientMessage, rooms::ServerMessage, Run>(data, size);
}
