/*
 * Carries text between clients' sockets and the chat relay, once between frames. Open makes a Line
 * that enters itself in the network's map, and Deliver then takes the lines through three passes:
 * connecting, handing sent text to the relay, and telling clients what came of it. SendText and
 * the relay's Send only fill queues, and End only marks the line, so the callbacks wait for their
 * pass.
 */
#include "support/fake_web_socket_network.h"

#include <deque>

#include "engine/application.h"

namespace kestrun {

/// A client's end of one connection.
class FakeWebSocketNetwork::Line : public WebSocket {
public:
    Line(FakeWebSocketNetwork& network, Events events)
        : network(network), events(std::move(events)), peer(++network.lastPeer), startedAt(App().time.real) {
        network.lines[peer] = this;
    }
    ~Line() override {
        // Removed first, so that whatever the relay sends or drops during OnClosed no longer finds
        // this line.
        network.lines.erase(peer);
        if (state == State::Open || (state == State::Ending && wasOpen)) network.relay.OnClosed(peer);
    }

    bool IsOpen() const override { return state == State::Open; }
    bool SendText(const QString& text) override {
        if (state != State::Open) return false;
        outbox.push_back(text.toStdString());
        return true;
    }

    // Ending lasts from End until Tell has told both sides; wasOpen remembers meanwhile whether
    // the relay knew of the peer.
    enum class State { Connecting, Open, Ending, Ended };

    /// Ends it at the next delivery, on both sides, as the relay must not hear of it inside its own call.
    void End(const QString& error) {
        if (state == State::Ended || state == State::Ending) return;
        wasOpen = state == State::Open;
        state = State::Ending;
        endError = error;
        outbox.clear();
        inbox.clear();
    }

    /// The connect's outcome, once it is due.
    void Progress() {
        // Down or not is decided when the connect is due, not when it was asked for. With
        // connectSeconds at 0 that is the next delivery.
        if (state != State::Connecting || App().time.real - startedAt < network.connectSeconds) return;
        if (network.isDown) return End("Connection refused");
        state = State::Open;
        network.relay.OnOpened(peer);
        hasNews = true;
    }

    void Serve() {
        // The batch is moved out first because OnFrame can lead to Drop, whose End clears the
        // outbox. The state is looked at again for each text for the same reason.
        for (const std::string& text : std::exchange(outbox, {})) {
            network.received.push_back(text);
            if (state == State::Open) network.relay.OnFrame(peer, text, true, App().time.real);
        }
    }

    void Tell() {
        // Each event may be the last thing this line lives to see.
        if (std::exchange(hasNews, false) && events.opened) events.opened();
        while (state == State::Open && !inbox.empty()) {
            const QString text = QString::fromStdString(*inbox.front());
            inbox.pop_front();
            if (events.received) events.received(text);
        }
        if (state == State::Ending) {
            // Set before the callbacks, so that a line destroyed by its ended handler does not
            // report OnClosed a second time.
            state = State::Ended;
            if (wasOpen) network.relay.OnClosed(peer);
            if (events.ended) events.ended(endError);
        }
    }

    FakeWebSocketNetwork& network;
    Events events;
    WebSocketPeer peer;
    double startedAt;
    State state = State::Connecting;
    bool hasNews = false;
    bool wasOpen = false;
    QString endError;
    std::vector<std::string> outbox;
    std::deque<SharedText> inbox;
};

FakeWebSocketNetwork::~FakeWebSocketNetwork() {
    for (auto& [peer, line] : lines) line->state = Line::State::Ended;
}

std::unique_ptr<WebSocket> FakeWebSocketNetwork::Open(const QUrl& url, WebSocket::Events events) {
    // Asked for at every Open, but the unique connection keeps Deliver to one run per signal.
    connect(&App(), &Application::BetweenFrames, this, &FakeWebSocketNetwork::Deliver, Qt::UniqueConnection);
    attempts.push_back(url);
    return std::make_unique<Line>(*this, std::move(events));
}

void FakeWebSocketNetwork::CutAll() {
    for (auto& [peer, line] : lines) line->End({});
}

int FakeWebSocketNetwork::Count(std::string_view text) const {
    return static_cast<int>(std::ranges::count_if(
        received, [text](const std::string& frame) { return frame.find(text) != std::string::npos; }));
}

int FakeWebSocketNetwork::OpenCount() const {
    return static_cast<int>(
        std::ranges::count_if(lines, [](const auto& line) { return line.second->IsOpen(); }));
}

void FakeWebSocketNetwork::Send(WebSocketPeer peer, const SharedText& text) {
    if (const auto found = lines.find(peer); found != lines.end() && found->second->IsOpen()) {
        found->second->inbox.push_back(text);
    }
}

void FakeWebSocketNetwork::Drop(WebSocketPeer peer) {
    if (const auto found = lines.find(peer); found != lines.end())
        found->second->End("Dropped by the server");
}

void FakeWebSocketNetwork::Deliver() {
    const auto each = [this](auto work) {
        // The ids are copied and looked up anew because the work may destroy lines or open others,
        // which changes the map.
        std::vector<WebSocketPeer> peers;
        for (const auto& [peer, line] : lines) peers.push_back(peer);
        for (const WebSocketPeer peer : peers) {
            if (const auto found = lines.find(peer); found != lines.end()) work(*found->second);
        }
    };
    // Each pass finishes for all lines before the next. If A's text makes the relay send to B,
    // Serve fills B's inbox and Tell delivers it in the same run, whatever their order. Text sent
    // from a handler in Tell waits for the next run.
    each([](Line& line) { line.Progress(); });
    each([](Line& line) { line.Serve(); });
    each([](Line& line) { line.Tell(); });
}

}  // namespace kestrun
