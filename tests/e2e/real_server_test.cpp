/*
 * Runs the game inside the test process against a real server in a process of its own, and checks
 * what survives restarts, outages, refused certificates and heavy load. StartTheGame() builds a
 * new game for a server address, and Await() then steps it frame by frame until a condition holds.
 * The server keeps its folder and address between Stop() and Start(), so data written before an
 * outage can be looked for after it. Log lines that a test expects are taken out of the captured
 * log as it goes. The last two tests use no game, only parallel HTTP clients.
 */
#include "support/real_server.h"

#include <atomic>
#include <csignal>
#include <thread>

#include "app/startup.h"
#include "battle/game_battle_manager.h"
#include "community/chat/lobby_photon_chat_manager.h"
#include "community/rankings/lobby_rank_ui.h"
#include "community/rankings/ranking_popup_ui.h"
#include "core/player/match_player_data.h"
#include "core/scores/leaderboard_api_client.h"
#include "economy/energy/lobby_energy_manager.h"
#include "engine/net/qt_http_client.h"
#include "game_test.h"
#include "services/chat/qt_web_socket_network.h"
#include "services/realtime/enet_network.h"
#include "support/headless.h"

namespace kestrun {
namespace {

class AgainstRealServer : public testing::Test, public LogCapture {
protected:
    /// Starts the game afresh, with the real HTTP client.
    /// `realChat` takes the chat to the server too, over its own transport.
    void StartTheGame(const QString& url, bool realChat = false) {
        // Destroys the previous game before building the next, so pointers to its scene objects
        // must not be used afterwards.
        game.emplace();
        // A fixed uid makes each new game the same player to the server. It and the network
        // services are set before StartGame(), which may use them at once.
        game->app.settings.SetString(MatchPlayerData::PlayerUidKey, QString::fromStdString(NumberedUid(1)));
        game->app.Provide<HttpClient>(std::make_shared<QtHttpClient>());
        ServerAddress::Url() = url;
        if (realChat) {
            game->app.Provide<RealtimeNetwork>(std::make_shared<EnetNetwork>(url));
            game->app.Provide<WebSocketNetwork>(std::make_shared<QtWebSocketNetwork>());
        }
        StartGame(game->app);
    }

    // Steps one frame before each check, so a condition runs once per frame and may count as it
    // goes.
    bool Await(const std::function<bool()>& condition) {
        return WaitFor([&] { return game->Step(), condition(); });
    }

    // Gives the server's verdict on one refresh. An empty outcome means no answer yet, and if none
    // comes in time, value() throws instead of passing for a refusal. It also waits until no
    // energy request is running, so that the next call starts from rest.
    bool RefreshEnergy() {
        std::optional<bool> outcome;
        QObject owner;
        LobbyEnergyManager::Instance()->RefreshEnergyFromServer({&owner, [&](bool isOk) { outcome = isOk; }});
        Await([&] { return outcome && !LobbyEnergyManager::Instance()->IsEnergyRequestRunning(); });
        return outcome.value();
    }

    // Declared before the game and therefore destroyed after it.
    RealServer server;
    std::optional<TestGame> game;
};

TEST_F(AgainstRealServer, ABotBattlesPointsOutliveBothPrograms) {
    server.Start();
    StartTheGame(server.Url());
    // The lobby's rank and leaderboard ask first.
    ASSERT_TRUE(Await([] {
        const auto* rankings = App().scenes.Find<RankingPopupUI>();
        const auto* rank = App().scenes.Find<LobbyRankUI>();
        return rankings && rankings->HasLoadedThisScene() && rank && !rank->IsSyncingScore();
    }));
    // Clears the lines of the start, so that the replies counted below come from the battle.
    TakeLines("[Leaderboard] ");
    QObject owner;
    // As a quick match pays before its bot battle counts.
    std::optional<bool> paid;
    LobbyEnergyManager::Instance()->SpendEnergyOnServer(5, {&owner, [&](bool isOk) { paid = isOk; }});
    ASSERT_TRUE(Await([&] { return paid.has_value(); }));
    EXPECT_TRUE(*paid);
    const auto enterBattle = [](const BotOpponentProfile& bot) {
        // Saved before the scene loads, so that the battle finds its opponent.
        MatchPlayerData::SaveBotOpponent(&bot);
        App().scenes.Load("Game");
    };
    LeaderboardApiClient::LoadBotOpponent({&owner, enterBattle}, {});
    ASSERT_TRUE(Await([] { return App().scenes.ActiveName() == "Game"; }));
    game->microphone->sound = NoiseBursts();
    game->RunUntil([this] { return game->Named("ResultPopup").IsActive(); });
    const int points = MatchPlayerData::PlayerScore();
    // A score of zero would prove little below, since it could pass without anything having been
    // stored.
    ASSERT_GE(points, 10);
    int replies = 0;
    // Adds up over frames, as the replies may arrive apart: one in an early frame and two in a
    // later one make 3.
    ASSERT_TRUE(Await([&] { return (replies += TakeLines("[Leaderboard] Submit ")) == 3; }));

    EXPECT_TRUE(server.Stop(SIGTERM));
    server.Start();
    StartTheGame(server.Url());
    LeaderboardApiClient::LoadLeaderboard(1, {}, {});
    // The new game is given only the player's uid here, so the points have to come from the
    // server's store.
    EXPECT_TRUE(Await([&] { return MatchPlayerData::PlayerScore() == points; }));
    EXPECT_THAT(RawHttp().Call("player_profile.php?player_uid=" + NumberedUid(1)).body,
                testing::HasSubstr(R"("pvp_matches":1,)"));
}

TEST_F(AgainstRealServer, TheGameRecoversWhenTheServerIsBack) {
    // The server has not been started yet, so the first outage is one from the beginning, and the
    // second follows a kill in mid-run.
    StartTheGame(server.Url());
    for (int outage = 0; outage < 2; ++outage) {
        EXPECT_FALSE(RefreshEnergy());
        EXPECT_GE(TakeWarnings("[Energy] Server request failed: "), 1);
        // The lobby's chat asks the server for its words, languages and history, its rank and
        // leaderboard for the score and the list.
        TakeWarnings("[Chat");
        TakeWarnings("[Leaderboard] ");
        server.Start();
        EXPECT_TRUE(RefreshEnergy());
        server.Stop(SIGKILL);
    }
    // The chat found no server either; it asks once in a run, as does the version check.
    TakeWarnings("[Chat Transport] Config load failed");
    EXPECT_EQ(TakeWarnings("[Update] Check failed: "), 1);
}

TEST_F(AgainstRealServer, AChatMessageThatFoundNoServerSaysSoAndGoesOutWhenItIsBack) {
    server.Start();
    StartTheGame(server.Url(), true);
    LobbyPhotonChatManager* chat = nullptr;
    ASSERT_TRUE(Await([&] {
        chat = App().scenes.Find<LobbyPhotonChatManager>();
        return chat && chat->Subscription().isSubscribed;
    }));
    // Finds the message's row by its text. Without such a row the result is empty, which equals no
    // state, so a wait simply goes on.
    const auto stateOfRow = [&] {
        for (const auto& row : chat->MiniMessageItemsOnly()) {
            const auto* item = row ? row->Get<LobbyChatMessageItemUI>() : nullptr;
            if (item && item->CurrentData() && item->CurrentData()->Message == "are you there")
                return std::optional(item->SendState());
        }
        return std::optional<ChatSendState>();
    };

    server.Stop(SIGKILL);
    chat->SendChatText("are you there");
    // No frame has run since the message was sent, so the row must appear at once, before the
    // failure can be known.
    EXPECT_EQ(stateOfRow(), ChatSendState::Sending);
    ASSERT_TRUE(Await([&] { return stateOfRow() == ChatSendState::Waiting; }));
    EXPECT_THAT(game->ShownToasts().join("").toStdString(), testing::HasSubstr("Not sent yet"));
    EXPECT_GE(TakeWarnings("[Chat] Save message failed: "), 1);

    server.Start();
    ASSERT_TRUE(Await([&] { return stateOfRow() == ChatSendState::Sent; }));
    // Nothing may remain queued, or the message could be sent again.
    EXPECT_TRUE(chat->UnsentMessages().empty());
    EXPECT_THAT(RawHttp().Call("chat_messages_v3.php?channel=global").body,
                testing::HasSubstr("are you there"));
    TakeWarnings("[Chat] Save message failed: ");
    TakeWarnings("[Realtime Chat] ");
    TakeWarnings("[Leaderboard] ");
    // Whatever else the lobby asked of the server while it was down, on a slow build.
    TakeWarnings("[Energy] Server request failed: ");
    TakeWarnings("[Chat] Load server history failed: ");
}

TEST_F(AgainstRealServer, TheLeaderboardSaysItFailedAndLoadsOnOpeningOnceTheServerIsBack) {
    StartTheGame(server.Url());
    RankingPopupUI* rankings = nullptr;
    // Gives an empty text while the popup is not found or its label is hidden, so it can be polled
    // from the first frame on.
    const auto status = [&] {
        const Label* label = rankings ? rankings->statusText.data() : nullptr;
        return label && label->IsActive() ? label->Text() : QString();
    };
    ASSERT_TRUE(Await([&] {
        rankings = App().scenes.Find<RankingPopupUI>();
        return status() == App().localization.FindOrFallback({"leaderboard.failed"});
    }));
    TakeWarnings("[Leaderboard] ");

    server.Start();
    // Opening the popup has to trigger the new load by itself; nothing else here asks for it.
    rankings->OpenPopup();
    ASSERT_TRUE(Await([&] { return rankings->HasLoadedThisScene(); }));
    EXPECT_EQ(status(), "");
    EXPECT_TRUE(rankings->myRankingItem->Object().IsActive());
    EXPECT_TRUE(rankings->top1Item->Object().IsActive());
    TakeWarnings("[Chat");
    TakeWarnings("[Energy] ");
    TakeWarnings("[Update] ");
    TakeWarnings("[Leaderboard] ");
}

TEST_F(AgainstRealServer, OnlyACertificateThatVerifiesIsAccepted) {
    const QString certificate = server.folder.filePath("cert.pem");
    const QString key = server.folder.filePath("key.pem");
    // Makes a self-signed certificate for one IP address, then starts the server with it and a
    // game over HTTPS. The address goes into subjectAltName, where clients look for it when they
    // connect to an IP.
    const auto serveAs = [&](const QString& host) {
        ASSERT_TRUE(
            ChildProcess({"openssl", "req", "-x509", "-newkey", "ed25519", "-nodes", "-subj", "/CN=test",
                          "-addext", "subjectAltName=IP:" + host, "-keyout", key, "-out", certificate})
                .Succeeds());
        server.Start({"--cert", certificate, "--key", key});
        StartTheGame(server.Url("https"));
    };

    serveAs("127.0.0.9");
    // Trusted first, so that the wrong address is the only reason left to refuse it.
    ASSERT_TRUE(TrustCertificates(certificate));
    EXPECT_FALSE(RefreshEnergy()) << "trusted, but another host's";

    // Writes a new certificate and key over the old files. The trust given above was for the
    // earlier certificate and does not cover this one.
    serveAs(QString::fromStdString(PrivateAddress().host));
    EXPECT_FALSE(RefreshEnergy()) << "the right host, but not trusted";
    EXPECT_GE(TakeWarnings("SSL handshake failed"), 2);

    // A private key holds no certificate, so there is nothing in it to trust.
    EXPECT_FALSE(TrustCertificates(key));
    ASSERT_TRUE(TrustCertificates(certificate));
    // A new game brings a new HTTP client, which connects after the trust was given.
    StartTheGame(server.Url("https"));
    EXPECT_TRUE(RefreshEnergy());
    TakeWarnings("[Chat Transport] Config load failed");
    // Qt 6.4 now and then reports one refused handshake twice when several requests fail together,
    // and a reply of the refused servers may say so only once the trusted one answers.
    TakeWarnings("QNetworkReplyImplPrivate::error: Internal problem");
}

TEST_F(AgainstRealServer, EndingItUnderLoadLosesNothingAcknowledged) {
    constexpr int Clients = 8;
    for (const int signal : {SIGKILL, SIGTERM}) {
        server.Start();
        std::atomic<int> acknowledged[Clients] = {};
        // Keeps the rounds apart in the shared store: SIGKILL is 9 and gives 900 to 907, SIGTERM
        // is 15 and gives 1500 to 1507.
        const auto uid = [signal](int client) { return NumberedUid(signal * 100 + client); };
        {
            // The threads join at the end of this block, so the counts are final before they are
            // compared with the store. The server must be stopped inside it, since its silence is
            // what ends the clients' loops.
            std::vector<std::jthread> clients;
            for (int i = 0; i < Clients; ++i) {
                // The index is captured by value, because the loop changes it while the threads
                // run.
                clients.emplace_back([&, i] {
                    // Each message is counted once, as a score once was; scores now move only as fast as
                    // battles.
                    RawHttp http;
                    const auto message = [&] {
                        return WriteJson(
                            api::ChatSubmitRequest<>{.message_id = uid(i) + std::to_string(acknowledged[i]),
                                                     .player_uid = uid(i),
                                                     .message = "woof"});
                    };
                    // Counts a message only after its 200, and sends the next one only then, so
                    // each client has at most one request open. The upper bound ends the loop if
                    // the server never stops.
                    while (acknowledged[i] < 1e5 &&
                           http.Call("chat_messages_v3.php", message()).status == 200)
                        ++acknowledged[i];
                });
            }
            EXPECT_TRUE(WaitFor(
                [&] { return std::ranges::all_of(acknowledged, [](int count) { return count > 100; }); }));
            // Only SIGTERM lets the server end in good order, so Stop() must report false for the
            // kill.
            EXPECT_EQ(server.Stop(signal), signal == SIGTERM);
        }

        Api stored({}, server.folder.filePath("kestrun.db").toStdString());
        for (int i = 0; i < Clients; ++i) {
            const int counted = *stored.database.SelectOne<int>(
                "SELECT chat_messages FROM players WHERE player_uid = ?", uid(i));
            // The last message may have been stored while its reply was lost. With 150
            // acknowledged, 150 or 151 may be stored; 149 would be a loss, and 152 a message
            // counted twice.
            EXPECT_THAT(counted - acknowledged[i], testing::AnyOf(0, 1));
        }
    }
}

TEST_F(AgainstRealServer, ManySpendsAtOnceNeverOverdraw) {
    server.Start();
    std::atomic<int> granted = 0;
    {
        const std::string spend = WriteJson(api::EnergyServerRequest<>{"spend", NumberedUid(1), 3});
        std::vector<std::jthread> clients;
        for (int i = 0; i < 32; ++i) {
            clients.emplace_back([&, spend] {
                // Adds 1 for a granted spend and 0 for a refused one.
                granted += RawHttp().Call("energy_v2.php", spend).body.starts_with(R"({"status":"ok")");
            });
        }
    }
    // Read after the block has joined all threads. The 32 requests ask for 96 in total; three
    // grants take 9, and a fourth would need 12, more than this player has.
    EXPECT_EQ(granted, 3);
}

}  // namespace
}  // namespace kestrun
