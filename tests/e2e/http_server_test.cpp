#include "server/net/http_server.h"

#include "game_test.h"
#include "support/headless.h"
#include "support/real_server.h"

namespace kestrun {
namespace {

class HttpSockets : public testing::Test {
protected:
    void Serve(std::chrono::milliseconds deadline) {
        server.emplace(HttpOptions{.listen = PrivateAddress(), .deadline = deadline});
        server->Serve([](const HttpCall& call) { return HttpReply{200, call.method + call.body}; });
    }

    std::optional<HttpServer> server;
};

TEST_F(HttpSockets, WhatIsNotASmallRequestIsRefusedAndCutOff) {
    Serve(std::chrono::seconds(60));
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
        EXPECT_EQ(client.Call("echo", "1").body, "POST1");
        client.Write(request);
        const RawHttp::Reply reply = client.Read();
        EXPECT_EQ(reply.status, status);
        EXPECT_THAT(reply.body, testing::HasSubstr(R"("message":")"));
        EXPECT_EQ(client.Call("echo").status, 0);
    }
}

TEST_F(HttpSockets, ASlowRequestIsCutOffHoweverSteadilyItTrickles) {
    Serve(std::chrono::milliseconds(300));
    RawHttp silent;
    RawHttp trickling;
    trickling.Write("POST / HTTP/1.1\r\nContent-Length: 16000\r\n\r\n");
    EXPECT_TRUE(WaitFor([&] { return !trickling.Write(" "); }));
    EXPECT_EQ(silent.Call("echo").status, 0);
}

}  // namespace
}  // namespace kestrun
