#pragma once

#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>

#include "battle/battle_room.h"
#include "matchmaking/lobby_test.h"
#include "support/test_game.h"

namespace kestrun {

/// The seeded source of every choice of a run: the same seed, the same choices.
class MonkeyDice {
public:
    explicit MonkeyDice(std::uint32_t seed) : random(seed) {}

    double Uniform(double low, double high) { return std::uniform_real_distribution(low, high)(random); }
    int Below(int count) { return std::uniform_int_distribution(0, count - 1)(random); }
    bool Chance(double probability) { return Uniform(0, 1) < probability; }
    /// Six digits without a leading zero, as the game draws its room numbers.
    QString RoomNumber() { return QString::number(100000 + Below(899999)); }

private:
    std::mt19937 random;
};

/// The other player: a second program on the same room service, moved by the run's own dice. It searches
/// at the moment the monkey does, makes and joins friend rooms, plays the master's part when it has it,
/// barks, claims results, and leaves or vanishes (its connection cut without a goodbye) at any stage.
class MonkeyRival {
public:
    static constexpr auto Uid = "0123456789abcdef0123456789abcdef";

    /// What the rival went through.
    struct Tally {
        int connects = 0;
        int searches = 0;
        int friendRoomsCreated = 0;
        int friendRoomsJoined = 0;
        int battlesLoaded = 0;
        int barks = 0;
        int claims = 0;
        /// By the monkey's stage at that moment.
        std::map<std::string, int> leaves;
        std::map<std::string, int> vanishes;
    };

    /// `note` traces its moves; `stage` tells where the monkey's match stands, for the tally.
    MonkeyRival(TestGame& game, MonkeyDice& dice, std::function<void(const std::string&)> note,
                std::function<std::string()> stage)
        : game(game), dice(dice), note(std::move(note)), stage(std::move(stage)) {}

    /// Its moves over one frame of `seconds`, each at its own rate, as suits where it is.
    void Act(double seconds) {
        frameSeconds = seconds;
        if (!peer) {
            if (PerSecond(0.3)) ComeOnline(Intent::None);
            return;
        }
        switch (peer->CurrentState()) {
            case RoomClient::State::Disconnected:
                note("rival: disconnected");
                peer.reset();
                return;
            case RoomClient::State::OnMasterServer: return OnMaster();
            case RoomClient::State::InRoom: return InRoom();
            default:
                if (PerSecond(0.02)) Vanish();
        }
    }

    /// The monkey has started a quick search: sometimes the rival searches at the same moment.
    void MaySearchToo() {
        if (dice.Chance(0.55)) Want(Intent::Search, {});
    }
    /// The monkey shows a friend room's number: sometimes the rival types it in.
    void MayJoin(const QString& number) {
        if (number.isEmpty() || number == askedToJoin) return;
        askedToJoin = number;
        if (dice.Chance(0.75)) Want(Intent::JoinFriend, number);
    }
    /// The monkey is about to type a number: sometimes the rival makes a room and tells it.
    void MayHost() {
        if (dice.Chance(0.7)) Want(Intent::HostFriend, dice.RoomNumber());
    }
    /// The number the rival has told, if its room is made or on the way: the server draws a made room's.
    QString ToldNumber() const {
        const bool isMade = !hosting.isEmpty() && peer && peer->InRoom();
        return isMade ? peer->CurrentRoom()->name : hosting;
    }

    /// Back where a player between battles is: out of any room, on the master server, where a search
    /// still finds a room. False when that is out of reach.
    bool ReturnToLobby() {
        intent = Intent::None;
        hosting.clear();
        if (peer && peer->InRoom()) peer->LeaveRoom();
        // A connection begun while the service was down ends, and the player tries again.
        const auto onMaster = [this] {
            if (!peer || peer->CurrentState() == RoomClient::State::Disconnected) ComeOnline(Intent::None);
            return peer && peer->CurrentState() == RoomClient::State::OnMasterServer;
        };
        if (!game.RunUntil(onMaster, 20)) return false;
        // Into a room of its own, as a search that finds nobody makes one, and out again.
        peer->CreateRoom("rival-" + dice.RoomNumber(), QuickRoom);
        if (!game.RunUntil([this] { return peer->InRoom(); }, 10)) return false;
        peer->LeaveRoom();
        return game.RunUntil(onMaster, 10).has_value();
    }

    Tally tally;

private:
    enum class Intent { None, Search, HostFriend, JoinFriend };

    /// Does it as soon as it is on the master server, leaving a room first.
    void Want(Intent wanted, const QString& number) {
        intent = wanted;
        intentNumber = number;
        if (wanted == Intent::HostFriend) hosting = number;
        if (!peer) return ComeOnline(wanted);
        if (peer->InRoom()) peer->LeaveRoom();
        if (peer->CurrentState() == RoomClient::State::OnMasterServer) RunIntent();
    }

    void ComeOnline(Intent wanted) {
        intent = wanted;
        peer.emplace(*game.realtime, RealtimeService::Rooms);
        QObject::connect(&game.app, &Application::BetweenFrames, &*peer, &RoomClient::Service);
        peer->nickName = "Rex";
        ++tally.connects;
        note("rival: connect");
        if (!peer->ConnectLikeTheGame()) peer.reset();
    }

    void OnMaster() {
        if (intent != Intent::None) return RunIntent();
        if (PerSecond(0.08)) {
            Search();
        } else if (PerSecond(0.04)) {
            Host(dice.RoomNumber());
        } else if (PerSecond(0.02)) {
            // A number nobody has made: the service refuses it.
            Join(dice.RoomNumber());
        } else if (PerSecond(0.02)) {
            note("rival: disconnect");
            peer->Disconnect();
        } else if (PerSecond(0.01)) {
            Vanish();
        }
    }

    void RunIntent() {
        const Intent wanted = std::exchange(intent, Intent::None);
        if (wanted == Intent::Search) Search();
        if (wanted == Intent::HostFriend) Host(intentNumber);
        if (wanted == Intent::JoinFriend) Join(intentNumber);
    }

    void Search() {
        ++tally.searches;
        note("rival: search");
        EnterRoom(peer->JoinRandomOrCreateRoom(QuickFilter, QuickRoom));
    }
    void Host(const QString& number) {
        ++tally.friendRoomsCreated;
        hosting = number;
        note("rival: create friend room " + number.toStdString());
        EnterRoom(peer->CreateRoom(number, FriendRoom));
    }
    void Join(const QString& number) {
        ++tally.friendRoomsJoined;
        note("rival: join friend room " + number.toStdString());
        EnterRoom(peer->JoinRoom(number));
    }
    void EnterRoom(bool sent) {
        published = loaded = startWritten = false;
        peer->loadedScene.clear();
        if (!sent) note("rival: request not sent");
    }

    /// Says who it is, takes the master's part, barks once the battle is loaded, and goes when it likes.
    void InRoom() {
        const Room& room = *peer->CurrentRoom();
        const bool isFull = room.players.size() == 2;
        const bool inBattle = loaded || peer->loadedScene == "Game";
        if (!published && PerSecond(1)) {
            published = true;
            // Now and then a program of the rules before the short battle.
            peer->PublishIdentity(Uid, "Rex", 300 + dice.Below(900),
                                  QString("avatar_%1").arg(1 + dice.Below(9), 2, 10, QChar('0')));
            if (dice.Chance(0.15)) peer->SetLocalPlayerProperties({{"battleRulesVersion", 2}});
        }
        if (isFull && peer->IsMasterClient() && !inBattle && published && PerSecond(0.5)) {
            loaded = true;
            ++tally.battlesLoaded;
            note("rival: load the battle as master");
            peer->CloseRoom();
            peer->LoadSceneForRoom("Game");
        }
        // As the game's master does on its battle's first frame, or on becoming the master without a start.
        if (inBattle && peer->IsMasterClient() && !startWritten &&
            !room.properties.Find(BattleRoom::StartServerTimeProperty)) {
            startWritten = true;
            peer->SetRoomProperties({{BattleRoom::StartServerTimeProperty, peer->ServerTime() + 5000},
                                     {BattleRoom::BattleWinnerActorProperty, BattleRoom::NoWinnerActor}});
        }
        if (inBattle && PerSecond(5)) {
            ++tally.barks;
            peer->RaiseEvent(BattleRoom::BarkEventCode,
                             BarkMessage{float(dice.Uniform(0, 1)), dice.Chance(0.7)}.Encode(),
                             Delivery::Unreliable);
        }
        if (inBattle && isFull && PerSecond(0.005)) {
            // Its program decides the battle, for itself or for the monkey.
            ++tally.claims;
            const int winner = room.players[dice.Below(2)].actorNumber;
            note("rival: claims the battle for actor " + std::to_string(winner));
            peer->SetRoomProperties({{BattleRoom::BattleWinnerActorProperty, winner}},
                                    {{BattleRoom::BattleWinnerActorProperty, BattleRoom::NoWinnerActor}});
        }
        // Once the monkey has gone back to its lobby, the rival soon goes too.
        if (PerSecond(inBattle && !isFull ? 0.5 : 0.008)) {
            ++tally.leaves[stage()];
            note("rival: leave the room");
            hosting.clear();
            peer->LeaveRoom();
        } else if (PerSecond(0.006)) {
            Vanish();
        }
    }

    /// Something that happens `rate` times a second on average.
    bool PerSecond(double rate) { return dice.Chance(rate * frameSeconds); }

    /// Its program ends without a goodbye, as a phone that lost its network.
    void Vanish() {
        ++tally.vanishes[stage()];
        note("rival: vanish");
        hosting.clear();
        intent = Intent::None;
        peer.reset();
    }

    TestGame& game;
    MonkeyDice& dice;
    std::function<void(const std::string&)> note;
    std::function<std::string()> stage;
    std::optional<MatchPeer> peer;
    Intent intent = Intent::None;
    QString intentNumber;
    QString hosting;
    QString askedToJoin;
    bool published = false;
    bool loaded = false;
    bool startWritten = false;
    double frameSeconds = 0;
};

}  // namespace kestrun
