/*
 * Replaces ENet's two socket functions with versions that move up to 64 datagrams per system call,
 * for the sockets that have a `Batch`. A table indexed by descriptor leads from a socket to its
 * batch, and both functions look there first; a null entry means one plain system call per
 * datagram. Receiving hands out stored datagrams one by one and asks the system for more only when
 * they are used up. Sending copies into the batch, which empties when it is full or when
 * `FlushSends` is called, so whoever drives ENet must flush after it has queued its packets.
 */
#include "protocol/realtime/socket_batches.h"

#include <enet/enet.h>
#include <sys/socket.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

namespace kestrun {
namespace {

constexpr int BatchSize = 64;
/// Sockets above this number keep ENet's way.
constexpr int MaxSocket = 4096;

// Over half a megabyte, as it holds 2 × 64 slots of ENet's largest MTU, so it belongs on the heap.
// It must not be moved or copied while in use: the headers point into its slots.
struct Batch {
    struct Slot {
        std::array<char, ENET_PROTOCOL_MAXIMUM_MTU> data;
        sockaddr_in address;
        iovec vector;
    };

    std::array<Slot, BatchSize> reads;
    std::array<mmsghdr, BatchSize> readHeaders;
    // Datagrams from `nextRead` up to `readCount` are still to be handed out; when the two are
    // equal, there are none.
    int nextRead = 0;
    int readCount = 0;

    std::array<Slot, BatchSize> sends;
    std::array<mmsghdr, BatchSize> sendHeaders;
    int sendCount = 0;
};

// The atomics cover only the pointer, so that a batch made on one thread is seen complete on
// another; its contents have no lock.
std::array<std::atomic<Batch*>, MaxSocket> batches{};

Batch* BatchOf(int socket) {
    return socket >= 0 && socket < MaxSocket ? batches[socket].load(std::memory_order_acquire) : nullptr;
}

mmsghdr HeaderFor(Batch::Slot& slot, std::size_t length) {
    slot.vector = {slot.data.data(), length};
    mmsghdr header{};
    header.msg_hdr.msg_name = &slot.address;
    header.msg_hdr.msg_namelen = sizeof slot.address;
    header.msg_hdr.msg_iov = &slot.vector;
    header.msg_hdr.msg_iovlen = 1;
    return header;
}

// `sendmmsg` may stop early, and reports an error only when the first datagram it was given fails.
// Of 10 held, it may send 4 and fail on the next call; then number 5 is skipped and the loop goes
// on with the sixth.
void SendHeld(int socket, Batch& batch) {
    for (int sent = 0; sent < batch.sendCount;) {
        const int count = sendmmsg(socket, &batch.sendHeaders[sent], batch.sendCount - sent, MSG_NOSIGNAL);
        // A datagram that the system refuses is lost, as UDP may lose any.
        if (count > 0) {
            sent += count;
        } else if (errno != EINTR) {
            ++sent;
        }
    }
    batch.sendCount = 0;
}

}  // namespace

void BatchSocket(int socket) {
    if (socket >= 0 && socket < MaxSocket) batches[socket].store(new Batch(), std::memory_order_release);
}

// Sends still held are discarded with the batch, so flush first. Call it before the descriptor is
// closed, as the system may give the same number to a new socket.
void UnbatchSocket(int socket) {
    if (socket >= 0 && socket < MaxSocket) delete batches[socket].exchange(nullptr);
}

bool HasReadAhead(int socket) {
    const Batch* batch = BatchOf(socket);
    return batch && batch->nextRead < batch->readCount;
}

void FlushSends(int socket) {
    if (Batch* batch = BatchOf(socket)) SendHeld(socket, *batch);
}

}  // namespace kestrun

using kestrun::Batch;

// ENet's own, from unix.c of 1.3.17, where the socket has no batch.
extern "C" int enet_socket_receive(ENetSocket socket, ENetAddress* address, ENetBuffer* buffers,
                                   size_t bufferCount) {
    Batch* batch = kestrun::BatchOf(socket);
    if (!batch) {
        sockaddr_in from{};
        msghdr header{};
        header.msg_name = &from;
        header.msg_namelen = sizeof from;
        // On Unix an `ENetBuffer` has the layout of an `iovec`, pointer first and then length,
        // which this cast relies on.
        header.msg_iov = reinterpret_cast<iovec*>(buffers);
        header.msg_iovlen = bufferCount;
        const auto length = recvmsg(socket, &header, MSG_NOSIGNAL);
        if (length < 0) return errno == EWOULDBLOCK ? 0 : -1;
        if (header.msg_flags & MSG_TRUNC) return -1;
        if (address) *address = {from.sin_addr.s_addr, ntohs(from.sin_port)};
        return static_cast<int>(length);
    }

    if (batch->nextRead == batch->readCount) {
        // Built anew for each read, since the system overwrites the address length and the flags
        // in them.
        for (int i = 0; i < kestrun::BatchSize; ++i) {
            batch->readHeaders[i] = kestrun::HeaderFor(batch->reads[i], batch->reads[i].data.size());
        }
        const int count =
            recvmmsg(socket, batch->readHeaders.data(), kestrun::BatchSize, MSG_DONTWAIT, nullptr);
        batch->nextRead = 0;
        // A failure counts as zero datagrams, which leaves both counters at 0, so the next call
        // asks the system again.
        batch->readCount = std::max(count, 0);
        if (count < 0) return errno == EWOULDBLOCK ? 0 : -1;
    }
    // Moves on before the checks below, so a datagram that they refuse is not offered a second
    // time.
    const int at = batch->nextRead++;
    const mmsghdr& header = batch->readHeaders[at];
    const Batch::Slot& slot = batch->reads[at];
    // ENet gives one buffer, as large as any datagram it takes.
    if (header.msg_hdr.msg_flags & MSG_TRUNC || bufferCount != 1 || buffers[0].dataLength < header.msg_len)
        return -1;
    std::memcpy(buffers[0].data, slot.data.data(), header.msg_len);
    // ENet keeps the host in network byte order but the port in the machine's own, so only the
    // port is converted.
    if (address) *address = {slot.address.sin_addr.s_addr, ntohs(slot.address.sin_port)};
    return static_cast<int>(header.msg_len);
}

extern "C" int enet_socket_send(ENetSocket socket, const ENetAddress* address, const ENetBuffer* buffers,
                                size_t bufferCount) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    if (address) {
        to.sin_port = htons(address->port);
        to.sin_addr.s_addr = address->host;
    }
    Batch* batch = kestrun::BatchOf(socket);
    if (!batch) {
        msghdr header{};
        header.msg_name = address ? &to : nullptr;
        header.msg_namelen = address ? sizeof to : 0;
        header.msg_iov = const_cast<iovec*>(reinterpret_cast<const iovec*>(buffers));
        header.msg_iovlen = bufferCount;
        const auto length = sendmsg(socket, &header, MSG_NOSIGNAL);
        if (length < 0) return errno == EWOULDBLOCK ? 0 : -1;
        return static_cast<int>(length);
    }

    if (batch->sendCount == kestrun::BatchSize) kestrun::SendHeld(socket, *batch);
    Batch::Slot& slot = batch->sends[batch->sendCount];
    std::size_t length = 0;
    // Gathered into one copy, because the datagram leaves only after this call has returned, when
    // ENet may have reused its buffers.
    for (std::size_t i = 0; i < bufferCount; ++i) {
        if (length + buffers[i].dataLength > slot.data.size()) return -1;
        std::memcpy(slot.data.data() + length, buffers[i].data, buffers[i].dataLength);
        length += buffers[i].dataLength;
    }
    slot.address = to;
    // Counted only once complete: a datagram found too long above leaves the slot free for the
    // next one. The length returned means held, not sent.
    batch->sendHeaders[batch->sendCount++] = kestrun::HeaderFor(slot, length);
    return static_cast<int>(length);
}
