// Reads its input as a script of chat peers that connect, speak and go, some of it well-formed messages and
// some raw bytes, on a clock that the script moves, and checks what the chat service sends back. The whole
// input is also tried on the codec.

#include <map>
#include <set>

#include "fuzz_script.h"
#include "protocol/realtime/chat_messages.h"
#include "server/chat/chat_service.h"
#include "support/fake_host.h"

namespace kestrun {
namespace {

using namespace chat;

// Up to 19 channels out of a handful of names, so repeats within one request are common. About one
// in sixteen carries a control character. The count is read first, so the loop ends even when the
// script runs out.
std::vector<std::string> SomeChannels(Script& script) {
    std::vector<std::string> channels;
    for (int count = script.Byte() % 20; count > 0; --count) {
        const std::uint8_t kind = script.Byte();
        channels.push_back(kind % 16 == 0   ? std::string(kind % 2 ? 70 : 0, 'c')
                           : kind % 16 == 1 ? "bad\x01" + script.Name()
                                            : script.Name());
    }
    return channels;
}

Content SomeContent(Script& script) {
    switch (script.Byte() % 4) {
        case 0: return Nothing{};
        case 1:
            return Map{{script.Name(), script.Name()},
                       {"m", std::string(script.Byte() % 8 == 0 ? 990 : 3, 'm')}};
        default: return Text{std::string(script.Byte() % 8 == 0 ? 970 : 2, 't')};
    }
}

// Braced initialisers are evaluated from left to right, so the same input gives the same message
// on each run, which a found failure needs to be replayed. Two of the seven choices publish, to
// have more traffic between peers.
ClientMessage AMessage(Script& script, RoomRecords& records) {
    const Audience audiences[] = {{"chat", "eu", "1.0"}, {"chat", "us", "1.0"}};
    switch (script.Byte() % 7) {
        case 0: return Hello{audiences[script.Byte() % 2], script.Byte() % 5 == 0 ? "" : script.Name()};
        case 1: return SetStatus{script.Byte()};
        case 2: return Subscribe{SomeChannels(script), script.Byte()};
        case 3: return Unsubscribe{SomeChannels(script)};
        case 4: {
            // Ids with a key, and proofs of them, some good and some not.
            const std::string uid = script.Name();
            if (script.Byte() % 2) records.boundIds.Add(uid);
            const std::string ticket = records.tickets.Issue(uid, records.clock());
            // Three in four proofs are whole tickets. The others are cut anywhere from nothing to
            // full length, and the + 1 both allows the full length and keeps the divisor above
            // zero.
            return Prove{script.Byte() % 4 ? ticket : ticket.substr(0, script.Byte() % (ticket.size() + 1))};
        }
        default: return Publish{script.Name(), SomeContent(script)};
    }
}

// Plays one script against its own service. `users` and `channels` hold what the server's answers
// have told each peer so far, and later answers are checked against them.
class Run {
public:
    void Step(Script& script) {
        // One byte picks both peer and action: 35 is peer 35 % 8 = 3 and action 35 / 8 % 5 = 4, a
        // well-formed message.
        const std::uint8_t choice = script.Byte();
        const PeerId peer = choice % 8;
        switch (choice / 8 % 5) {
            case 0: host.Connect(service, peer); break;
            case 1:
                Forget(peer);
                host.Disconnect(service, peer, DisconnectCause::Timeout);
                break;
            case 2: Say(peer, script.Bytes(script.Byte() % 64)); break;
            // The service reads this clock through its callback. It moves by 0 to 2550 a step and
            // never back.
            case 3: now += script.Byte() * 10; break;
            default: Say(peer, wire::Encode(AMessage(script, records))); break;
        }
        Check(host.refused == 0);
        host.sent.clear();
    }

    // Once all eight peers are gone, including those that never came, no channel may be left over.
    ~Run() {
        for (PeerId peer = 0; peer < 8; ++peer) host.Disconnect(service, peer, DisconnectCause::Timeout);
        Check(service.ChannelCount() == 0);
    }

private:
    void Forget(PeerId peer) {
        users.erase(peer);
        channels.erase(peer);
    }

    // Delivers the bytes and goes through the answers in the order they were sent, since a welcome
    // or a subscription changes what the next ones may say.
    void Say(PeerId peer, const std::string& bytes) {
        const bool wasConnected = host.peers.contains(peer);
        const std::size_t before = host.sent.size();
        host.Deliver(service, peer, bytes);
        if (!wasConnected) Check(host.sent.size() == before);

        for (std::size_t i = before; i < host.sent.size(); ++i) {
            const PeerId to = host.sent[i].peer;
            const auto answer = wire::Decode<ServerMessage>(host.sent[i].bytes);
            Check(answer.has_value() && host.peers.contains(to));
            if (const auto* welcome = std::get_if<Welcome>(&*answer)) users[to] = welcome->userId;
            if (const auto* subscribed = std::get_if<Subscribed>(&*answer)) {
                Check(subscribed->channels.size() == subscribed->results.size());
                for (std::size_t c = 0; c < subscribed->channels.size(); ++c) {
                    // A refused channel stays out, so a message on it would fail the check below.
                    if (subscribed->results[c]) channels[to].insert(subscribed->channels[c]);
                }
            }
            if (const auto* unsubscribed = std::get_if<Unsubscribed>(&*answer)) {
                for (const std::string& channel : unsubscribed->channels) channels[to].erase(channel);
            }
            // Only to subscribers, and whatever a sender claims, the server names it.
            if (const auto* batch = std::get_if<ChannelMessages>(&*answer)) {
                Check(channels[to].contains(batch->channel) && channels[peer].contains(batch->channel));
                Check(batch->senders.size() == 1 && batch->senders[0] == users.at(peer));
            }
        }
        // The delivery may have cost the peer its connection. It is forgotten after the loop, as
        // the answers above are still judged by what it had.
        if (!host.peers.contains(peer)) Forget(peer);
    }

    std::uint32_t now = 0;
    FakeHost host;
    RoomRecords records;
    // Declared after the clock, host and records that it refers to, so that they exist before it
    // and outlast it.
    ChatService service{host, [this] { return now; }, &records};
    std::map<PeerId, std::string> users;
    std::map<PeerId, std::set<std::string>> channels;
};

}  // namespace
}  // namespace kestrun

// libFuzzer calls this many times in one process, so each input gets a fresh Run. A failed check
// aborts, which is how the fuzzer learns of it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrun;
    return FuzzOneInput<chat::ClientMessage, chat::ServerMessage, Run>(data, size);
}
