#pragma once

#include "battle/battle_scene.h"
#include "battle/game_battle_manager.h"
#include "core/player/match_player_data.h"
#include "core/realtime/photon_pun_idle_disconnect.h"
#include "game_test.h"
#include "services/realtime/realtime_settings.h"

namespace kestrun {

inline constexpr auto PeerUid = "0123456789abcdef0123456789abcdef";

/// The other player's client, doing what its battle would do when the test says so.
class BattlePeer : public QObject {
    TestGame& game;

public:
    explicit BattlePeer(TestGame& game) : game(game) {
        // After the game's own client, so that what this sends in a frame's gap is not seen before the frame.
        connect(&game.app, &Application::BetweenFrames, this, &BattlePeer::Serve);
        connect(&client, &RoomClient::RoomPropertiesChanged, this, [this](const Properties& changes) {
            if (const auto winner = changes.FindInt("battleWinnerActor"); winner && *winner) {
                winners.push_back(*winner);
            }
        });
        connect(&client, &RoomClient::EventReceived, this,
                [this](std::uint8_t code, std::span<const Value> content, int /*sender*/) {
                    if (const auto bark = BarkMessage::Decode(content); code == 31 && bark)
                        barks.push_back(*bark);
                });
    }

    int Actor() const { return client.CurrentRoom()->localActorNumber; }
    std::optional<int> Stored(const char* key) const { return client.CurrentRoom()->properties.FindInt(key); }

    void WriteStart(int millisecondsAgo = 0) {
        client.SetRoomProperties(
            {{"battleStartTime", client.ServerTime() - millisecondsAgo + 5000}, {"battleWinnerActor", 0}});
    }
    void ClaimWin() {
        client.SetRoomProperties({{"battleWinnerActor", Actor()}}, {{"battleWinnerActor", 0}});
    }

    RoomClient client{*game.realtime, RealtimeService::Rooms};
    /// Sent as often as a real client would.
    std::optional<float> barkPower;
    bool claimsInNextGap = false;
    std::vector<int> winners;
    std::vector<BarkMessage> barks;

private:
    void Serve() {
        client.Service();
        if (std::exchange(claimsInNextGap, false)) ClaimWin();
        if (barkPower && game.app.time.real >= nextBarkTime) {
            nextBarkTime = game.app.time.real + 0.06;
            client.RaiseEvent(31, {*barkPower, *barkPower > 0}, Delivery::Unreliable);
        }
    }

    double nextBarkTime = 0;
};

/// The real scene "Game", with a room that the lobby has found.
class RoomBattle : public BattleScene {
protected:
    RoomBattle() { PhotonPunIdleDisconnect::Bootstrap(); }

    struct Match {
        bool localIsMaster = true;
        const char* type = MatchPlayerData::QuickMatchType;
        std::optional<int> peerRulesVersion = MatchPlayerData::CurrentBattleRulesVersion;
    };

    /// Both players in one room, as the lobby leaves them.
    void Meet(const Match& match) {
        const RealtimeSettings& settings = RealtimeSettings::Current();
        // As the lobby's connect has it from the server.
        mine.SetTicket(
            http->roomRecords.tickets.Issue(MatchPlayerData::PlayerUid().toStdString(), FakeHttp::Now()));
        mine.ConnectUsingSettings();
        peer.client.Connect({settings.appIdRealtime.toStdString(), settings.fixedRegion.toStdString(),
                             settings.appVersion.toStdString()});
        Step();
        const Properties type{{MatchPlayerData::MatchTypeProperty, std::string(match.type)}};
        const rooms::RoomOptions options{.maxPlayers = 2, .properties = type};
        RoomClient& first = match.localIsMaster ? static_cast<RoomClient&>(mine) : peer.client;
        RoomClient& second = match.localIsMaster ? peer.client : static_cast<RoomClient&>(mine);
        // As the lobby meets: a quick match by a random join, a friend by the room's number.
        if (std::string_view(match.type) == MatchPlayerData::FriendMatchType) {
            first.CreateRoom("123456", options);
            Step();
            second.JoinRoom(first.CurrentRoom()->name);
        } else {
            first.JoinRandomOrCreateRoom(type, options);
            Step();
            second.JoinRandomOrCreateRoom(type, options);
        }
        Step();

        mine.SetLocalPlayerProperties(MatchPlayerData::CreateLocalPlayerProperties());
        Properties published{{"uid", std::string(PeerUid)}, {"name", std::string("Rex")}, {"score", 300}};
        if (match.peerRulesVersion) published.Set("battleRulesVersion", *match.peerRulesVersion);
        peer.client.SetLocalPlayerProperties(published);
        MatchPlayerData::SaveCurrentMatchType(match.type);
        MatchPlayerData::SaveHumanOpponent("Rex", 300, "avatar_05", PeerUid,
                                           match.peerRulesVersion.value_or(0));
        Step();
        ASSERT_EQ(mine.CurrentRoom()->players.size(), 2);
    }

    void EnterBattle(const std::function<void()>& beforeFirstFrame = [] {}) {
        mine.LoadLevel("Game");
        TakeScene(beforeFirstFrame);
    }

    bool ShowsOpponentBarking() {
        return battle->rightPlayerSlot->characterImage->GetSprite() == "dogs/bulldog_bark";
    }
    /// The local player sees its win, or its loss, on the next frame.
    void DecideOnNextFrame(bool didWin) {
        (didWin ? battle->tug.loseRightFillThreshold : battle->tug.winRightFillThreshold) = Bar();
    }
    int MyActor() const { return mine.CurrentRoom()->localActorNumber; }
    /// Both gone from the service, ready to meet again.
    void Part() {
        mine.Disconnect();
        peer.client.Disconnect();
        RunFor(1.5);
    }

    GameRooms& mine = Rooms();
    BattlePeer peer{*this};
};

}  // namespace kestrun
