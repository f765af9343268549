#include "server/net/http_server.h"

// Before Asio, which uses it without including it.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/json/serialize.hpp>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <condition_variable>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "server/chat/web_socket_chat_relay.h"
#include "server/errors.h"

namespace kestrun {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using asio::use_awaitable;
using asio::ip::tcp;

constexpr std::string_view WebSocketPath = "/ws";
/// A peer that stops reading fills this, then its queue, and is dropped; the kernel's own buffer would
/// otherwise take megabytes.
constexpr int WebSocketSendBufferBytes = 64 << 10;

/// Written at once only while the kernel holds less than this unsent, so that a write never stops part
/// way, where the stream's own replies to pings could come between its halves.
constexpr int WriteAtOnceBelowBytes = 16 << 10;

/// A server's text frame, unmasked and whole: built once for every subscriber that it goes to.
std::string TextFrame(std::string_view text) {
    std::string frame = {'\x81'};
    const std::uint64_t size = text.size();
    if (size < 126) {
        frame += static_cast<char>(size);
    } else if (size < 65536) {
        frame += {'\x7e', static_cast<char>(size >> 8), static_cast<char>(size & 255)};
    } else {
        frame += '\x7f';
        for (int shift = 56; shift >= 0; shift -= 8) frame += static_cast<char>(size >> shift & 255);
    }
    frame += text;
    return frame;
}

/// What the kernel holds of a socket's writes, not yet sent; a closed socket or a failure counts as full.
int UnsentBytes(tcp::socket& socket) {
    int unsent = 0;
    const bool isKnown = socket.is_open() && ioctl(socket.native_handle(), SIOCOUTQ, &unsent) == 0;
    return isKnown ? unsent : std::numeric_limits<int>::max();
}

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool IsWebSocketRequest(const http::request<http::string_body>& request) {
    const std::string_view target = request.target();
    return websocket::is_upgrade(request) && target.substr(0, target.find('?')) == WebSocketPath;
}

std::optional<asio::ssl::context> LoadCertificate(const HttpOptions& options) {
    if (options.certificateFile.empty()) return std::nullopt;
    asio::ssl::context tls(asio::ssl::context::tls_server);
    SSL_CTX_set_min_proto_version(tls.native_handle(), TLS1_2_VERSION);
    beast::error_code failure;
    tls.use_certificate_chain_file(options.certificateFile, failure);
    if (failure) throw StartError("Cannot read a certificate from '" + options.certificateFile + "'.");
    tls.use_private_key_file(options.keyFile, asio::ssl::context::pem, failure);
    if (failure || !SSL_CTX_check_private_key(tls.native_handle())) {
        throw StartError("Cannot read the certificate's key from '" + options.keyFile + "'.");
    }
    return tls;
}

/// Or a browser that the game starts would hold on to our port.
void KeepFromChildProcesses(int socket) {
    fcntl(socket, F_SETFD, FD_CLOEXEC);
}

/// Nothing when the peer has gone, or has taken too long to deserve an answer.
std::optional<HttpReply> ExplainUnreadable(const beast::error_code& failure) {
    if (failure == http::error::body_limit) return HttpReply::Error(413, "Request body too large");
    if (failure == http::error::header_limit) return HttpReply::Error(431, "Request header too large");
    const bool isMalformed = failure.category() == make_error_code(http::error::bad_method).category() &&
                             failure != http::error::end_of_stream;
    return isMalformed ? std::optional(HttpReply::Error(400, "Malformed request")) : std::nullopt;
}

}  // namespace

/// Runs jobs one at a time on a thread of its own, taking the addresses that have jobs waiting in turn.
class FairWorker {
public:
    using Job = std::function<void()>;

    FairWorker() : thread([this] { Run(); }) {}
    ~FairWorker() {
        {
            const std::scoped_lock locked(lock);
            isStopping = true;
        }
        wake.notify_one();
        thread.join();
    }

    void Push(const asio::ip::address& from, Job job) {
        {
            const std::scoped_lock locked(lock);
            std::deque<Job>& queue = queues[from];
            if (queue.empty()) turns.push_back(from);
            queue.push_back(std::move(job));
        }
        wake.notify_one();
    }

private:
    void Run() {
        for (;;) {
            Job job;
            {
                std::unique_lock locked(lock);
                wake.wait(locked, [this] { return isStopping || !turns.empty(); });
                if (isStopping) return;
                const asio::ip::address from = turns.front();
                turns.pop_front();
                const auto queue = queues.find(from);
                job = std::move(queue->second.front());
                queue->second.pop_front();
                if (queue->second.empty()) {
                    queues.erase(queue);
                } else {
                    turns.push_back(from);
                }
            }
            job();
        }
    }

    std::mutex lock;
    std::condition_variable wake;
    std::map<asio::ip::address, std::deque<Job>> queues;
    std::deque<asio::ip::address> turns;
    bool isStopping = false;
    std::thread thread;
};

HttpReply HttpReply::Error(int status, const std::string& message) {
    return {status, serialize(boost::json::object{{"status", "error"}, {"message", message}})};
}

/// The network thread's own: every connection's chat goes through one relay, one event at a time.
class HttpServer::Listener : public WebSocketPeers {
public:
    Listener(const HttpOptions& options, const RoomRecords* records)
        : relay(*this, records),
          deadline(options.deadline),
          connectionsPerAddress(options.connectionsPerAddress),
          maxConnections(options.maxConnections),
          tls(LoadCertificate(options)) {
        try {
            acceptor =
                tcp::acceptor(network, {asio::ip::make_address(options.listen.host), options.listen.port});
            KeepFromChildProcesses(acceptor.native_handle());
        } catch (const beast::system_error& error) {
            const std::string reason =
                "Cannot listen on " + options.listen.ToString() + ": " + error.code().message() + ".";
            if (error.code() == asio::error::address_in_use) throw PortTaken(reason);
            throw StartError(reason);
        }
    }

    ~Listener() override {
        network.stop();
        if (networkThread.joinable()) networkThread.join();
        worker.reset();
    }

    void Serve(Handler newHandler) {
        handler = std::move(newHandler);
        co_spawn(network, Accept(), asio::detached);
        networkThread = std::thread([this] { network.run(); });
    }

private:
    /// What the server may need to know of each connection, to choose one to close.
    struct OpenConnection {
        asio::ip::address from;
        double lastActive = 0;
        std::function<void()> close;
        bool isClosing = false;
    };

    asio::awaitable<void> Accept() {
        asio::steady_timer pause(network);
        for (;;) {
            beast::error_code failure;
            tcp::socket socket = co_await acceptor.async_accept(redirect_error(use_awaitable, failure));
            if (failure) {
                // Out of descriptors, most likely, which only time mends.
                pause.expires_after(std::chrono::milliseconds(50));
                co_await pause.async_wait(use_awaitable);
            } else {
                beast::error_code unknown;
                const asio::ip::address from = socket.remote_endpoint(unknown).address();
                const auto held = connectionsByAddress.find(from);
                const int fromThere = held == connectionsByAddress.end() ? 0 : held->second;
                if (fromThere >= connectionsPerAddress ||
                    (connections >= maxConnections && !MakeRoomFor(fromThere))) {
                    co_spawn(network, Refuse(std::move(socket)), asio::detached);
                    continue;
                }
                ++connections;
                ++connectionsByAddress[from];
                const std::uint64_t id = ++lastConnection;
                // Whatever goes wrong on a connection throws, and ends only that one.
                co_spawn(network, Open(std::move(socket), id, from),
                         [this, from, id](const std::exception_ptr&) {
                             --connections;
                             if (--connectionsByAddress[from] <= 0) connectionsByAddress.erase(from);
                             open.erase(id);
                         });
            }
        }
    }

    /// Closes the idlest connection of the address that holds the most, unless that is a newcomer's own
    /// address, which holds `fromThere`, or would hold as many.
    bool MakeRoomFor(int fromThere) {
        const auto most = std::ranges::max_element(connectionsByAddress, {},
                                                   &decltype(connectionsByAddress)::value_type::second);
        if (most == connectionsByAddress.end() || most->second <= fromThere + 1) return false;
        OpenConnection* idlest = nullptr;
        for (auto& [id, connection] : open) {
            if (connection.from == most->first && !connection.isClosing &&
                (!idlest || connection.lastActive < idlest->lastActive))
                idlest = &connection;
        }
        if (!idlest) return false;
        idlest->isClosing = true;
        idlest->close();
        return true;
    }

    /// Says plainly that there is no room, where the client can read it, and closes: over TLS too, since a
    /// client cannot tell a connection cut during its handshake from a broken server. The whole exchange
    /// has a second.
    asio::awaitable<void> Refuse(tcp::socket socket) {
        KeepFromChildProcesses(socket.native_handle());
        beast::tcp_stream plain(std::move(socket));
        plain.expires_after(std::chrono::seconds(1));
        beast::error_code failure;
        if (tls) {
            beast::ssl_stream<beast::tcp_stream&> secure(plain, *tls);
            co_await secure.async_handshake(asio::ssl::stream_base::server,
                                            redirect_error(use_awaitable, failure));
            if (!failure) co_await SayTooManyConnections(secure);
        } else {
            co_await SayTooManyConnections(plain);
        }
        plain.socket().shutdown(tcp::socket::shutdown_both, failure);
    }

    /// After the request's head: closing on it unread would reset the connection, and the reply with it.
    template <class Stream>
    static asio::awaitable<void> SayTooManyConnections(Stream& stream) {
        beast::flat_buffer input;
        http::request_parser<http::empty_body> request;
        beast::error_code ignored;
        co_await http::async_read_header(stream, input, request, redirect_error(use_awaitable, ignored));
        http::response<http::string_body> response(http::status::service_unavailable, 11,
                                                   HttpReply::Error(503, "Too many connections").body);
        response.set(http::field::content_type, "application/json");
        response.keep_alive(false);
        response.prepare_payload();
        co_await http::async_write(stream, response, redirect_error(use_awaitable, ignored));
    }

    asio::awaitable<void> Open(tcp::socket socket, std::uint64_t id, asio::ip::address from) {
        KeepFromChildProcesses(socket.native_handle());
        socket.set_option(tcp::no_delay(true));
        beast::tcp_stream plain(std::move(socket));
        OpenConnection& connection = open[id];
        connection.from = from;
        connection.lastActive = SteadySeconds();
        connection.close = [&plain] {
            beast::error_code ignored;
            plain.socket().close(ignored);
        };
        if (tls) {
            plain.expires_after(deadline);
            beast::ssl_stream<beast::tcp_stream&> secure(plain, *tls);
            co_await secure.async_handshake(asio::ssl::stream_base::server, use_awaitable);
            co_await Converse(secure, connection);
        } else {
            co_await Converse(plain, connection);
        }

        // Closing on unread input would reset the connection, and with it a refusal still on its way.
        plain.socket().shutdown(tcp::socket::shutdown_send);
        char unread[1024];
        for (std::size_t total = 0; total < 64 * MaxBodyBytes;) {
            total += co_await plain.async_read_some(asio::buffer(unread), use_awaitable);
        }
    }

    template <class Stream>
    asio::awaitable<void> Converse(Stream& stream, OpenConnection& connection) {
        beast::flat_buffer input(2 * MaxBodyBytes);
        for (bool keepAlive = true; keepAlive;) {
            http::request_parser<http::string_body> parser;
            parser.body_limit(MaxBodyBytes);
            beast::error_code failure;
            beast::get_lowest_layer(stream).expires_after(deadline);
            co_await http::async_read(stream, input, parser, redirect_error(use_awaitable, failure));
            connection.lastActive = SteadySeconds();

            if (!failure && IsWebSocketRequest(parser.get())) {
                co_await Relay(stream, parser.release(), connection);
                co_return;
            }

            std::optional<HttpReply> reply;
            if (failure) {
                reply = ExplainUnreadable(failure);
            } else {
                auto& request = parser.get();
                HttpCall call{request.method_string(), request.target(), std::move(request.body()),
                              connection.from.to_string()};
                reply = co_await Handle(connection.from, std::move(call));
            }
            if (!reply) break;

            // A client that asked for the head alone would take our body for its next reply.
            keepAlive = !failure && parser.keep_alive() && parser.get().method() != http::verb::head;
            http::response<http::string_body> response(http::int_to_status(reply->status), 11,
                                                       std::move(reply->body));
            response.set(http::field::content_type, "application/json");
            response.keep_alive(keepAlive);
            response.prepare_payload();
            beast::get_lowest_layer(stream).expires_after(deadline);
            co_await http::async_write(stream, response, use_awaitable);
        }
    }

    /// On the worker, in the turn of the call's address; the answer comes back on the network thread.
    asio::awaitable<HttpReply> Handle(const asio::ip::address& from, HttpCall call) {
        return asio::async_initiate<decltype(use_awaitable), void(HttpReply)>(
            [this, from](auto done, HttpCall call) {
                auto shared = std::make_shared<decltype(done)>(std::move(done));
                worker->Push(from, [this, shared, call = std::move(call)] {
                    HttpReply reply = handler(call);
                    asio::post(network,
                               [shared, reply = std::move(reply)]() mutable { (*shared)(std::move(reply)); });
                });
            },
            use_awaitable, std::move(call));
    }

    /// One chat connection: it reads here, and writes its queue on a routine of its own.
    struct Session {
        explicit Session(asio::io_context& network) : wake(network) {}
        OutgoingFrames frames;
        asio::steady_timer wake;
        std::function<void()> close;
        /// The connection's socket where a frame may go straight to it, without TLS; else null. Asked
        /// whether it is open at each write, and its number never kept: the stream closes the socket
        /// itself after a close, and the number may then belong to a newer connection.
        tcp::socket* plainSocket = nullptr;
        /// What a write at once left unwritten, which goes out before anything else.
        std::string unwritten;
        bool isWriting = false;
        bool isClosing = false;
    };

    template <class Stream>
    asio::awaitable<void> Relay(Stream& stream, http::request<http::string_body> request,
                                OpenConnection& connection) {
        auto& tcp = beast::get_lowest_layer(stream);
        tcp.expires_never();
        tcp.socket().set_option(asio::socket_base::send_buffer_size(WebSocketSendBufferBytes));
        websocket::stream<Stream&> socket(stream);
        socket.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        socket.read_message_max(WebSocketChatRelay::MaxMessageBytes);
        co_await socket.async_accept(request, use_awaitable);

        const WebSocketPeer peer = ++lastPeer;
        Session session(network);
        if constexpr (std::is_same_v<Stream, beast::tcp_stream>) session.plainSocket = &tcp.socket();
        // Pings are answered by the stream itself, and must cost what other frames cost.
        socket.control_callback(
            [this, peer, &session](websocket::frame_type kind, beast::string_view payload) {
                relay.OnControlFrame(peer, payload.size(), SteadySeconds());
                // The stream answers a ping or a close itself, past our writes at once. Should its answer
                // wait behind a write, or find the socket nearly full, it could stop part way and have one
                // of ours come between its halves: that connection's frames then all go through the stream.
                if (kind != websocket::frame_type::pong && session.plainSocket &&
                    (session.isWriting || !session.frames.IsEmpty() || !session.unwritten.empty() ||
                     UnsentBytes(*session.plainSocket) >= WriteAtOnceBelowBytes))
                    session.plainSocket = nullptr;
            });
        session.close = [&tcp] {
            beast::error_code ignored;
            tcp.socket().close(ignored);
        };
        sessions.emplace(peer, &session);
        relay.OnOpened(peer);

        asio::steady_timer writerEnded(network, asio::steady_timer::time_point::max());
        bool isWriterRunning = true;
        co_spawn(network, WriteQueue(socket, tcp, session), [&](const std::exception_ptr&) {
            isWriterRunning = false;
            writerEnded.cancel();
            Drop(peer);
        });
        beast::error_code failure;
        for (beast::flat_buffer input; !failure; input.clear()) {
            co_await socket.async_read(input, redirect_error(use_awaitable, failure));
            connection.lastActive = SteadySeconds();
            if (!failure)
                relay.OnFrame(peer, beast::buffers_to_string(input.data()), socket.got_text(),
                              SteadySeconds());
        }
        // Gone from every channel before anything else happens to them.
        relay.OnClosed(peer);
        sessions.erase(peer);
        session.isClosing = true;
        session.close();
        session.wake.cancel();
        if (isWriterRunning) co_await writerEnded.async_wait(redirect_error(use_awaitable, failure));
    }

    template <class Socket>
    asio::awaitable<void> WriteQueue(Socket& socket, beast::tcp_stream& tcp, Session& session) {
        for (;;) {
            while (session.frames.IsEmpty() && session.unwritten.empty() && !session.isClosing) {
                session.wake.expires_at(asio::steady_timer::time_point::max());
                beast::error_code woken;
                co_await session.wake.async_wait(redirect_error(use_awaitable, woken));
            }
            if (session.isClosing) co_return;
            session.isWriting = true;
            if (!session.unwritten.empty()) {
                const std::string rest = std::exchange(session.unwritten, {});
                co_await asio::async_write(tcp.socket(), asio::buffer(rest), use_awaitable);
            } else {
                const SharedText text = session.frames.Front();
                co_await socket.async_write(asio::buffer(*text), use_awaitable);
                session.frames.Pop();
            }
            session.isWriting = false;
        }
    }

    void Send(WebSocketPeer peer, const SharedText& text) override {
        const auto found = sessions.find(peer);
        if (found == sessions.end()) return;
        Session& session = *found->second;
        if (session.isClosing) return;
        if (WriteAtOnce(session, text)) return;
        if (!session.frames.Push(text)) return Drop(peer);
        session.wake.cancel();
    }

    /// Straight to the socket, when nothing waits before it and the kernel has room: no wake-up of the
    /// writer, and the frame built once for every peer it goes to. False when it must be queued.
    bool WriteAtOnce(Session& session, const SharedText& text) {
        if (!session.plainSocket || !session.plainSocket->is_open() || session.isWriting ||
            !session.frames.IsEmpty() || !session.unwritten.empty())
            return false;
        if (UnsentBytes(*session.plainSocket) >= WriteAtOnceBelowBytes) return false;
        if (text != framedText) {
            framedText = text;
            frame = TextFrame(*text);
        }
        const ssize_t sent = ::send(session.plainSocket->native_handle(), frame.data(), frame.size(),
                                    MSG_DONTWAIT | MSG_NOSIGNAL);
        // Full, or broken: the writer waits for room, or finds the fault and drops the peer.
        if (sent <= 0) return false;
        if (static_cast<std::size_t>(sent) < frame.size()) {
            session.unwritten = frame.substr(static_cast<std::size_t>(sent));
            session.wake.cancel();
        }
        return true;
    }

    void Drop(WebSocketPeer peer) override {
        const auto found = sessions.find(peer);
        if (found == sessions.end()) return;
        found->second->isClosing = true;
        found->second->close();
        found->second->wake.cancel();
    }

    WebSocketChatRelay relay;
    std::chrono::milliseconds deadline;
    int connectionsPerAddress;
    int maxConnections;
    std::optional<asio::ssl::context> tls;
    Handler handler;
    int connections = 0;
    std::map<asio::ip::address, int> connectionsByAddress;
    std::unordered_map<std::uint64_t, OpenConnection> open;
    std::uint64_t lastConnection = 0;
    std::unordered_map<WebSocketPeer, Session*> sessions;
    /// The last message framed, and its frame, which the next peers that it goes to share.
    SharedText framedText;
    std::string frame;
    WebSocketPeer lastPeer = 0;
    std::unique_ptr<FairWorker> worker = std::make_unique<FairWorker>();
    asio::io_context network{1};
    tcp::acceptor acceptor{network};
    std::thread networkThread;
};

HttpServer::HttpServer(const HttpOptions& options, const RoomRecords* records)
    : listener(std::make_unique<Listener>(options, records)) {}

HttpServer::~HttpServer() = default;

void HttpServer::Serve(Handler handler) {
    listener->Serve(std::move(handler));
}

}  // namespace kestrun
