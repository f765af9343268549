/*
 * Turns the chat connection's traffic into ordered calls on the listener. `Service` drives it:
 * `Poll` calls back into `OnConnected`, `OnMessage` and `OnDisconnected`, which change the state
 * and queue notices, and once polling is over the notices run one by one. A connection starts in
 * `ConnectUsingSettings`, says hello when the transport is up, and can chat once the welcome has
 * come. Failures found on the way only set `endedBy`; `Service` then closes the connection through
 * `End`, so it is never destroyed inside its own `Poll`.
 */
#include "services/chat/chat_client.h"

#include "engine/application.h"
#include "engine/text.h"
#include "services/realtime/server_clock.h"
#include "services/rooms/room_client.h"

namespace kestrun {
namespace {

/// More than a connection's worth of the service's rate: a server that sends more breaks the protocol.
constexpr std::size_t MaxHeldNotices = 4096;

QString ToQString(const std::string& text) {
    return QString::fromStdString(text);
}

QStringList ToQStrings(const std::vector<std::string>& texts) {
    QStringList list;
    for (const std::string& text : texts) list << ToQString(text);
    return list;
}

/// Empty when any is not a good name.
std::vector<std::string> ChannelNames(const QStringList& channels) {
    std::vector<std::string> names;
    for (const QString& channel : channels) {
        names.push_back(channel.toStdString());
        // One bad name refuses the whole request: `Subscribe` and `Unsubscribe` take an empty
        // result as a refusal, and an empty list ends the same way.
        if (!chat::IsGoodName(names.back(), chat::MaxChannelNameBytes)) return {};
    }
    return names;
}

}  // namespace

// `Service` holds its own reference to this flag, so it can still read it after a listener has
// destroyed the client.
ChatClient::~ChatClient() {
    *isAlive = false;
}

void ChatClient::ServeBetweenFrames() {
    connect(&App(), &Application::BetweenFrames, this, &ChatClient::Service);
}

// Everything is checked before anything changes, so a refusal leaves the old settings and state as
// they were. The hello is encoded here just to measure it; the one that is sent is built again in
// `OnConnected`.
bool ChatClient::ConnectUsingSettings(const Settings& newSettings) {
    if (state != State::Uninitialized && state != State::Disconnected) return false;
    const chat::Hello hello = MakeHello(newSettings);
    if (IsBlank(newSettings.appId) || !chat::IsGoodName(hello.userId, chat::MaxUserIdBytes) ||
        wire::Encode(chat::ClientMessage{hello}).size() > MaxMessageBytes) {
        return false;
    }
    settings = newSettings;
    heldChannels.clear();
    confirmedChannels.clear();
    endedBy.reset();
    // One clock for both waits: the time limit in `Service` covers connecting and the answer to
    // the hello together, and is not restarted between them.
    connectStartedAt = network.Now();
    connection = network.Connect(RealtimeService::Chat);
    SetState(State::ConnectingToServer);
    return true;
}

chat::Hello ChatClient::MakeHello(const Settings& with) const {
    return {{with.appId.toStdString(), with.fixedRegion.toStdString(), with.appVersion.toStdString()},
            authUserId.toStdString()};
}

void ChatClient::Disconnect() {
    if (!connection) return;
    // Drops what the listener has not heard yet, such as messages already received. What it hears
    // next is `Disconnecting`, `Disconnected` and `OnDisconnected`, from the next `Service`.
    notices.clear();
    SetState(State::Disconnecting);
    End(DisconnectCause::ClosedByClient);
}

void ChatClient::Service() {
    const std::shared_ptr<bool> alive = isAlive;
    if (connection) {
        connection->Poll(*this);
        // Read after polling, so a welcome that arrives in this very poll still counts, however
        // late. A cause that polling has already set is kept over the timeout.
        const bool isWaiting = state == State::ConnectingToServer || state == State::Authenticating;
        if (isWaiting && !endedBy &&
            MillisecondsBetween(connectStartedAt, network.Now()) > SilenceLimit.count())
            endedBy = DisconnectCause::Timeout;
        if (endedBy) End(*endedBy);
    }
    while (!notices.empty()) {
        // Moved out and removed before it runs, since the notice may call `Disconnect`, which
        // clears the queue, or destroy the client and the queue with it. Notices that it adds are
        // told in this same loop.
        const std::function<void()> notice = std::move(notices.front());
        notices.pop_front();
        notice();
        // From here on no member may be touched if the listener has destroyed the client.
        if (!*alive) return;
    }
}

// The one way out of a connection, for this client's own wish and for failures alike. The state
// changes before `OnDisconnected` is queued, so a listener can connect again from inside that
// call.
void ChatClient::End(DisconnectCause cause) {
    connection.reset();
    endedBy.reset();
    heldChannels.clear();
    confirmedChannels.clear();
    // A lost connection is the weather, which the state change already tells; being refused is an error.
    const bool isRefused = cause == DisconnectCause::BrokeRules || cause == DisconnectCause::ServerFull;
    if (cause != DisconnectCause::ClosedByClient) {
        Log(isRefused ? LogLevel::Error : LogLevel::Warning, "Disconnected: " + ToString(cause));
    }
    SetState(State::Disconnected);
    notices.emplace_back([this] { listener.OnDisconnected(); });
}

void ChatClient::OnConnected(PeerId /*peer*/) {
    if (state != State::ConnectingToServer) return;
    SetState(State::Authenticating);
    Send(MakeHello(settings));
    if (!ticket.empty()) Send(chat::Prove{ticket});
}

void ChatClient::SetTicket(std::string newTicket) {
    ticket = std::move(newTicket);
    // After the hello, which the service must hear first.
    const bool isPastHello = state == State::Authenticating || state == State::ConnectedToFrontEnd;
    // While still connecting the ticket is only stored, and `OnConnected` sends it after the
    // hello.
    if (isPastHello && !ticket.empty()) Send(chat::Prove{ticket});
}

void ChatClient::OnMessage(PeerId /*peer*/, std::string_view bytes) {
    // One poll can deliver more messages after the one that broke the rules; they are ignored.
    if (endedBy) return;
    const auto message = wire::Decode<chat::ServerMessage>(bytes);
    // Notices pile up only while polling, as `Service` empties the queue afterwards. The bound
    // keeps one poll from filling memory without end.
    if (!message || !IsWithinBounds(*message) || notices.size() >= MaxHeldNotices) {
        Log(LogLevel::Error, "The chat service broke the protocol");
        endedBy = DisconnectCause::BrokeRules;
        return;
    }
    std::visit([this](const auto& content) { Handle(content); }, *message);
}

void ChatClient::OnDisconnected(PeerId /*peer*/, DisconnectCause cause) {
    // The first cause wins: a broken protocol is not renamed by the disconnection that follows it.
    if (!endedBy) endedBy = cause;
}

bool ChatClient::IsWithinBounds(const chat::ServerMessage& message) const {
    // Fewer results than channels is allowed, and `Handle` reads the missing ones as successes.
    // Senders and messages below are matched by index, so their counts must be equal.
    if (const auto* subscribed = std::get_if<chat::Subscribed>(&message))
        return subscribed->results.size() <= subscribed->channels.size();
    if (const auto* batch = std::get_if<chat::ChannelMessages>(&message))
        return batch->senders.size() == batch->messages.size();
    return true;
}

void ChatClient::Handle(const chat::Welcome& /*welcome*/) {
    if (state != State::Authenticating) return;
    SetState(State::ConnectedToFrontEnd);
    notices.emplace_back([this] { listener.OnConnected(); });
}

// With channels a, b, c and results true, false, a and c become confirmed, and b gives its place
// back. A refusal does not remove a channel that was confirmed before. The listener gets the
// results as they came, so it too may see fewer results than channels.
void ChatClient::Handle(const chat::Subscribed& subscribed) {
    for (std::size_t i = 0; i < subscribed.channels.size(); ++i) {
        const std::string& channel = subscribed.channels[i];
        if (i >= subscribed.results.size() || subscribed.results[i]) {
            heldChannels.insert(channel);
            confirmedChannels.insert(channel);
        } else if (!confirmedChannels.contains(channel)) {
            heldChannels.erase(channel);
        }
    }
    const QList<bool> results(subscribed.results.begin(), subscribed.results.end());
    notices.emplace_back([this, channels = ToQStrings(subscribed.channels), results] {
        listener.OnSubscribed(channels, results);
    });
}

void ChatClient::Handle(const chat::Unsubscribed& unsubscribed) {
    for (const std::string& channel : unsubscribed.channels) {
        heldChannels.erase(channel);
        confirmedChannels.erase(channel);
    }
    notices.emplace_back(
        [this, channels = ToQStrings(unsubscribed.channels)] { listener.OnUnsubscribed(channels); });
}

void ChatClient::Handle(const chat::ChannelMessages& batch) {
    // The notice keeps a copy, because the decoded message is gone when `OnMessage` returns.
    notices.emplace_back([this, batch] {
        listener.OnGetMessages(ToQString(batch.channel), ToQStrings(batch.senders), batch.messages);
    });
}

void ChatClient::Handle(const chat::PrivateMessage& message) {
    notices.emplace_back([this, message] {
        listener.OnPrivateMessage(ToQString(message.sender), message.message, ToQString(message.channel));
    });
}

void ChatClient::Handle(const chat::StatusUpdate& update) {
    notices.emplace_back([this, update] {
        listener.OnStatusUpdate(ToQString(update.user), update.status, update.gotMessage, update.message);
    });
}

void ChatClient::Handle(const chat::UserSubscribed& subscribed) {
    notices.emplace_back([this, subscribed] {
        listener.OnUserSubscribed(ToQString(subscribed.channel), ToQString(subscribed.user));
    });
}

void ChatClient::Handle(const chat::UserUnsubscribed& unsubscribed) {
    notices.emplace_back([this, unsubscribed] {
        listener.OnUserUnsubscribed(ToQString(unsubscribed.channel), ToQString(unsubscribed.user));
    });
}

bool ChatClient::SetOnlineStatus(int status) {
    return CanChat() && Send(chat::SetStatus{status});
}

bool ChatClient::Subscribe(const QStringList& channels, int historyCount) {
    const std::vector<std::string> names = ChannelNames(channels);
    if (!CanChat() || names.empty()) return false;
    // Counts the union, so asking again for a held channel takes no second place. The copy
    // replaces `heldChannels` only after the send succeeds, so a failure reserves nothing.
    std::set<std::string> held = heldChannels;
    held.insert(names.begin(), names.end());
    if (held.size() > chat::MaxChannelsPerConnection || !Send(chat::Subscribe{names, historyCount}))
        return false;
    heldChannels = std::move(held);
    return true;
}

bool ChatClient::Unsubscribe(const QStringList& channels) {
    const std::vector<std::string> names = ChannelNames(channels);
    if (!CanChat() || names.empty() || names.size() > chat::MaxChannelsPerConnection ||
        !Send(chat::Unsubscribe{names})) {
        return false;
    }
    // The service has left them before it reads our next message.
    for (const std::string& name : names) {
        heldChannels.erase(name);
        confirmedChannels.erase(name);
    }
    return true;
}

// The order matters: the rate limit is asked only after the other checks have passed, so a message
// refused by them does not use up the allowance.
bool ChatClient::PublishMessage(const QString& channel, const chat::Content& message) {
    const std::string name = channel.toStdString();
    return CanChat() && confirmedChannels.contains(name) && !std::holds_alternative<chat::Nothing>(message) &&
           chat::Fits(message) && publishes.Take(network.Now()) && Send(chat::Publish{name, message});
}

bool ChatClient::Send(const chat::ClientMessage& message) {
    // False as soon as an end is pending, even though the connection object lives until `Service`
    // closes it.
    return connection && !endedBy && connection->Send(0, wire::Encode(message), Delivery::Reliable);
}

void ChatClient::SetState(State next) {
    if (std::exchange(state, next) == next) return;
    // The code is captured now, so the listener hears each step in order, even when `CurrentState`
    // has already moved on.
    notices.emplace_back([this, code = static_cast<int>(next)] { listener.OnChatStateChange(code); });
}

void ChatClient::Log(LogLevel level, const QString& message) {
    // A higher number is more talkative: with the default `Error` (1), a `Warning` (2) is dropped,
    // so a plainly lost connection is then told by the state change alone.
    if (level == LogLevel::Off || level > settings.networkLogging) return;
    notices.emplace_back(
        [this, level = static_cast<int>(level), message] { listener.DebugReturn(level, message); });
}

QString ToString(ChatClient::State state) {
    switch (state) {
        case ChatClient::State::Uninitialized: return "Uninitialized";
        case ChatClient::State::ConnectingToServer: return "ConnectingToServer";
        case ChatClient::State::Authenticating: return "Authenticating";
        case ChatClient::State::ConnectedToFrontEnd: return "ConnectedToFrontEnd";
        case ChatClient::State::Disconnecting: return "Disconnecting";
        case ChatClient::State::Disconnected: return "Disconnected";
    }
    // Reached only by a value outside the enum, which is shown as its number.
    return QString::number(static_cast<int>(state));
}

}  // namespace kestrun
