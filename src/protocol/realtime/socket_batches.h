#pragma once

namespace kestrun {

/// Has ENet read and send this socket's datagrams many to a system call, which on loopback took most of a
/// busy server's time: it makes ENet's own `enet_socket_receive` and `enet_socket_send` read ahead and
/// hold sends back. For a socket that one thread at a time uses; others keep ENet's way.
void BatchSocket(int socket);
void UnbatchSocket(int socket);
/// Whether datagrams have been read ahead that ENet has not yet taken, so that waiting for the socket would
/// keep them waiting.
bool HasReadAhead(int socket);
/// Sends what has been held back.
void FlushSends(int socket);

}  // namespace kestrun
