// The server's limits against crowds: a real server, and real clients from many loopback addresses, each
// address standing for a household, a school or a carrier's shared address. Each test prints its figure.

#include <enet/enet.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "game_test.h"
#include "protocol/api/chat.h"
#include "protocol/api/config.h"
#include "protocol/api/energy.h"
#include "protocol/api/scores.h"
#include "protocol/json_record.h"
#include "protocol/realtime/room_properties.h"
#include "server/rooms/room_service.h"
#include "support/headless.h"
#include "support/raw_web_socket.h"
#include "support/real_server.h"
#include "support/realtime_peer.h"

namespace kestrun {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using rooms::Entry, rooms::Failure;

const rooms::Audience RoomsAudience{api::RealtimeAppId, api::Region, api::RealtimeVersion};
const rooms::Audience VoiceAudience{api::VoiceAppId, api::Region, api::RealtimeVersion};
const chat::Audience ChatAudience{api::ChatAppId, api::Region, api::RealtimeVersion};
/// The voice client's frames, as the game sends them.
constexpr std::uint8_t VoiceFrameCode = 1;
/// What a guest waits for a master to start, as the game does.
constexpr auto MasterBound = 18s;
/// How long a quick match's other go waits for a human, and a friend for a friend.
constexpr auto BotWait = 10s;
constexpr auto FriendWait = 60s;
/// Quick matches that another go mends.
constexpr auto QuickMatchTrapped = "quick match's master never started";
constexpr auto QuickMatchLeftEarly = "quick match's guest left before the start";
constexpr auto Patience = 20s;

void Print(const std::string& figure) {
    std::cout << "[ figure   ] " << figure << std::endl;
    testing::Test::RecordProperty("figure", figure);
}

double Percentile(std::vector<double> values, double percent) {
    if (values.empty()) return -1;
    std::ranges::sort(values);
    return values[std::min(values.size() - 1, static_cast<std::size_t>(percent / 100 * values.size()))];
}

std::string RandomNumber(std::mt19937& random) {
    return std::to_string(std::uniform_int_distribution(100000, 999998)(random));
}

bool IsOk(const RawHttp::Reply& reply) {
    return reply.status == 200 && reply.body.starts_with(R"({"status":"ok")");
}

/// What proves `uid` to the rooms, as the game asks for it before it connects; empty when refused.
std::string TicketFor(const std::string& uid, const std::string& from) {
    const RawHttp::Reply reply =
        RawHttp(0, from.c_str()).Call("room_ticket.php", WriteJson(api::RoomTicketRequest<>{uid, ""}));
    const auto answer = ReadJson<api::RoomTicketResponse<>>(reply.body).record;
    return answer && answer->status == "ok" ? answer->ticket : "";
}

/// Refusals of every kind, by what was refused, and battles played with and without voice.
struct Tally {
    void Refuse(const std::string& what) {
        const std::scoped_lock lock(mutex);
        ++refusals[what];
    }
    /// Why a battle went without voice.
    void Silence(const std::string& why) {
        const std::scoped_lock lock(mutex);
        ++silences[why];
    }
    int Refusals() const {
        int sum = 0;
        for (const auto& [what, count] : refusals) sum += count;
        return sum;
    }
    std::string Describe() const {
        std::string text = "refusals " + std::to_string(Refusals());
        for (const auto& [what, count] : refusals) text += "; " + what + ": " + std::to_string(count);
        text += "; battles " + std::to_string(battles) + ", of which forfeited by the opponent " +
                std::to_string(forfeits) + " and without voice " + std::to_string(voiceless) +
                "; against a bot after another go " + std::to_string(botBattles);
        for (const auto& [why, count] : silences) text += "; " + why + ": " + std::to_string(count);
        return text;
    }

    std::mutex mutex;
    std::map<std::string, int> refusals;
    std::map<std::string, int> silences;
    std::atomic<int> battles = 0;
    std::atomic<int> voiceless = 0;
    /// Won as the opponent left after the start: nobody to hear, but no fault of the voice.
    std::atomic<int> forfeits = 0;
    /// Played against a bot, as the game does when no human comes.
    std::atomic<int> botBattles = 0;
};

/// The number that a friend room's creator passes on, as a friend reads it out.
struct FriendSlot {
    void Give(const std::string& given) {
        const std::scoped_lock lock(mutex);
        number = given;
    }
    std::optional<std::string> Number() {
        const std::scoped_lock lock(mutex);
        return number;
    }

    std::mutex mutex;
    std::optional<std::string> number;
};

/// Many idle ENet peers of one address on one socket, as the descriptors of this process would not
/// stretch to a socket each.
class IdlePeers {
public:
    IdlePeers(const Address& server, const std::string& from, int count) {
        ENetAddress local{0, 0};
        enet_address_set_host_ip(&local, from.c_str());
        host = enet_host_create(&local, static_cast<std::size_t>(count), 2, 0, 0);
        ENetAddress address{0, server.port};
        enet_address_set_host_ip(&address, server.host.c_str());
        for (int i = 0; host && i < count; ++i) enet_host_connect(host, &address, 2, 0);
    }
    IdlePeers(const IdlePeers&) = delete;
    ~IdlePeers() {
        if (host) enet_host_destroy(host);
    }

    void Poll() {
        ENetEvent event;
        while (host && enet_host_service(host, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) {
                ++live;
                ++settled;
                event.peer->data = this;
            } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                // Dropped once connected, or refused before.
                if (event.peer->data)
                    --live;
                else
                    ++settled;
                event.peer->data = nullptr;
            } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                enet_packet_destroy(event.packet);
            }
        }
    }

    ENetHost* host = nullptr;
    int live = 0;
    /// Connected or refused.
    int settled = 0;
};

/// One player of the game behind `from`, with the game's three realtime connections, who speaks as the
/// game's clients do.
class Player {
public:
    Player(int number, std::string uid, const std::string& from, Tally& tally)
        : number(number),
          uid(std::move(uid)),
          from(from),
          tally(tally),
          rooms(PrivateAddress().Of(RealtimeService::Rooms), from),
          voice(PrivateAddress().Of(RealtimeService::Voice), from),
          chat(PrivateAddress().Of(RealtimeService::Chat), from),
          random(number) {}

    /// One round: its HTTP requests, a quick match, the chat, a friend battle and now and then a typo.
    void Play(FriendSlot& friendRoom, bool isFriendCreator, Clock::time_point deadline) {
        if (!Connect()) return;
        Http();
        for (int attempt = 0; attempt < 3 && Clock::now() < deadline && !QuickMatch(attempt > 0); ++attempt) {
        }
        Chat();
        FriendBattle(friendRoom, isFriendCreator);
        if (number % 10 == 0) Typo();
        Http();
        for (auto* peer : {&rooms, &voice}) {
            if (peer->endedBy) tally.Refuse("realtime connection ended");
        }
        if (chat.endedBy) tally.Refuse("chat connection ended");
    }

private:
    /// Polls the three connections, talking in the voice room while in one, until `condition` or `limit`.
    bool PollUntil(const std::function<bool()>& condition, Clock::duration limit = Patience) {
        for (const auto end = Clock::now() + limit;; std::this_thread::sleep_for(2ms)) {
            rooms.Poll();
            voice.Poll();
            chat.Poll();
            if (isTalking && Clock::now() >= nextFrame) {
                voice.Say(rooms::Event{VoiceFrameCode, false, {++frame, std::string(60, 'v')}},
                          Delivery::Unreliable);
                nextFrame = Clock::now() + 20ms;
            }
            if (condition()) return true;
            if (Clock::now() > end || rooms.endedBy || voice.endedBy || chat.endedBy) return false;
        }
    }

    bool Connect() {
        if (!PollUntil([&] { return rooms.isConnected && voice.isConnected && chat.isConnected; })) {
            tally.Refuse("realtime connection");
            return false;
        }
        rooms.Say(rooms::Hello{RoomsAudience});
        // Its own id, proved to each service as the game proves it.
        const std::string ticket = TicketFor(uid, from);
        rooms.Say(rooms::Prove{ticket});
        voice.Say(rooms::Hello{VoiceAudience});
        voice.Say(rooms::Prove{ticket});
        chat.Say(chat::Hello{ChatAudience, uid});
        chat.Say(chat::Prove{ticket});
        const auto hasTime = [&] { return rooms.Last<rooms::Time>() && voice.Last<rooms::Time>(); };
        if (!PollUntil(hasTime)) {
            tally.Refuse("hello");
            return false;
        }
        serverAt = rooms.Last<rooms::Time>()->serverTime;
        localAt = Clock::now();
        return true;
    }

    void Call(const std::string& endpoint, const std::string& body) {
        if (!IsOk(RawHttp(0, from.c_str()).Call(endpoint, body))) tally.Refuse("HTTP " + endpoint);
    }

    void Http() {
        Call("energy_v2.php", WriteJson(api::EnergyServerRequest<>{api::StatusAction, uid}));
        Call(
            "submit_player_stats.php",
            WriteJson(api::LeaderboardSubmitRequest<>{
                .player_uid = uid, .player_name = "Player#" + std::to_string(number), .online_seconds = 60}));
    }

    /// The answer to an entry: the room, a failure, or nothing in time.
    std::variant<std::monostate, rooms::Entered, Failure> Enter(RealtimePeer& peer, rooms::Enter enter) {
        peer.heard.clear();
        enter.nickName = "Player#" + std::to_string(number);
        peer.Say(enter);
        PollUntil([&] { return peer.Last<rooms::Entered>() || peer.Last<rooms::EntryFailed>(); });
        if (const auto* entered = peer.Last<rooms::Entered>()) return *entered;
        if (const auto* failed = peer.Last<rooms::EntryFailed>()) return failed->failure;
        return {};
    }

    /// Whether it came into a room; otherwise it counts as a refusal of `what`.
    std::optional<rooms::Entered> EnterGameRoom(const rooms::Enter& enter, const std::string& what) {
        const auto answer = Enter(rooms, enter);
        if (const auto* failure = std::get_if<Failure>(&answer)) {
            tally.Refuse(what + " failed with " + std::to_string(static_cast<int>(*failure)));
        } else if (!std::holds_alternative<rooms::Entered>(answer)) {
            tally.Refuse(what + " unanswered");
            return std::nullopt;
        }
        if (const auto* entered = std::get_if<rooms::Entered>(&answer)) {
            rooms.Say(rooms::PlayerProperties{{{rooms::UidProperty, uid},
                                               {rooms::NameProperty, enter.nickName},
                                               {rooms::ScoreProperty, 0},
                                               {rooms::AvatarIdProperty, std::string("avatar_01")},
                                               {rooms::BattleRulesVersionProperty, 2}}});
            return *entered;
        }
        return std::nullopt;
    }

    /// A quick match, as the game's: false when its master never started it and it is worth another go.
    /// Another go waits for a human as briefly as the game does before it takes a bot: by then the others
    /// may all have met.
    bool QuickMatch(bool isAnotherGo) {
        const Properties quick{{rooms::MatchTypeProperty, std::string(rooms::QuickMatchType)}};
        const auto room =
            EnterGameRoom({Entry::JoinRandomOrCreate, "", "", {.maxPlayers = 2, .properties = quick}, quick},
                          "quick match");
        if (!room) return true;
        const bool isDone =
            room->wasCreated ? Host(*room, isAnotherGo ? BotWait : 30s) : Guest(*room, QuickMatchTrapped);
        rooms.Say(rooms::Leave{});
        return isDone;
    }

    void FriendBattle(FriendSlot& slot, bool isCreator) {
        if (isCreator) {
            const Properties type{{rooms::MatchTypeProperty, std::string(rooms::FriendMatchType)}};
            const auto room = EnterGameRoom({Entry::Create,
                                             "",
                                             RandomNumber(random),
                                             {.maxPlayers = 2, .isVisible = false, .properties = type}},
                                            "friend create");
            slot.Give(room ? room->roomName : "");
            if (room) Host(*room, FriendWait);
        } else {
            PollUntil([&] { return slot.Number().has_value(); }, FriendWait);
            const std::optional<std::string> name = slot.Number();
            if (!name || name->empty()) return tally.Refuse("friend room never made");
            const auto room = EnterGameRoom({Entry::Join, "", *name}, "friend join");
            if (room) Guest(*room, "friend room's master never started");
        }
        rooms.Say(rooms::Leave{});
    }

    void Typo() {
        const auto answer = Enter(rooms, {Entry::Join, "", RandomNumber(random)});
        if (std::holds_alternative<rooms::Entered>(answer)) rooms.Say(rooms::Leave{});
        if (std::holds_alternative<std::monostate>(answer)) tally.Refuse("typo unanswered");
    }

    void Chat() {
        chat.Say(chat::Subscribe{{"en"}, 0});
        if (!PollUntil([&] { return chat.Last<chat::Subscribed>(); })) return tally.Refuse("chat subscribe");
        const std::string mine = "woof from " + uid;
        for (int i = 0; i < 2; ++i) {
            chat.Say(chat::Publish{"en", chat::Text{mine + std::to_string(i)}});
            PollUntil([] { return false; }, 600ms);
        }
        const auto heardBoth = [&] {
            int count = 0;
            for (const auto& message : chat.heard) {
                const auto* batch = std::get_if<chat::ChannelMessages>(&message);
                for (std::size_t i = 0; batch && i < batch->messages.size(); ++i) {
                    const auto* text = std::get_if<chat::Text>(&batch->messages[i]);
                    count += text && text->text.starts_with(mine);
                }
            }
            return count == 2;
        };
        if (!PollUntil(heardBoth, 10s)) tally.Refuse("chat message unheard");
        chat.heard.clear();
        Call("chat_messages_v3.php",
             WriteJson(api::ChatSubmitRequest<>{.message_id = uid + "-chat",
                                                .player_uid = uid,
                                                .player_name = "Player#" + std::to_string(number),
                                                .chat_channel = "en",
                                                .message = "woof"}));
    }

    /// The actor of an opponent who has published its id and is still there.
    std::optional<std::int32_t> Opponent(std::int32_t self) const {
        std::optional<std::int32_t> opponent;
        for (const auto& message : rooms.heard) {
            if (const auto* write = std::get_if<rooms::PlayerProperties>(&message)) {
                if (write->actor != self && write->changes.Find(rooms::UidProperty)) opponent = write->actor;
            } else if (const auto* left = std::get_if<rooms::PlayerLeft>(&message)) {
                if (left->actor == opponent) opponent.reset();
            }
        }
        return opponent;
    }

    std::optional<int> Stored(const char* property) const {
        std::optional<int> value;
        for (const auto& message : rooms.heard) {
            if (const auto* write = std::get_if<rooms::RoomProperties>(&message)) {
                if (const auto found = write->changes.FindInt(property)) value = found;
            }
        }
        return value;
    }

    /// As the master: waits for an opponent, closes the room, starts, talks and writes itself the winner.
    /// False when the opponent left before the start, which is worth another go.
    bool Host(const rooms::Entered& room, Clock::duration opponentWait) {
        if (!PollUntil([&] { return Opponent(room.actor).has_value(); }, opponentWait)) {
            if (opponentWait == BotWait) {
                ++tally.botBattles;
            } else {
                tally.Refuse("no opponent came");
            }
            return true;
        }
        rooms.Say(rooms::SetAccess{false, false});
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - localAt);
        const auto start = static_cast<std::int32_t>(serverAt + elapsed.count() + 500);
        rooms.Say(rooms::RoomProperties{{{rooms::StartTimeProperty, start}, {rooms::WinnerProperty, 0}}});
        // The echo of the start comes before the news of a leave that followed it.
        PollUntil([&] { return Stored(rooms::StartTimeProperty).has_value(); });
        if (!Opponent(room.actor)) {
            tally.Refuse(QuickMatchLeftEarly);
            return false;
        }
        const bool hasVoice = Talk(room.roomName);
        rooms.Say(rooms::RoomProperties{{{rooms::WinnerProperty, room.actor}}, {{rooms::WinnerProperty, 0}}});
        if (!PollUntil([&] { return Stored(rooms::WinnerProperty) == room.actor; }))
            tally.Refuse("winner not written");
        EndBattle(hasVoice);
        return true;
    }

    /// As the other player: waits for the start, talks, and waits for the winner.
    bool Guest(const rooms::Entered& room, const std::string& whenNeverStarted) {
        if (!PollUntil([&] { return Stored(rooms::StartTimeProperty).has_value(); }, MasterBound)) {
            tally.Refuse(whenNeverStarted);
            return false;
        }
        const bool hasVoice = Talk(room.roomName);
        if (!PollUntil([&] { return Stored(rooms::WinnerProperty).value_or(0) != 0; }))
            tally.Refuse("battle never ended");
        EndBattle(hasVoice);
        return true;
    }

    /// Into the voice room as the game's voice client goes, create and on `NameTaken` join; then talks until
    /// it hears the other player, and a second more.
    bool Talk(const std::string& gameRoom) {
        const std::string name = gameRoom + rooms::VoiceRoomSuffix;
        std::optional<rooms::Entered> entered;
        Entry how = Entry::Create;
        std::string last;
        for (int attempt = 0; attempt < 5 && !entered; ++attempt) {
            const auto answer = Enter(voice, {how, "", name, {.isVisible = false}});
            if (const auto* room = std::get_if<rooms::Entered>(&answer)) entered = *room;
            const auto* failure = std::get_if<Failure>(&answer);
            last = failure ? "failed with " + std::to_string(static_cast<int>(*failure)) : "unanswered";
            if (!failure || (*failure != Failure::NameTaken && *failure != Failure::NoSuchRoom)) break;
            how = *failure == Failure::NameTaken ? Entry::Join : Entry::Create;
        }
        if (!entered) {
            tally.Silence("voice entry " + last);
            return false;
        }
        isTalking = true;
        const auto hearsOther = [&] {
            return std::ranges::any_of(voice.heard, [&](const rooms::ServerMessage& message) {
                const auto* event = std::get_if<rooms::Event>(&message);
                return event && event->code == VoiceFrameCode && event->actor != entered->actor;
            });
        };
        const bool hears = PollUntil(hearsOther, 10s);
        if (!hears) {
            const bool hasLeft = std::ranges::any_of(rooms.heard, [](const rooms::ServerMessage& message) {
                return std::holds_alternative<rooms::PlayerLeft>(message);
            });
            if (hasLeft) {
                isForfeit = true;
            } else {
                tally.Silence("the other unheard in the voice room");
            }
        }
        PollUntil([] { return false; }, 1s);
        return hears;
    }

    void EndBattle(bool hasVoice) {
        ++tally.battles;
        if (std::exchange(isForfeit, false)) {
            ++tally.forfeits;
        } else if (!hasVoice) {
            ++tally.voiceless;
        }
        isTalking = false;
        voice.Say(rooms::Leave{});
    }

    int number;
    std::string uid;
    std::string from;
    Tally& tally;
    RealtimePeer rooms;
    RealtimePeer voice;
    ChatPeer chat;
    std::mt19937 random;
    rooms::Clock serverAt = 0;
    Clock::time_point localAt;
    bool isTalking = false;
    bool isForfeit = false;
    Clock::time_point nextFrame;
    std::int32_t frame = 0;
};

/// One player's id used against the others behind its address: failed joins and creates as fast as a peer
/// may send, and quick rooms whose start it never writes, each on a fresh connection once it has held one.
class Griefer {
public:
    Griefer(std::string uid, std::string from) : uid(std::move(uid)), from(std::move(from)) {}

    void Run(const std::atomic<bool>& isOver) {
        std::vector<std::jthread> parts;
        for (int i = 0; i < 2; ++i) parts.emplace_back([&, i] { Probe(isOver, i); });
        for (int i = 0; i < 4; ++i) parts.emplace_back([&] { HoldQuickRooms(isOver); });
    }

    std::atomic<int> probes = 0;
    std::atomic<int> heldRooms = 0;

private:
    std::unique_ptr<RealtimePeer> Connect(const std::atomic<bool>& isOver) const {
        auto peer = std::make_unique<RealtimePeer>(PrivateAddress().Of(RealtimeService::Rooms), from);
        while (!isOver && !peer->isConnected && !peer->endedBy) {
            peer->Poll();
            std::this_thread::sleep_for(2ms);
        }
        peer->Say(rooms::Hello{RoomsAudience});
        // Its own id, proved as the game proves it.
        peer->Say(rooms::Prove{TicketFor(uid, from)});
        return peer;
    }

    void Probe(const std::atomic<bool>& isOver, int seed) {
        std::mt19937 random(seed);
        auto peer = Connect(isOver);
        for (int i = 0; !isOver; ++i) {
            if (peer->endedBy) peer = Connect(isOver);
            // Within what a peer may send, so that the connection lasts.
            std::this_thread::sleep_for(20ms);
            peer->Poll();
            const bool isCreate = i % 2;
            peer->Say(rooms::Leave{});
            peer->Say(rooms::Enter{isCreate ? Entry::Create : Entry::Join,
                                   "",
                                   RandomNumber(random),
                                   {.maxPlayers = 2, .isVisible = false}});
            peer->heard.clear();
            ++probes;
        }
    }

    void HoldQuickRooms(const std::atomic<bool>& isOver) {
        const Properties quick{{rooms::MatchTypeProperty, std::string(rooms::QuickMatchType)}};
        std::unique_ptr<RealtimePeer> peer;
        while (!isOver) {
            if (!peer || peer->endedBy) peer = Connect(isOver);
            peer->heard.clear();
            peer->Say(rooms::Enter{
                Entry::JoinRandomOrCreate, "", "", {.maxPlayers = 2, .properties = quick}, quick});
            peer->Say(rooms::PlayerProperties{{{rooms::UidProperty, uid}}});
            bool hadGuest = false;
            bool isGuest = false;
            const auto isDone = [&] {
                const auto* entered = peer->Last<rooms::Entered>();
                isGuest = entered && !entered->wasCreated;
                hadGuest = hadGuest || std::ranges::any_of(peer->heard, [](const auto& message) {
                               const auto* write = std::get_if<rooms::PlayerProperties>(&message);
                               return write && write->actor != 1;
                           });
                return isGuest || (hadGuest && peer->Last<rooms::PlayerLeft>());
            };
            while (!isOver && !peer->endedBy && !isDone()) {
                peer->Poll();
                std::this_thread::sleep_for(5ms);
            }
            peer->Say(rooms::Leave{});
            // Another's room is no use to it; after holding one of its own, it comes back as a stranger.
            if (isGuest) std::this_thread::sleep_for(200ms);
            if (hadGuest) peer.reset();
            heldRooms += hadGuest;
        }
    }

    std::string uid;
    std::string from;
};

/// 200 players behind one address, each playing a round within a bounded window; with `hasGriefer`, a
/// griefer among them under an id of its own.
void PlayCrowd(const std::string& label, bool hasGriefer) {
    constexpr int Players = 200;
    const std::string from = "127.0.9.1";
    RealServer server;
    server.Start();
    Tally tally;
    std::atomic<bool> isOver = false;
    Griefer griefer(NumberedUid(Players), from);
    std::jthread grief;
    if (hasGriefer) grief = std::jthread([&] { griefer.Run(isOver); });
    const auto started = Clock::now();
    {
        std::vector<FriendSlot> friendRooms(Players / 2);
        std::vector<std::jthread> threads;
        for (int i = 0; i < Players; ++i) {
            threads.emplace_back([&, i] {
                // Spread over the first seconds, as players come.
                std::this_thread::sleep_for(i % 50 * 100ms);
                Player(i, NumberedUid(i), from, tally).Play(friendRooms[i / 2], i % 2 == 0, started + 90s);
            });
        }
    }
    const auto seconds = std::chrono::duration<double>(Clock::now() - started).count();
    isOver = true;
    grief = {};
    std::string figure =
        label + ": 200 players behind " + from + " in " + std::to_string(seconds) + " s: " + tally.Describe();
    if (hasGriefer) {
        figure += "; the griefer sent " + std::to_string(griefer.probes) + " probes and held " +
                  std::to_string(griefer.heldRooms) + " quick rooms with a guest";
    }
    Print(figure);
    // A griefer costs a few players a go each. Its quick room that never starts holds one guest: until that
    // guest gives up, the server cannot tell it from a slow master's, and meanwhile finds none of its others.
    // Its leaves before the start are taken for griefing at the third. Then it is matched with nobody.
    const int trapped = tally.refusals[QuickMatchTrapped], leftEarly = tally.refusals[QuickMatchLeftEarly];
    EXPECT_LE(trapped, hasGriefer ? 1 : 0);
    EXPECT_LE(leftEarly, hasGriefer ? RoomService::EarlyLeavesOfAGriefer : 0);
    EXPECT_EQ(tally.Refusals() - trapped - leftEarly, 0);
    if (!hasGriefer) {
        EXPECT_EQ(tally.forfeits, 0);
    }
    // Of the goes that it cost, each leaves at most one player without a human to meet.
    EXPECT_LE(tally.botBattles, trapped + leftEarly);
    EXPECT_EQ(tally.battles + tally.botBattles, 2 * Players);
    EXPECT_EQ(tally.voiceless, 0);
    EXPECT_TRUE(server.Stop(SIGTERM));
}

TEST(CrowdLimits, ACarriersTwoHundredPlayersBehindOneAddressAllPlayWithVoice) {
    PlayCrowd("row 1", false);
}

TEST(CrowdLimits, OneGrieferAmongThemKeepsNoneOfThemFromPlaying) {
    PlayCrowd("row 2", true);
}

/// Guesses of friend room numbers, as fast as the answers come, from `addresses` (one connection for each
/// entry), each under an id of its own. They guess the numbers of full rooms: a guess that the server looks
/// at finds the room full, one that it refuses unseen finds nothing. `poll` keeps the rooms meanwhile.
struct Guessing {
    Guessing(const std::vector<std::string>& numbers, const std::vector<std::string>& addresses,
             Clock::duration length, const std::function<void()>& poll) {
        enum class State { Connecting, Greeting, Guessing };
        struct Guesser {
            RealtimePeer peer;
            State state = State::Connecting;
            int lookedAt = 0;
            /// Within what a peer may send, so that the connection lasts.
            Clock::time_point nextGuess{};
        };
        std::vector<std::unique_ptr<Guesser>> guessers;
        std::vector<std::string> tickets;
        for (const std::string& from : addresses) {
            guessers.push_back(std::make_unique<Guesser>(
                Guesser{RealtimePeer(PrivateAddress().Of(RealtimeService::Rooms), from)}));
            tickets.push_back(TicketFor(NumberedUid(++lastId), from));
        }
        const auto started = Clock::now();
        std::size_t next = 0;
        const auto guess = [&](Guesser& guesser) {
            guesser.peer.heard.clear();
            guesser.peer.Say(rooms::Enter{Entry::Join, "", numbers[next++ % numbers.size()]});
            guesser.nextGuess =
                Clock::now() + std::chrono::milliseconds(1000) / (EnetHost::MessagesPerSecond - 10);
            ++guesses;
        };
        for (auto now = started; now < started + length; now = Clock::now()) {
            poll();
            for (std::size_t i = 0; i < guessers.size(); ++i) {
                Guesser* guesser = guessers[i].get();
                RealtimePeer& peer = guesser->peer;
                peer.Poll();
                if (peer.endedBy) continue;
                if (guesser->state == State::Connecting && peer.isConnected) {
                    peer.Say(rooms::Hello{RoomsAudience});
                    peer.Say(rooms::Prove{tickets[i]});
                    guesser->state = State::Greeting;
                } else if (guesser->state == State::Greeting && peer.Last<rooms::Time>()) {
                    guesser->state = State::Guessing;
                    guess(*guesser);
                } else if (const auto* failed = peer.Last<rooms::EntryFailed>();
                           guesser->state == State::Guessing && failed && now >= guesser->nextGuess) {
                    if (failed->failure == rooms::Failure::RoomFull) {
                        ++guesser->lookedAt;
                        ++lookedAt;
                        lookedAtLate += now - started >= length / 2;
                    }
                    guess(*guesser);
                }
            }
            std::this_thread::sleep_for(1ms);
        }
        std::map<std::string, int> byAddress;
        for (std::size_t i = 0; i < guessers.size(); ++i) {
            mostOfOneAddress = std::max(mostOfOneAddress, byAddress[addresses[i]] += guessers[i]->lookedAt);
            dropped += guessers[i]->peer.endedBy.has_value();
        }
    }

    static inline int lastId = 1000;
    int guesses = 0;
    int lookedAt = 0;
    /// In the second half of the time, past the burst.
    int lookedAtLate = 0;
    int mostOfOneAddress = 0;
    int dropped = 0;
};

TEST(CrowdLimits, GuessersFromOneAddressOrAHundredLookAtFewRoomNumbers) {
    RealServer server;
    server.Start();
    // Friend rooms that wait full, so that a guess of one tells whether the server looked.
    std::vector<std::unique_ptr<RealtimePeer>> holders;
    std::vector<std::string> numbers;
    std::mt19937 random(7);
    for (int i = 0; i < 10; ++i) {
        std::string name;
        for (const bool isCreator : {true, false}) {
            auto& peer = *holders.emplace_back(
                std::make_unique<RealtimePeer>(PrivateAddress().Of(RealtimeService::Rooms), "127.0.14.1"));
            const auto deadline = Clock::now() + 10s;
            const auto pollUntil = [&](const auto& condition) {
                while (!condition() && !peer.endedBy && Clock::now() < deadline) {
                    peer.Poll();
                    std::this_thread::sleep_for(1ms);
                }
                return condition();
            };
            ASSERT_TRUE(pollUntil([&] { return peer.isConnected; }));
            peer.Say(rooms::Hello{RoomsAudience});
            peer.Say(isCreator ? rooms::Enter{Entry::Create, "", RandomNumber(random), {.maxPlayers = 2}}
                               : rooms::Enter{Entry::Join, "", name});
            ASSERT_TRUE(pollUntil([&] { return peer.Last<rooms::Entered>() != nullptr; }));
            name = peer.Last<rooms::Entered>()->roomName;
        }
        numbers.push_back(name);
    }
    const auto keepHolding = [&holders] {
        for (const auto& holder : holders) holder->Poll();
    };

    // One address, as fast as it may, under more ids than its share holds.
    constexpr auto OneLength = 12s;
    const Guessing one(numbers, std::vector<std::string>(10, "127.0.13.1"), OneLength, keepHolding);
    const double lateRate = one.lookedAtLate / std::chrono::duration<double>(OneLength / 2).count();
    const double inTheBurst = one.lookedAt - one.lookedAtLate;
    Print("one attacker address: " + std::to_string(one.guesses) +
          " guesses in 12 s, of which the server looked at " + std::to_string(one.lookedAt) + ": " +
          std::to_string(lateRate) + " a second past the burst, " +
          std::to_string(static_cast<int>(inTheBurst + lateRate * 150)) + " in 150 s at that rate");
    // A sanitizer's slowness guesses less, which is no fault of the server's.
    if (!IsSanitized) {
        EXPECT_GT(one.guesses, 10'000) << "guessed as fast as a peer may send";
    }
    EXPECT_EQ(one.dropped, 0);
    EXPECT_LE(lateRate, 5);
    EXPECT_LE(inTheBurst + lateRate * 150, 1000);

    // A hundred addresses for the life of a friend room that waits for its friend: the numbers that they see
    // in it are a share of all 900,000 that bounds the chance of finding it.
    std::vector<std::string> addresses;
    for (int a = 1; a <= 100; ++a) {
        for (int id = 0; id < 7; ++id) addresses.push_back("127.0.15." + std::to_string(a));
    }
    const Guessing many(numbers, addresses, 20s, keepHolding);
    const double share = 100.0 * many.lookedAt / 900'000;
    Print("100 attacker addresses: " + std::to_string(many.guesses) +
          " guesses in 20 s, of which the server looked at " + std::to_string(many.lookedAt) + " (at most " +
          std::to_string(many.mostOfOneAddress) +
          " from one address): a waiting room is found with a chance of at most " + std::to_string(share) +
          " %");
    if (!IsSanitized) {
        EXPECT_GT(many.guesses, 100'000);
    }
    EXPECT_EQ(many.dropped, 0);
    EXPECT_LT(share, 1);
    EXPECT_TRUE(server.Stop(SIGTERM));
}

/// Fills every cap from 50 addresses, the HTTP and WebSocket connections and each realtime service's
/// peers, and asks from another address.
TEST(CrowdLimits, FiftyAddressesHoldingEveryCapKeepNoHonestPlayerOut) {
    // 10,000 connections, in the server and here: more descriptors than the usual soft limit. The server
    // inherits what this raises, to the hard limit if no further.
    rlimit descriptors{65536, 65536};
    if (setrlimit(RLIMIT_NOFILE, &descriptors) != 0) {
        getrlimit(RLIMIT_NOFILE, &descriptors);
        descriptors.rlim_cur = descriptors.rlim_max;
        setrlimit(RLIMIT_NOFILE, &descriptors);
    }
    getrlimit(RLIMIT_NOFILE, &descriptors);
    ASSERT_GE(descriptors.rlim_cur, 11'000U) << "too few descriptors for the caps";
    constexpr int Addresses = 50;
    constexpr int HttpEach = 150;
    constexpr int WebSocketsEach = 50;
    constexpr int PeersEach = 80;
    RealServer server;
    server.Start();
    std::atomic<int> heldHttp = 0;
    std::atomic<int> heldWebSockets = 0;
    std::atomic<int> heldPeers = 0;
    /// Once the honest player has been and gone, as the server may close idle ones meanwhile.
    std::atomic<int> stillHeldHttp = 0;
    std::atomic<int> filled = 0;
    std::atomic<bool> isOver = false;
    std::vector<std::jthread> attackers;
    for (int a = 0; a < Addresses; ++a) {
        attackers.emplace_back([&, a] {
            const std::string from = "127.0.10." + std::to_string(a + 1);
            std::vector<std::unique_ptr<IdlePeers>> peers;
            for (const auto service : {RealtimeService::Rooms, RealtimeService::Voice, RealtimeService::Chat})
                peers.push_back(std::make_unique<IdlePeers>(PrivateAddress().Of(service), from, PeersEach));
            const auto pollPeers = [&] {
                for (const auto& peer : peers) peer->Poll();
            };
            std::vector<std::unique_ptr<RawHttp>> http;
            for (int i = 0; i < HttpEach; ++i) {
                http.push_back(std::make_unique<RawHttp>(0, from.c_str()));
                heldHttp += http.back()->Call("chat_languages.php").status == 200;
                pollPeers();
            }
            std::vector<std::unique_ptr<RawWebSocket>> sockets;
            for (int i = 0; i < WebSocketsEach; ++i) {
                sockets.push_back(std::make_unique<RawWebSocket>(0, from.c_str()));
                heldWebSockets += sockets.back()->IsOpen();
                pollPeers();
            }
            const auto isSettled = [&] {
                return std::ranges::all_of(peers,
                                           [&](const auto& peer) { return peer->settled >= PeersEach; });
            };
            for (const auto end = Clock::now() + 20s; Clock::now() < end && !isSettled();) {
                pollPeers();
                std::this_thread::sleep_for(5ms);
            }
            for (const auto& peer : peers) heldPeers += peer->live;
            ++filled;
            while (!isOver) {
                pollPeers();
                std::this_thread::sleep_for(20ms);
            }
            stillHeldHttp +=
                static_cast<int>(std::ranges::count_if(http, [](const auto& one) { return one->IsOpen(); }));
        });
    }
    for (const auto end = Clock::now() + 60s; filled < Addresses && Clock::now() < end;)
        std::this_thread::sleep_for(10ms);

    // The honest player, on a fresh connection for each request, as a game that was away comes back.
    const char* honest = "127.0.11.1";
    std::vector<double> latencies;
    int served = 0;
    constexpr int Requests = 100;
    for (int i = 0; i < Requests; ++i) {
        const auto start = Clock::now();
        if (IsOk(RawHttp(0, honest).Call(
                "energy_v2.php", WriteJson(api::EnergyServerRequest<>{api::StatusAction, NumberedUid(7)})))) {
            ++served;
            latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    }
    RawWebSocket chatSocket(0, honest);
    const bool isSubscribed = chatSocket.IsOpen() &&
                              chatSocket.Send(R"({"type":"subscribe","channel":"en"})") &&
                              chatSocket.Receive().value_or("").find("subscribed") != std::string::npos;
    RealtimePeer rooms(PrivateAddress().Of(RealtimeService::Rooms), honest);
    RealtimePeer voice(PrivateAddress().Of(RealtimeService::Voice), honest);
    ChatPeer chat(PrivateAddress().Of(RealtimeService::Chat), honest);
    const auto poll = [&] {
        rooms.Poll();
        voice.Poll();
        chat.Poll();
    };
    WaitFor([&] { return poll(), rooms.isConnected && voice.isConnected && chat.isConnected; }, 15);
    rooms.Say(rooms::Hello{RoomsAudience});
    rooms.Say(rooms::Enter{Entry::JoinRandomOrCreate, "", "", {.maxPlayers = 2}});
    voice.Say(rooms::Hello{VoiceAudience});
    chat.Say(chat::Hello{ChatAudience, NumberedUid(7)});
    chat.Say(chat::Subscribe{{"en"}, 0});
    const auto isServed = [&] {
        return rooms.Last<rooms::Entered>() && voice.Last<rooms::Time>() && chat.Last<chat::Subscribed>();
    };
    WaitFor([&] { return poll(), isServed() || rooms.endedBy || voice.endedBy || chat.endedBy; }, 15);
    isOver = true;
    attackers.clear();

    Print("row 3: 50 addresses held " + std::to_string(heldHttp) + " HTTP connections, " +
          std::to_string(heldWebSockets) + " WebSockets and " + std::to_string(heldPeers) + " ENet peers (" +
          std::to_string(stillHeldHttp) + " HTTP still held at the end); honest HTTP served " +
          std::to_string(served) + " of " + std::to_string(Requests) + ", p50 " +
          std::to_string(Percentile(latencies, 50)) + " ms, p99 " +
          std::to_string(Percentile(latencies, 99)) + " ms; WebSocket " +
          (isSubscribed ? "served" : "refused") + "; rooms " +
          (rooms.Last<rooms::Entered>() ? "served" : "refused") + ", voice " +
          (voice.Last<rooms::Time>() ? "served" : "refused") + ", chat " +
          (chat.Last<chat::Subscribed>() ? "served" : "refused"));
    EXPECT_EQ(served, Requests);
    EXPECT_LT(Percentile(latencies, 99), 50);
    EXPECT_TRUE(isSubscribed);
    EXPECT_TRUE(isServed());
    EXPECT_TRUE(server.Stop(SIGTERM));
}

TEST(CrowdLimits, ThreeHundredRequestLoopsFromOneAddressBarelySlowAnotherAddress) {
    if (IsSanitized) GTEST_SKIP() << "a sanitizer's slowness is not the server's";
    constexpr int Loops = 300;
    RealServer server;
    server.Start();
    std::atomic<bool> isOver = false;
    std::atomic<int> answered = 0;
    std::vector<std::jthread> loops;
    for (int i = 0; i < Loops; ++i) {
        loops.emplace_back([&] {
            auto http = std::make_unique<RawHttp>(0, "127.0.12.1");
            for (const auto end = Clock::now() + 60s; !isOver && Clock::now() < end;) {
                if (http->Call("leaderboard.php").status == 200) {
                    ++answered;
                } else {
                    // Refused or closed: a new connection, as a client would.
                    std::this_thread::sleep_for(10ms);
                    http = std::make_unique<RawHttp>(0, "127.0.12.1");
                }
            }
        });
    }
    std::this_thread::sleep_for(2s);
    const int answeredBefore = answered;
    const auto measuredFrom = Clock::now();
    auto honest = std::make_unique<RawHttp>(0, "127.0.12.2");
    // The best of three rounds: a machine busy with other tests can hold any thread up for 10 ms, while
    // a server that serves one address before the others held every round up for 35 ms and more.
    std::vector<double> latencies;
    std::string rounds;
    const auto isQuick = [&] { return latencies.size() == 200 && Percentile(latencies, 99) < 10; };
    for (int round = 0; round < 3 && (round == 0 || !isQuick()); ++round) {
        latencies.clear();
        for (int i = 0; i < 200; ++i) {
            const auto start = Clock::now();
            if (honest->Call("leaderboard.php").status == 200) {
                latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            } else {
                honest = std::make_unique<RawHttp>(0, "127.0.12.2");
            }
        }
        rounds += (round ? ", " : "") + std::to_string(Percentile(latencies, 99));
    }
    const double loopRate =
        (answered - answeredBefore) / std::chrono::duration<double>(Clock::now() - measuredFrom).count();
    isOver = true;
    loops.clear();
    Print("row 4: 300 keep-alive loops from one address at " + std::to_string(static_cast<int>(loopRate)) +
          " requests a second; honest " + std::to_string(latencies.size()) + " of 200 answered, p50 " +
          std::to_string(Percentile(latencies, 50)) + " ms, p99 " +
          std::to_string(Percentile(latencies, 99)) + " ms (p99 of each round: " + rounds + " ms)");
    EXPECT_EQ(latencies.size(), 200);
    EXPECT_LT(Percentile(latencies, 99), 10);
    EXPECT_TRUE(server.Stop(SIGTERM));
}

}  // namespace
}  // namespace kestrun
