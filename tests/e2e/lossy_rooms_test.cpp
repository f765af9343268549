#include <QTimer>

#include "battle/battle_room.h"
#include "game_test.h"
#include "server/net/realtime_server.h"
#include "server/rooms/room_service.h"
#include "services/realtime/enet_network.h"
#include "support/headless.h"
#include "support/lossy_relay.h"
#include "support/real_server.h"

namespace kestrun {
namespace {

using namespace std::chrono_literals;

/// One player of a battle, whose link to the server delays, drops and reorders datagrams.
struct LossyPlayer {
    LossyPlayer(std::uint16_t relayPort, const Address& server)
        : relay({server.host, relayPort}, server,
                {.dropShare = 0.1, .delay = 150ms, .jitter = 40ms, .seed = relayPort}),
          network(QUrl(QString("http://%1:%2").arg(QString::fromStdString(server.host)).arg(relayPort))) {
        QObject::connect(&serving, &QTimer::timeout, &client, &RoomClient::Service);
        // The battle ends with the first winner that it hears of.
        QObject::connect(&client, &RoomClient::RoomPropertiesChanged, &client,
                         [this](const Properties& changes) {
                             const auto named = BattleRoom::TryGetActorNumber(changes);
                             winnerNotices += named.has_value();
                             if (!winner) winner = named;
                         });
        serving.start(5);
    }

    /// Whether the server has passed on everything that both players of the room sent before `Finish`.
    bool HasHeardBothFinish() const {
        return std::ranges::all_of(client.CurrentRoom()->players, [](const RoomPlayer& player) {
            return player.properties.FindInt("finished") == 1;
        });
    }

    std::optional<int> winner;
    int winnerNotices = 0;

    LossyRelay relay;
    EnetNetwork network;
    RoomClient client{network, RealtimeService::Rooms};
    BattleRoom battle{client};
    QTimer serving;
};

// Both claim the win before either can have heard of the other's claim. Whichever the server takes
// first, both must end with it, whatever the link loses or reorders on the way.
TEST(LossyLinks, ASimultaneousClaimEndsWithOneWinnerOnBothEnds) {
    using namespace std::chrono_literals;
    constexpr std::size_t Battles = 12;
    const TestGame game;
    const Address server = PrivateAddress();
    RealtimeServer<RoomService> rooms(server);
    const rooms::Audience audience{"app", "home", "1"};

    std::vector<std::unique_ptr<LossyPlayer>> players;
    for (std::size_t i = 0; i < 2 * Battles; ++i) {
        players.push_back(
            std::make_unique<LossyPlayer>(static_cast<std::uint16_t>(server.port + 10 + i), server));
        players.back()->client.Connect(audience);
    }
    const auto all = [&](const std::function<bool(LossyPlayer&)>& condition) {
        return WaitFor(
            [&] { return std::ranges::all_of(players, [&](auto& player) { return condition(*player); }); },
            60);
    };
    // A handshake that the losses and a busy machine hold past the silence limit ends, as in the game,
    // which connects again; what follows is what this test is about.
    ASSERT_TRUE(all([&](LossyPlayer& player) {
        if (!player.client.IsConnected()) player.client.Connect(audience);
        return player.client.IsConnectedAndReady();
    }));

    for (std::size_t i = 0; i < Battles; ++i) {
        players[2 * i]->client.CreateRoom(QString("battle %1").arg(i), {.maxPlayers = 2});
    }
    ASSERT_TRUE(WaitFor(
        [&] {
            for (std::size_t i = 0; i < Battles; ++i) {
                if (!players[2 * i]->client.InRoom()) return false;
            }
            return true;
        },
        60));
    for (std::size_t i = 0; i < Battles; ++i)
        players[2 * i + 1]->client.JoinRoom(QString("battle %1").arg(i));
    ASSERT_TRUE(all([](LossyPlayer& player) {
        return player.client.InRoom() && player.client.CurrentRoom()->players.size() == 2;
    }));

    for (std::size_t i = 0; i < Battles; ++i) players[2 * i]->battle.PublishStartTime(5);
    ASSERT_TRUE(all([](LossyPlayer& player) { return player.battle.StoredStartTime().has_value(); }));

    for (auto& player : players) {
        ASSERT_TRUE(player->battle.RequestWinner(player->client.CurrentRoom()->localActorNumber));
        // Comes back behind every answer to the claim, since one player's messages keep their order.
        player->client.SetLocalPlayerProperties({{"finished", 1}});
    }
    ASSERT_TRUE(all([](LossyPlayer& player) { return player.HasHeardBothFinish(); }));
    for (std::size_t i = 0; i < Battles; ++i) {
        EXPECT_EQ(players[2 * i]->winner, players[2 * i + 1]->winner) << "Battle " << i;
    }
    for (auto& player : players) {
        EXPECT_EQ(player->winnerNotices, 1) << "The later claim is refused";
        EXPECT_EQ(player->winner, player->battle.StoredWinner());
    }
    EXPECT_GT(players.front()->relay.Dropped(), 0U);
}

}  // namespace
}  // namespace kestrun
