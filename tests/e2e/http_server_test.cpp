/*
 * Drives a live HttpServer over real sockets to check how it turns away bad, slow and surplus
 * clients while it goes on serving the others. Each test first starts the server with its own
 * deadline and connection limits, then opens raw clients from one or more loopback addresses. An
 * echo handler makes a served call recognisable by its body, while a refusal shows as an error
 * status and a closed connection as status 0 or an empty receive.
 */
#include "server/net/http_server.h"

#include <QSslSocket>

#include "game_test.h"
#include "support/headless.h"
#include "support/raw_web_socket.h"
#include "support/real_server.h"

namespace kestrun {
namespace {

class HttpSockets : public testing::Test {
protected:
    void Serve(std::chrono::milliseconds deadline, int connectionsPerAddress = 256,
               int maxConnections = 10'000) {
        server.emplace(HttpOptions{.listen = PrivateAddress(),
                                   .deadline = deadline,
                                   .connectionsPerAddress = connectionsPerAddress,
                                   .maxConnections = maxConnections});
        // Echoes method and body, so a POST of "1" comes back as "POST1" and proves that the whole
        // request arrived.
        server->Serve([](const HttpCall& call) { return HttpReply{200, call.method + call.body}; });
    }

    // Empty until a test picks its limits, because the options are fixed when the server is
    // constructed.
    std::optional<HttpServer> server;
};

TEST_F(HttpSockets, WhatIsNotASmallRequestIsRefusedAndCutOff) {
    Serve(std::chrono::seconds(60));
    // One byte over the limit, the smallest body that must be refused. The chunk size 4001 below
    // is hexadecimal, 16385 bytes.
    const std::string big(HttpServer::MaxBodyBytes + 1, 'x');
    const std::pair<std::string, int> cases[] = {
        {"\x16\x03\x01 not HTTP\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nCookie: " + big + "\r\n\r\n", 431},
        {"POST / HTTP/1.1\r\nContent-Length: 99999999999\r\n\r\n" + big, 413},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n4001\r\n" + big + "\r\n", 413},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1;" + big + big + big, 400},
    };
    for (const auto& [request, status] : cases) {
        RawHttp client;
        // A good call first shows that the connection worked, so the error after it can only come
        // from the bad request.
        EXPECT_EQ(client.Call("echo", "1").body, "POST1");
        client.Write(request);
        const RawHttp::Reply reply = client.Read();
        EXPECT_EQ(reply.status, status);
        EXPECT_THAT(reply.body, testing::HasSubstr(R"("message":")"));
        // No reply on the same connection shows that it was closed after the error, not kept for
        // another request.
        EXPECT_EQ(client.Call("echo").status, 0);
    }
}

TEST_F(HttpSockets, ASlowRequestIsCutOffHoweverSteadilyItTrickles) {
    Serve(std::chrono::milliseconds(300));
    RawHttp silent;
    RawHttp trickling;
    trickling.Write("POST / HTTP/1.1\r\nContent-Length: 16000\r\n\r\n");
    // Sends one body byte per poll, far too few to complete the 16000 announced, until a write
    // fails because the server has closed the connection. A deadline that restarted with every
    // byte would never end this.
    EXPECT_TRUE(WaitFor([&] { return !trickling.Write(" "); }));
    // This client has sent nothing until now, so the deadline must also cover a connection without
    // a request.
    EXPECT_EQ(silent.Call("echo").status, 0);
}

TEST_F(HttpSockets, OneAddressHoldingConnectionsOpenKeepsNobodyElseOut) {
    using Clock = std::chrono::steady_clock;
    Serve(std::chrono::seconds(60), 20);
    // Slow requests that never end, as many as the address may keep, and then more.
    std::vector<std::unique_ptr<RawHttp>> held;
    for (int i = 0; i < 20; ++i) {
        held.push_back(std::make_unique<RawHttp>());
        // Waiting for the reply makes sure that the server has counted this connection before the
        // next one opens.
        EXPECT_EQ(held.back()->Call("echo").status, 200);
        held.back()->Write("POST / HTTP/1.1\r\nContent-Length: 16000\r\n\r\n");
    }
    int refused = 0;
    // Each client lives for one call only, so the refused ones don't pile up; the 20 held
    // connections alone keep the address at its limit.
    for (int i = 0; i < 40; ++i) refused += RawHttp().Call("echo").status == 503;
    EXPECT_EQ(refused, 40);

    std::vector<Clock::duration> latencies;
    for (int i = 0; i < 50; ++i) {
        const auto start = Clock::now();
        RawHttp honest(0, "127.0.0.3");
        // Only served calls are recorded, so the size check below fails if even one of the 50 was
        // refused.
        if (honest.Call("echo", "1").body == "POST1") latencies.push_back(Clock::now() - start);
    }
    ASSERT_EQ(latencies.size(), 50);
    std::ranges::sort(latencies);
    EXPECT_LT(latencies.back(), std::chrono::seconds(1));
    // With 50 sorted samples, index 49 is the slowest one, the same value that was just checked
    // against a second.
    RecordProperty(
        "honest_p99_us",
        std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(latencies[49]).count()));

    // Room again once one is let go.
    held.pop_back();
    // Polls, since the server learns of the closed connection a little later than the client
    // closes it.
    EXPECT_TRUE(WaitFor([] { return RawHttp().Call("echo").status == 200; }));
}

TEST_F(HttpSockets, OverTlsTheConnectionsBeyondTheLimitAreToldSoToo) {
    const QTemporaryDir folder;
    const QString certificate = folder.filePath("cert.pem");
    const QString key = folder.filePath("key.pem");
    // Makes a self-signed certificate for this run; -nodes leaves the key without a passphrase,
    // which nobody could type here.
    ASSERT_TRUE(ChildProcess({"openssl", "req", "-x509", "-newkey", "ed25519", "-nodes", "-subj", "/CN=test",
                              "-keyout", key, "-out", certificate})
                    .Succeeds());
    server.emplace(HttpOptions{.listen = PrivateAddress(),
                               .certificateFile = certificate.toStdString(),
                               .keyFile = key.toStdString(),
                               .deadline = std::chrono::seconds(60),
                               .connectionsPerAddress = 2});
    server->Serve([](const HttpCall& call) { return HttpReply{200, call.method}; });
    const auto open = [] {
        auto socket = std::make_unique<QSslSocket>();
        // No authority has signed the certificate, so verification would fail the handshake.
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        socket->connectToHostEncrypted(QString::fromStdString(PrivateAddress().host), PrivateAddress().port);
        EXPECT_TRUE(socket->waitForEncrypted(10'000)) << socket->errorString().toStdString();
        return socket;
    };
    /// The status line and the body, as far as they came before the connection ended.
    const auto call = [&] {
        const auto socket = open();
        socket->write("GET /echo HTTP/1.1\r\nHost: test\r\n\r\n");
        QByteArray reply;
        // A refusal ends with the brace of its JSON and a served call with the echoed "GET", so
        // either one ends the reading, as does a closed connection or 10 s without data.
        while (!reply.contains("}") && !reply.contains("GET") && socket->waitForReadyRead(10'000))
            reply += socket->readAll();
        return reply.left(reply.indexOf("\r\n")) + " " + reply.mid(reply.indexOf("\r\n\r\n") + 4);
    };

    std::vector<std::unique_ptr<QSslSocket>> held;
    for (int i = 0; i < 2; ++i) held.push_back(open());
    for (int i = 0; i < 10; ++i) {
        // The handshake has to succeed even for a surplus connection, or the client would see a
        // TLS error in place of the 503 and its reason.
        EXPECT_EQ(call(),
                  R"(HTTP/1.1 503 Service Unavailable {"status":"error","message":"Too many connections"})");
    }
    held.pop_back();
    EXPECT_TRUE(WaitFor([&] { return call() == "HTTP/1.1 200 OK GET"; }));
}

TEST_F(HttpSockets, AFullServerClosesTheIdlestConnectionOfTheAddressThatHoldsTheMostForANewcomer) {
    // The limit of 100 per address is out of reach, so only the total of 6 decides here.
    Serve(std::chrono::seconds(60), 100, 6);
    // Four of one address and two of another take every place; the first one of the four is the idlest.
    std::vector<std::unique_ptr<RawHttp>> held;
    for (const char* from : {"127.0.0.5", "127.0.0.5", "127.0.0.5", "127.0.0.5", "127.0.0.6", "127.0.0.6"}) {
        held.push_back(std::make_unique<RawHttp>(0, from));
        ASSERT_EQ(held.back()->Call("echo").status, 200);
    }
    // Using all but the first again leaves held[0] as the one that has been idle longest.
    for (std::size_t i = 1; i < held.size(); ++i) ASSERT_EQ(held[i]->Call("echo").status, 200);

    // A newcomer is served, and the idlest of the four is closed for it.
    RawHttp newcomer(0, "127.0.0.7");
    EXPECT_EQ(newcomer.Call("echo", "1").body, "POST1");
    EXPECT_EQ(held[0]->Call("echo").status, 0);
    for (std::size_t i = 1; i < held.size(); ++i) EXPECT_EQ(held[i]->Call("echo").status, 200) << i;
    // One of an address that would then hold as many as the most is refused.
    held.push_back(std::make_unique<RawHttp>(0, "127.0.0.6"));
    EXPECT_EQ(held.back()->Call("echo").status, 503);
}

TEST_F(HttpSockets, AChatPeerThatFloodsWithPingsIsDroppedAndTheRestTalkOn) {
    Serve(std::chrono::seconds(60));
    RawWebSocket flooding;
    RawWebSocket reader;
    ASSERT_TRUE(flooding.IsOpen() && reader.IsOpen());
    // Stops early once a ping can no longer be sent, which is how the drop shows on the sending
    // side.
    for (int i = 0; i < 2000 && flooding.Ping(); ++i) {
    }
    EXPECT_EQ(flooding.Receive(), std::nullopt);
    reader.Send(R"({"type":"subscribe","channel":"en"})");
    // The second peer subscribes only after the flood, so the answer shows that the server still
    // works for it.
    EXPECT_THAT(reader.Receive(), testing::Optional(testing::HasSubstr("subscribed")));
}

}  // namespace
}  // namespace kestrun
