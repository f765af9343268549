#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "protocol/address.h"

namespace kestrun {

class RoomRecords;

struct HttpCall {
    std::string method;
    /// The path with its query.
    std::string target;
    std::string body;
    /// The address that it came from, as text.
    std::string from{};
};

/// The body is always JSON.
struct HttpReply {
    int status = 200;
    std::string body;

    static HttpReply Error(int status, const std::string& message);
};

struct HttpOptions {
    Address listen;
    /// PEM files; with them the server speaks HTTPS.
    std::string certificateFile{};
    std::string keyFile{};
    /// For a whole request to arrive, and again for its reply to be taken.
    std::chrono::milliseconds deadline = std::chrono::seconds(10);
    /// Open connections, chat included, from one address: enough for the hundreds of players behind one
    /// carrier's shared address. When all the server's are taken, a newcomer from an address that holds
    /// fewer takes the place of the idlest connection of the address that holds the most.
    int connectionsPerAddress = 2000;
    /// Open connections in all.
    int maxConnections = 10'000;
};

/// Serves from one network thread, and calls the handler, one request at a time, on another, which takes
/// the addresses with requests waiting in turn: one address's queue delays another's request by one call.
class HttpServer {
public:
    using Handler = std::function<HttpReply(const HttpCall&)>;

    static constexpr std::size_t MaxBodyBytes = 16 << 10;

    /// Takes the port, or throws a `StartError`. Callers wait until `Serve`. With `records`, a chat peer
    /// proves its id with their tickets, as in the realtime chat.
    explicit HttpServer(const HttpOptions& options, const RoomRecords* records = nullptr);
    ~HttpServer();

    void Serve(Handler handler);

private:
    class Listener;
    std::unique_ptr<Listener> listener;
};

}  // namespace kestrun
