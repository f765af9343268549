#include <QTcpServer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <csignal>

#include "community/chat/shared_web_socket_chat_client.h"
#include "engine/net/qt_http_client.h"
#include "game_test.h"
#include "server/chat/web_socket_chat_relay.h"
#include "services/chat/qt_web_socket_network.h"
#include "support/headless.h"
#include "support/raw_web_socket.h"
#include "support/real_server.h"

namespace kestrun {
namespace {

/// A QWebSocket through the game's own platform layer, and what it has heard.
class LoopbackChatter {
public:
    LoopbackChatter(WebSocketNetwork& network, const QString& url) {
        WebSocket::Events events;
        events.opened = [this] { isOpen = true; };
        events.received = [this](const QString& text) { heard << text; };
        events.ended = [this](const QString& reason) {
            hasEnded = true;
            error = reason;
        };
        socket = network.Open(QUrl(url), std::move(events));
    }

    bool Join(const QString& channel) {
        if (!WaitFor([this] { return isOpen || hasEnded; }) || !isOpen) return false;
        socket->SendText(QString(R"({"type":"subscribe","channel":"%1"})").arg(channel));
        return Await("subscribed");
    }
    /// Until a message holds `text`.
    bool Await(const QString& text) {
        return WaitFor([&] { return heard.join('\n').contains(text); });
    }

    std::unique_ptr<WebSocket> socket;
    QStringList heard;
    bool isOpen = false;
    bool hasEnded = false;
    QString error;
};

class ChatOverLoopback : public testing::Test, public LogCapture {
protected:
    QString ChatUrl(const QString& scheme = "ws") const { return server.Url(scheme) + "/ws"; }

    RealServer server;
    QtWebSocketNetwork network;
};

TEST_F(ChatOverLoopback, TheServerRelaysAChannelAndAnswersWhatItCannotTake) {
    server.Start();
    LoopbackChatter alice(network, ChatUrl());
    LoopbackChatter bob(network, ChatUrl());
    LoopbackChatter carol(network, ChatUrl());
    ASSERT_TRUE(alice.Join("chat_en"));
    ASSERT_TRUE(bob.Join("chat_en"));
    ASSERT_TRUE(carol.Join("chat_vi"));

    alice.socket->SendText(R"({"type":"chat","channel":"chat_en","m":"woof","u":"p1","extra":1})");
    ASSERT_TRUE(bob.Await(R"("m":"woof","playerUid":"","player_uid":"","u":"p1")"));
    EXPECT_THAT(bob.heard.last().toStdString(), testing::Not(testing::HasSubstr("extra")));

    alice.socket->SendText(R"({"type":"chat","channel":"chat_en","m":)");
    EXPECT_TRUE(alice.Await(R"({"type":"error","channel":"","message":"Malformed frame: )"));

    // One byte beyond the bound: the server closes that connection, and only that one.
    alice.socket->SendText(QString(WebSocketChatRelay::MaxMessageBytes + 1, 'x'));
    EXPECT_TRUE(WaitFor([&] { return alice.hasEnded; }));
    bob.socket->SendText(R"({"type":"chat","channel":"chat_en","m":"still"})");
    LoopbackChatter dave(network, ChatUrl());
    ASSERT_TRUE(dave.Join("chat_en"));
    bob.socket->SendText(R"({"type":"chat","channel":"chat_en","m":"there?"})");
    EXPECT_TRUE(dave.Await("there?"));
    EXPECT_EQ(carol.heard.size(), 1) << "another channel hears nothing";

    EXPECT_TRUE(server.Stop(SIGTERM)) << "it stops cleanly with its connections open";
    EXPECT_TRUE(WaitFor([&] { return bob.hasEnded && carol.hasEnded && dave.hasEnded; }));
}

TEST_F(ChatOverLoopback, ASubscriberThatDoesNotReadIsDroppedWhileTheOthersHearEverything) {
    server.Start();
    RawWebSocket stalled(4096);
    ASSERT_TRUE(stalled.IsOpen());
    stalled.Send(R"({"type":"subscribe","channel":"en"})");
    ASSERT_THAT(stalled.Receive(), testing::Optional(testing::HasSubstr("subscribed")));
    LoopbackChatter reader(network, ChatUrl());
    ASSERT_TRUE(reader.Join("en"));

    // In rounds that the reader keeps up with, each publisher within its rate of frames and bytes:
    // together far more than the stalled peer's buffers and queue hold.
    constexpr int Publishers = 20;
    constexpr int Rounds = 10;
    constexpr int EachSends = 3;
    constexpr int Total = Publishers * Rounds * EachSends;
    const QString filler(600, 'x');
    std::vector<std::unique_ptr<LoopbackChatter>> publishers;
    for (int i = 0; i < Publishers; ++i) {
        publishers.push_back(std::make_unique<LoopbackChatter>(network, ChatUrl()));
        ASSERT_TRUE(WaitFor([&] { return publishers.back()->isOpen; }));
    }
    for (int round = 1; round <= Rounds; ++round) {
        for (int n = 0; n < Publishers * EachSends; ++n) {
            publishers[n % Publishers]->socket->SendText(
                QString(R"({"type":"chat","channel":"en","id":"%1-%2","m":"%3"})")
                    .arg(round)
                    .arg(n)
                    .arg(filler));
        }
        ASSERT_TRUE(WaitFor([&] { return reader.heard.size() == 1 + round * Publishers * EachSends; }))
            << reader.error.toStdString();
    }

    int stalledHeard = 0;
    while (stalled.Receive()) ++stalledHeard;
    EXPECT_LT(stalledHeard, Total) << "it was cut off, not kept waiting for";
    EXPECT_FALSE(reader.hasEnded);
}

TEST_F(ChatOverLoopback, OverTlsOnlyAVerifiedCertificateIsTaken) {
    const QString certificate = server.folder.filePath("cert.pem");
    const QString key = server.folder.filePath("key.pem");
    ASSERT_TRUE(ChildProcess({"openssl", "req", "-x509", "-newkey", "ed25519", "-nodes", "-subj", "/CN=test",
                              "-addext", "subjectAltName=IP:" + QString::fromStdString(PrivateAddress().host),
                              "-keyout", key, "-out", certificate})
                    .Succeeds());
    server.Start({"--cert", certificate, "--key", key});

    LoopbackChatter untrusting(network, ChatUrl("wss"));
    ASSERT_TRUE(WaitFor([&] { return untrusting.hasEnded; }));
    EXPECT_FALSE(untrusting.isOpen);
    EXPECT_FALSE(untrusting.error.isEmpty());

    ASSERT_TRUE(TrustCertificates(certificate));
    LoopbackChatter alice(network, ChatUrl("wss"));
    LoopbackChatter bob(network, ChatUrl("wss"));
    ASSERT_TRUE(alice.Join("en"));
    ASSERT_TRUE(bob.Join("en"));
    alice.socket->SendText(R"({"type":"battle_win","channel":"en","w":"Rex"})");
    EXPECT_TRUE(bob.Await(R"("winnerName":"","w":"Rex")"));
    LoopbackChatter plain(network, ChatUrl("ws"));
    EXPECT_TRUE(WaitFor([&] { return plain.hasEnded; })) << "no clear text beside TLS";
}

/// Keeps the texts of the messages it is given, and the errors.
class HeardLines : public ISharedPhotonChatListener {
public:
    void OnSharedPhotonChatConnected() override {}
    void OnSharedPhotonChatDisconnected() override {}
    void OnSharedPhotonChatStateChange(int /*state*/) override {}
    void OnSharedPhotonChatSubscribed(const QStringList& /*channels*/,
                                      const QList<bool>& /*results*/) override {}
    void OnSharedPhotonChatUnsubscribed(const QStringList& /*channels*/) override {}
    void OnSharedPhotonChatMessages(const QString& /*channel*/, const QStringList& senders,
                                    const QList<ChatMessage>& messages) override {
        lines << senders.value(0) + ": " + messages.value(0).Text();
    }
    void OnSharedPhotonChatDebugReturn(int /*level*/, const QString& message) override { lines << message; }

    QStringList lines;
};

TEST_F(ChatOverLoopback, TheGamesOwnClientChatsThroughTheServer) {
    server.Start();
    TestGame game;
    game.app.Provide<WebSocketNetwork>(std::make_shared<QtWebSocketNetwork>());
    LoopbackChatter other(network, ChatUrl());
    ASSERT_TRUE(other.Join("chat_en"));
    HeardLines heard;
    SharedWebSocketChatClient::Subscribe("chat_en", &heard, ChatUrl(), nullptr);
    ASSERT_TRUE(WaitFor([&] { return game.Step(), SharedWebSocketChatClient::IsSubscribed("chat_en"); }));

    EXPECT_TRUE(
        SharedWebSocketChatClient::PublishMessage("chat_en", ChatPayloadMap{{"m", "pong"}, {"u", "p1"}}));
    ASSERT_TRUE(other.Await(R"("message":"pong")"));
    // The server took the game's subscription before its message, as it came first on that connection.
    other.socket->SendText(R"({"type":"chat","channel":"chat_en","m":"ping","u":"p2"})");
    ASSERT_TRUE(WaitFor([&] { return game.Step(), !heard.lines.isEmpty(); }));
    EXPECT_THAT(heard.lines.first().toStdString(), testing::StartsWith("p2: {id=, m=ping, n=Player,"));
}

/// Sends whatever it is told to every client that connects, in frames of 4 KiB.
class TalkingServer {
public:
    TalkingServer() : server("test", QWebSocketServer::NonSecureMode) {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QWebSocketServer::newConnection, [this] {
            QWebSocket* client = server.nextPendingConnection();
            client->setParent(&server);
            client->setOutgoingFrameSize(4 << 10);
            client->sendBinaryMessage("dropped");
            for (const QString& text : script) client->sendTextMessage(text);
        });
    }
    QString Url() const { return QString("ws://127.0.0.1:%1/ws").arg(server.serverPort()); }

    QWebSocketServer server;
    QStringList script;
};

TEST_F(ChatOverLoopback, TheClientTakesWholeTextsUpToItsBoundAndDropsTheConnectionBeyond) {
    TalkingServer talking;
    const QString largest(WebSocketNetwork::MaxMessageBytes, 'a');
    talking.script = {largest, largest + "b"};
    LoopbackChatter chatter(network, talking.Url());
    ASSERT_TRUE(WaitFor([&] { return chatter.hasEnded; }));
    EXPECT_EQ(chatter.heard, QStringList{largest});
    EXPECT_EQ(chatter.error, "Message too large");
}

TEST_F(ChatOverLoopback, AConnectThatHangsGivesUpInTime) {
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QtWebSocketNetwork impatient(std::chrono::milliseconds(300));
    LoopbackChatter chatter(impatient, QString("ws://127.0.0.1:%1/ws").arg(silent.serverPort()));
    ASSERT_TRUE(WaitFor([&] { return chatter.hasEnded; }, 5));
    EXPECT_EQ(chatter.error, "Connect timed out");
}

}  // namespace
}  // namespace kestrun
