/*
 * Passes chat between WebSocket peers by channel. Each frame is charged to its sender's
 * allowances, then parsed, and either answered to the sender or rewritten and sent to the
 * channel's other subscribers. Membership is held twice, in each member's own set and in the map
 * from channel to peers, and both must change together. Frames count only between `OnOpened` and
 * `OnClosed`. Nothing here locks, so calls must come one at a time.
 */
#include "server/chat/web_socket_chat_relay.h"

#include <algorithm>
#include <vector>

#include "protocol/chat/web_socket_chat_envelope.h"
#include "protocol/plain_text.h"
#include "server/rooms/room_records.h"

namespace kestrun {
namespace {

// Blank text gives an empty string, which `Handle` refuses as a channel and `MaySpeakFor` accepts
// as naming nobody.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

/// In wrapping milliseconds, as the buckets count.
std::uint32_t Milliseconds(double seconds) {
    // Through 64 bits, since converting a double beyond 32 bits straight to that type is
    // undefined, while narrowing an integer wraps: 4294968 seconds give 704.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(seconds * 1000));
}

SharedText Share(std::string text) {
    return std::make_shared<const std::string>(std::move(text));
}

}  // namespace

bool OutgoingFrames::Push(SharedText text) {
    // Filling the bound exactly is allowed: with 262,000 bytes queued, 144 more fit and 145 do
    // not.
    if (bytes + text->size() > MaxQueuedBytes) return false;
    bytes += text->size();
    queue.push_back(std::move(text));
    return true;
}

// The queue must not be empty. The size is read before the pop, which may free the text.
void OutgoingFrames::Pop() {
    bytes -= queue.front()->size();
    queue.pop_front();
}

void WebSocketChatRelay::OnOpened(WebSocketPeer peer) {
    members.try_emplace(peer);
}

void WebSocketChatRelay::OnFrame(WebSocketPeer peer, std::string_view text, bool isText, double now) {
    const auto found = members.find(peer);
    if (found == members.end()) return;
    Member& member = found->second;
    // Charged before any other check, so that binary and oversized frames use up the allowances
    // too.
    const Admission admission = Admit(peer, member, text.size(), Milliseconds(now));
    if (admission == Admission::Refused) return Refuse(peer, "Too many messages");
    if (admission == Admission::Dropped) return;
    if (!isText) return Refuse(peer, "Only text frames are read");
    if (text.size() > MaxMessageBytes) return Refuse(peer, "Message too large");
    Handle(peer, member, text);
}

void WebSocketChatRelay::OnControlFrame(WebSocketPeer peer, std::size_t bytes, double now) {
    const auto found = members.find(peer);
    // The result is ignored but its effects stay: a flood of pings uses up patience and ends in a
    // drop.
    if (found != members.end()) Admit(peer, found->second, bytes, Milliseconds(now));
}

WebSocketChatRelay::Admission WebSocketChatRelay::Admit(WebSocketPeer peer, Member& member, std::size_t bytes,
                                                        std::uint32_t now) {
    // Bytes first, so that a large frame refused costs no frame; one too large for any bucket is refused
    // by its size later.
    const auto size = static_cast<float>(std::min<std::size_t>(bytes, MaxMessageBytes));
    if (member.bytes.Take(now, size) && member.frames.Take(now)) return Admission::Read;
    // Patience is spent only once a bucket has refused. Of small frames sent at one instant, 40
    // are read, 10 are refused and the next drops the peer.
    if (member.patience.Take(now)) return Admission::Refused;
    peers.Drop(peer);
    return Admission::Dropped;
}

void WebSocketChatRelay::Handle(WebSocketPeer peer, Member& member, std::string_view text) {
    auto parsed = ReadJson<chat::WebSocketChatEnvelope<>>(text);
    if (!parsed.record) {
        return Refuse(peer, "Malformed frame: " + (parsed.error.empty() ? "empty" : parsed.error));
    }
    chat::WebSocketChatEnvelope<>& envelope = *parsed.record;
    // Before the channel checks, since a proof needs no channel; the same text is parsed again for
    // its ticket.
    if (envelope.type == "prove") return Prove(member, text);
    const std::string channel = Trimmed(envelope.channel);
    const bool isSubscription = envelope.type == "subscribe" || envelope.type == "unsubscribe";
    if (!isSubscription && envelope.type != "chat" && envelope.type != "battle_win") {
        // Echoes at most 32 bytes of the type, which keeps the reply short whatever was sent.
        return Refuse(peer, "Unknown frame type: " + envelope.type.substr(0, 32));
    }
    if (channel.empty()) return Refuse(peer, "A channel is needed");
    if (channel.size() > MaxChannelNameBytes) return Refuse(peer, "Channel name too long");

    if (envelope.type == "unsubscribe") {
        // Harmless for a channel that the peer never joined, and confirmed all the same.
        Leave(peer, member, channel);
        return Notify(peer, "unsubscribed", channel);
    }
    if (envelope.type == "subscribe") {
        // Subscribing again to a held channel passes even at the limit, as it adds nothing.
        if (!member.channels.contains(channel) && member.channels.size() >= MaxChannelsPerPeer) {
            return Refuse(peer, "Too many channels");
        }
        member.channels.insert(channel);
        channels[channel].insert(peer);
        return Notify(peer, "subscribed", channel);
    }

    // What we know of it, written afresh: never the sender's own bytes, nor anything in them that could
    // make a name or a message pose as another.
    boost::mp11::mp_for_each<
        boost::describe::describe_members<chat::WebSocketChatEnvelope<>, boost::describe::mod_public>>(
        [&](auto member) { envelope.*member.pointer = PlainText(envelope.*member.pointer); });
    // Put back after the loop, so that readers see the very name that the channel is filed under.
    envelope.channel = channel;
    // Each field that a reader may take as the sender's id, as written afresh.
    for (const std::string* uid : {&envelope.playerUid, &envelope.player_uid, &envelope.u}) {
        // Checked after the rewriting, on what readers will get: checked earlier, an id could pass
        // and then turn into somebody else's.
        if (!MaySpeakFor(member, Trimmed(*uid))) return Refuse(peer, "Not your player id: prove it first");
    }
    const SharedText relayed = Share(WriteJson(envelope));
    // The sender need not be subscribed itself; without listeners the message just ends here.
    const auto listening = channels.find(channel);
    if (listening == channels.end()) return;
    const std::vector<WebSocketPeer> receivers(listening->second.begin(), listening->second.end());
    for (const WebSocketPeer receiver : receivers) {
        if (receiver != peer) peers.Send(receiver, relayed);
    }
}

void WebSocketChatRelay::Prove(Member& member, std::string_view text) {
    // A ticket that fails proves nothing, and is not answered: it may just be old.
    const auto proof = ReadJson<chat::WebSocketProofEnvelope<>>(text);
    if (!records || !proof.record) return;
    // A later valid ticket replaces the proven id, while a failed one leaves it as it was.
    if (auto uid = records->tickets.Check(proof.record->ticket, records->clock()))
        member.provenUid = std::move(*uid);
}

bool WebSocketChatRelay::MaySpeakFor(const Member& member, const std::string& uid) const {
    return !records || uid.empty() || uid == member.provenUid || !records->boundIds.Contains(uid);
}

void WebSocketChatRelay::Refuse(WebSocketPeer peer, const std::string& reason) {
    peers.Send(peer, Share(WriteJson(chat::WebSocketServerNotice<>{.type = "error", .message = reason})));
}

void WebSocketChatRelay::Notify(WebSocketPeer peer, const std::string& type, const std::string& channel) {
    peers.Send(peer, Share(WriteJson(chat::WebSocketServerNotice<>{.type = type, .channel = channel})));
}

// `channel` must not refer into `member.channels`: the first erase would destroy the name that the
// lookup then uses. Channels left without listeners are removed, so the map holds only those in
// use.
void WebSocketChatRelay::Leave(WebSocketPeer peer, Member& member, const std::string& channel) {
    member.channels.erase(channel);
    const auto listening = channels.find(channel);
    if (listening == channels.end()) return;
    listening->second.erase(peer);
    if (listening->second.empty()) channels.erase(listening);
}

void WebSocketChatRelay::OnClosed(WebSocketPeer peer) {
    const auto found = members.find(peer);
    if (found == members.end()) return;
    // Walks a copy, because `Leave` erases from the original and needs the name to outlive that.
    for (const std::string& channel : std::set(found->second.channels)) Leave(peer, found->second, channel);
    members.erase(found);
}

std::size_t WebSocketChatRelay::SubscriberCount(const std::string& channel) const {
    const auto found = channels.find(channel);
    return found == channels.end() ? 0 : found->second.size();
}

}  // namespace kestrun
