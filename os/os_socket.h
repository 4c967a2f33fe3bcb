#pragma once
// IPv4 TCP sockets for a server polled from a tick: every call returns at
// once (zero-timeout polls, non-blocking accepts and sends), and a peer that
// went away never raises a signal. Calls that can fail return the negated
// error number (errno); a socket is a descriptor number.

#include "core/types.h"

#include <cstddef>

// A new stream socket, or -errno.
SLONG osSocketCreate(void);
// Binds to the port on 127.0.0.1, or on every interface; 0 or errno.
// Addresses stay reusable right after an earlier listener closed.
SLONG osSocketBind(SLONG hSocket, BOOL bLoopbackOnly, UWORD uwPort);
SLONG osSocketListen(SLONG hSocket, INDEX ctBacklog);
// A pending connection (non-blocking), or -errno (-EAGAIN: none pending).
SLONG osSocketAccept(SLONG hSocket);
// 1 when the socket can be read (or written), 0 when not, -errno on error.
SLONG osSocketPollRead(SLONG hSocket);
SLONG osSocketPollWrite(SLONG hSocket);
// Bytes received; 0 when the peer closed; -errno.
SQUAD osSocketReceive(SLONG hSocket, void *pvBuffer, size_t ctBytes);
// Bytes the system took now (possibly fewer, 0 when it takes none); -errno.
SQUAD osSocketSend(SLONG hSocket, const void *pvBuffer, size_t ctBytes);
// 0 or errno.
SLONG osSocketClose(SLONG hSocket);
// The port the socket is bound to; 0 or errno.
SLONG osSocketGetLocalPort(SLONG hSocket, UWORD &uwPort);
// The peer's IPv4 address, most significant byte first; 0 or errno.
SLONG osSocketGetPeerAddress(SLONG hSocket, ULONG &ulAddress);
