#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "protocol/address.h"

namespace kestrun {

struct HttpCall {
    std::string method;
    /// The path with its query.
    std::string target;
    std::string body;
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
    /// Open connections, chat included, from one address: enough for a household or the players behind
    /// one carrier's shared address, and few enough that one machine cannot take every slot.
    int connectionsPerAddress = 256;
};

/// Serves from one network thread, and calls the handler, one request at a time, on another.
class HttpServer {
public:
    using Handler = std::function<HttpReply(const HttpCall&)>;

    static constexpr std::size_t MaxBodyBytes = 16 << 10;

    /// Takes the port, or throws a `StartError`. Callers wait until `Serve`.
    explicit HttpServer(const HttpOptions& options);
    ~HttpServer();

    void Serve(Handler handler);

private:
    class Listener;
    std::unique_ptr<Listener> listener;
};

}  // namespace kestrun
