#pragma once

#include <deque>

#include "engine/net/http_client.h"
#include "server/api/api.h"

namespace kestrun {

/// Takes a game's requests straight to the real API, on the game's clock, unless a test steps in.
class FakeHttp : public HttpClient {
public:
    /// The server's clock, in seconds since 1970.
    static constexpr UnixTime Start = 1'800'000'000;
    static UnixTime Now();

    FakeHttp() {
        roomRecords.clock = Now;
        server.steadySeconds = [] { return Now() - Start; };
    }

    std::shared_ptr<HttpTransfer> Send(const HttpRequest& request) override;

    /// How many requests have had `text` in their address or body.
    int Count(const QString& text) const;
    /// Answers those that were held.
    void Release();
    /// Ends each held request whose time is up as the real client would, on the game's clock.
    void TimeOut();

    /// Shared with the rooms of a `FakeRealtime`, which tell it of their battles.
    RoomRecords roomRecords;
    Api server{{}, ":memory:", &roomRecords};
    std::vector<HttpRequest> sent;
    /// The next requests get these, and do not reach the server.
    std::deque<HttpResponse> scripted;
    bool isDown = false;
    /// Requests with this in their address get no answer until they are released.
    QString hold;
    /// Every request waits, as for a server that has stopped answering.
    bool stalls = false;

private:
    HttpResponse Answer(const HttpRequest& request);

    struct Held {
        HttpRequest request;
        std::shared_ptr<HttpTransfer> transfer;
        double deadline;
    };
    std::vector<Held> held;
};

}  // namespace kestrun
