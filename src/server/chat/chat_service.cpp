#include "server/chat/chat_service.h"

#include <algorithm>

#include "protocol/plain_text.h"

namespace kestrun {
namespace {

/// Printable text: a name that a client cannot show is refused, though asking for it breaks no rule.
bool IsPrintable(std::string_view name) {
    return std::ranges::none_of(name,
                                [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

bool AreGoodChannels(const std::vector<std::string>& channels) {
    return !channels.empty() && channels.size() <= chat::MaxChannelsPerConnection &&
           std::ranges::all_of(channels, [](const std::string& channel) {
               return chat::IsGoodName(channel, chat::MaxChannelNameBytes);
           });
}

}  // namespace

void ChatService::OnConnected(PeerId peer) {
    clients[peer].peer = peer;
}

void ChatService::OnMessage(PeerId peer, std::string_view bytes) {
    // A host tells of a connection before its messages; one that did not would only lose it.
    const auto found = clients.find(peer);
    if (found == clients.end()) return host.Drop(peer);
    Client& client = found->second;
    auto message = wire::Decode<chat::ClientMessage>(bytes);
    const bool isInTurn =
        message && std::holds_alternative<chat::Hello>(*message) != client.hello.has_value();
    if (!isInTurn || !std::visit([&](auto& request) { return Handle(client, request); }, *message))
        host.Drop(peer);
}

void ChatService::OnDisconnected(PeerId peer, DisconnectCause /*cause*/) {
    const auto found = clients.find(peer);
    if (found == clients.end()) return;
    for (const std::string& channel : std::set(found->second.channels)) Leave(found->second, channel);
    if (found->second.lastPublish) --recentPublishers;
    clients.erase(found);
}

bool ChatService::Handle(Client& client, chat::Hello& hello) {
    if (!chat::IsGoodName(hello.userId, chat::MaxUserIdBytes)) return false;
    client.hello = std::move(hello);
    Tell(client.peer, chat::Welcome{client.hello->userId});
    return true;
}

bool ChatService::Handle(Client& client, chat::SetStatus& status) {
    // Nobody is told: there are no friends lists to tell.
    client.status = status.status;
    return true;
}

bool ChatService::Handle(Client& client, chat::Subscribe& subscribe) {
    if (!AreGoodChannels(subscribe.channels)) return false;
    chat::Subscribed answer;
    for (std::string& channel : subscribe.channels) {
        const bool isGood = IsPrintable(channel);
        if (isGood && !client.channels.contains(channel)) {
            if (client.channels.size() >= chat::MaxChannelsPerConnection) return false;
            client.channels.insert(channel);
            subscribers[{client.hello->audience, channel}].push_back(client.peer);
        }
        answer.channels.push_back(std::move(channel));
        answer.results.push_back(isGood);
    }
    Tell(client.peer, answer);
    return true;
}

bool ChatService::Handle(Client& client, chat::Unsubscribe& unsubscribe) {
    if (!AreGoodChannels(unsubscribe.channels)) return false;
    for (const std::string& channel : unsubscribe.channels) Leave(client, channel);
    Tell(client.peer, chat::Unsubscribed{std::move(unsubscribe.channels)});
    return true;
}

bool ChatService::Handle(Client& client, chat::Publish& publish) {
    if (!client.channels.contains(publish.channel) || !chat::Fits(publish.content) ||
        std::holds_alternative<chat::Nothing>(publish.content) || !client.publishes.Take(clock())) {
        return false;
    }
    // Not in another's name, and before it costs anybody's share. That breaks no rule: the game may publish
    // before its proof has come, or after its ticket has expired.
    if (!MaySpeakFor(client, client.hello->userId)) return true;
    if (const auto* map = std::get_if<chat::Map>(&publish.content)) {
        for (const auto& [key, value] : *map) {
            if (key == chat::SenderKey &&
                !(MaySpeakFor(client, value) && MaySpeakFor(client, PlainText(value))))
                return true;
        }
    }
    // Within the rules, and still more than the service passes on: what waits in the queues is bounded by
    // what all publishers together may send, each within its fair share.
    const std::uint32_t now = clock();
    if (!TakeFairShare(client, now) || !relays.Take(now)) return true;
    // Nothing in a name or a message may make it pose as another's.
    if (auto* map = std::get_if<chat::Map>(&publish.content)) {
        for (auto& [key, value] : *map) value = PlainText(value);
    } else if (auto* text = std::get_if<chat::Text>(&publish.content)) {
        text->text = PlainText(text->text);
    }
    const chat::ServerMessage relayed =
        chat::ChannelMessages{publish.channel, {client.hello->userId}, {std::move(publish.content)}};
    // A host reports a connection that a send ended only from its poll, so the list holds still.
    host.SendToMany(subscribers.at({client.hello->audience, publish.channel}), wire::Encode(relayed),
                    Delivery::Reliable);
    return true;
}

bool ChatService::Handle(Client& client, chat::Prove& proof) {
    // A ticket that fails proves nothing, and costs nothing more: it may just be old.
    if (records && proof.ticket.size() <= rooms::MaxNameBytes) {
        if (auto uid = records->tickets.Check(proof.ticket, records->clock()))
            client.provenUid = std::move(*uid);
    }
    return true;
}

bool ChatService::MaySpeakFor(const Client& client, const std::string& uid) const {
    return !records || uid == client.provenUid || !records->boundIds.Contains(uid);
}

bool ChatService::TakeFairShare(Client& client, std::uint32_t now) {
    while (!recentPublishes.empty() && now - recentPublishes.front().first > FairShareMilliseconds) {
        const auto [time, peer] = recentPublishes.front();
        recentPublishes.pop_front();
        const auto publisher = clients.find(peer);
        if (publisher != clients.end() && publisher->second.lastPublish == time) {
            publisher->second.lastPublish.reset();
            --recentPublishers;
        }
    }
    if (!client.lastPublish) ++recentPublishers;
    client.lastPublish = now;
    recentPublishes.emplace_back(now, client.peer);

    const float share = SharedPart * RelaysPerSecond / static_cast<float>(recentPublishers);
    const float burst = std::clamp(share * ShareBurstSeconds, 1.0F, chat::MaxPublishBurst);
    client.shareTokens =
        std::min(burst, client.shareTokens + static_cast<float>(now - client.shareTime) * share / 1000);
    client.shareTime = now;
    // One that has rested may take the service's last tokens; the others leave half its burst to them.
    const bool hasRested = client.shareTokens >= burst - 1;
    if (client.shareTokens < 1 || !relays.Has(now, hasRested ? 1 : RelayBurst / 2)) return false;
    client.shareTokens -= 1;
    return true;
}

void ChatService::Leave(Client& client, const std::string& channel) {
    if (!client.channels.erase(channel)) return;
    const auto found = subscribers.find({client.hello->audience, channel});
    std::erase(found->second, client.peer);
    if (found->second.empty()) subscribers.erase(found);
}

void ChatService::Tell(PeerId peer, const chat::ServerMessage& message) {
    host.Send(peer, wire::Encode(message), Delivery::Reliable);
}

}  // namespace kestrun
