#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "protocol/realtime/rate_limit.h"

namespace kestrun {

class RoomRecords;

using WebSocketPeer = std::uint64_t;
/// One message, shared by every queue that it goes out on.
using SharedText = std::shared_ptr<const std::string>;

/// What the relay needs of the connections. Neither call may come back into the relay.
class WebSocketPeers {
public:
    virtual ~WebSocketPeers() = default;
    /// Queues one text message; the transport drops a peer whose queue is full.
    virtual void Send(WebSocketPeer peer, const SharedText& text) = 0;
    /// Ends the connection; `OnClosed` follows.
    virtual void Drop(WebSocketPeer peer) = 0;
};

/// A peer's outgoing messages. One that does not read fills it and is dropped, rather than hold up the
/// rest or grow without end.
class OutgoingFrames {
public:
    static constexpr std::size_t MaxQueuedBytes = 256 << 10;

    /// False when the queue would grow beyond its bound; nothing is queued then.
    bool Push(SharedText text);
    bool IsEmpty() const { return queue.empty(); }
    const SharedText& Front() const { return queue.front(); }
    void Pop();

private:
    std::deque<SharedText> queue;
    std::size_t bytes = 0;
};

/// The chat's channels: who listens to which, and what is said on them. Sees one event at a time.
class WebSocketChatRelay {
public:
    static constexpr std::size_t MaxMessageBytes = 16 << 10;
    static constexpr std::size_t MaxChannelsPerPeer = 32;
    static constexpr std::size_t MaxChannelNameBytes = 64;
    /// A client subscribes all of its channels at once when it connects.
    static constexpr float BurstFrames = 40;
    static constexpr float FramesPerSecond = 10;
    /// Bytes, since ten of the largest frames a second would flood every reader's link: the game's
    /// messages of at most 150 characters take a tenth of this.
    static constexpr float BurstBytes = 32 << 10;
    static constexpr float BytesPerSecond = 4 << 10;
    /// Refused frames a peer may send before it is dropped, and how fast that is forgiven.
    static constexpr float PatienceFrames = 10;
    static constexpr float PatiencePerSecond = 1;

    /// With `records`, a peer proves its id with a "prove" frame that carries their ticket, and a chat or
    /// an announcement that names as its sender an id with a key goes on only from a peer that proved it;
    /// without, every id is taken on trust.
    explicit WebSocketChatRelay(WebSocketPeers& peers, const RoomRecords* records = nullptr)
        : peers(peers), records(records) {}

    void OnOpened(WebSocketPeer peer);
    void OnFrame(WebSocketPeer peer, std::string_view text, bool isText, double now);
    /// A ping or a pong, which the transport answers itself; counted as a frame, refused in silence.
    void OnControlFrame(WebSocketPeer peer, std::size_t bytes, double now);
    void OnClosed(WebSocketPeer peer);

    std::size_t PeerCount() const { return members.size(); }
    std::size_t SubscriberCount(const std::string& channel) const;

private:
    struct Member {
        std::set<std::string> channels;
        RateLimit frames{FramesPerSecond, BurstFrames};
        RateLimit bytes{BytesPerSecond, BurstBytes};
        RateLimit patience{PatiencePerSecond, PatienceFrames};
        /// The player id that a ticket proved, if any.
        std::string provenUid{};
    };

    enum class Admission { Read, Refused, Dropped };
    /// Whether the frame may be read; a peer out of patience is dropped.
    Admission Admit(WebSocketPeer peer, Member& member, std::size_t bytes, std::uint32_t now);
    void Handle(WebSocketPeer peer, Member& member, std::string_view text);
    void Prove(Member& member, std::string_view text);
    bool MaySpeakFor(const Member& member, const std::string& uid) const;
    void Refuse(WebSocketPeer peer, const std::string& reason);
    void Notify(WebSocketPeer peer, const std::string& type, const std::string& channel);
    void Leave(WebSocketPeer peer, Member& member, const std::string& channel);

    WebSocketPeers& peers;
    const RoomRecords* records;
    std::unordered_map<WebSocketPeer, Member> members;
    std::map<std::string, std::set<WebSocketPeer>> channels;
};

}  // namespace kestrun
