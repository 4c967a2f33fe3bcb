/*
 * Wraps the system's socket calls for IPv4 streams so that a tick can serve them without waiting.
 * A server creates, binds and listens, then polls the listener before accepting and each
 * connection before receiving or sending. Calls that return a descriptor, a count or readiness
 * give errors negated, to keep them apart from results; the others return errno as it is.
 */
#include "os/os_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
SLONG Poll(SLONG hSocket, short sEvents) {
  pollfd pfd{int(hSocket), sEvents, 0};
  const int iResult = poll(&pfd, 1, 0);
  if (iResult < 0) return -errno;
  if (iResult == 0) return 0;
  // poll reports a descriptor that is not open through revents, not by failing, so it needs its
  // own check.
  if (pfd.revents & POLLNVAL) return -EBADF;
  // A hung-up or failed socket counts as ready: the read or write that
  // follows reports what happened.
  return 1;
}
}  // namespace

SLONG osSocketCreate(void) {
  const int hSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  return hSocket >= 0 ? SLONG(hSocket) : -errno;
}

SLONG osSocketBind(SLONG hSocket, BOOL bLoopbackOnly, UWORD uwPort) {
  const int iOn = 1;
  // Without this, connections of an earlier listener still in TIME_WAIT would make bind fail with
  // EADDRINUSE.
  setsockopt(int(hSocket), SOL_SOCKET, SO_REUSEADDR, &iOn, sizeof(iOn));
  sockaddr_in sin{};
  sin.sin_family = AF_INET;
  // Port 0 lets the system choose one, which osSocketGetLocalPort then tells.
  sin.sin_port = htons(uwPort);
  sin.sin_addr.s_addr = htonl(bLoopbackOnly ? INADDR_LOOPBACK : INADDR_ANY);
  return bind(int(hSocket), reinterpret_cast<const sockaddr *>(&sin), sizeof(sin)) == 0 ? 0 : errno;
}

SLONG osSocketListen(SLONG hSocket, INDEX ctBacklog) { return listen(int(hSocket), int(ctBacklog)) == 0 ? 0 : errno; }

SLONG osSocketAccept(SLONG hSocket) {
  // On Linux an accepted socket does not inherit the listener's non-blocking flag, so it is asked
  // for here.
  const int hAccepted = accept4(int(hSocket), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  return hAccepted >= 0 ? SLONG(hAccepted) : -errno;
}

SLONG osSocketPollRead(SLONG hSocket) { return Poll(hSocket, POLLIN); }

SLONG osSocketPollWrite(SLONG hSocket) { return Poll(hSocket, POLLOUT); }

SQUAD osSocketReceive(SLONG hSocket, void *pvBuffer, size_t ctBytes) {
  // Nothing waiting comes back as -EAGAIN, since 0 already stands for a closed peer; osSocketSend
  // turns the same error into 0.
  const ssize_t ct = recv(int(hSocket), pvBuffer, ctBytes, MSG_DONTWAIT);
  if (ct >= 0) return SQUAD(ct);
  return -SQUAD(errno);
}

SQUAD osSocketSend(SLONG hSocket, const void *pvBuffer, size_t ctBytes) {
  const ssize_t ct = send(int(hSocket), pvBuffer, ctBytes, MSG_NOSIGNAL | MSG_DONTWAIT);
  if (ct >= 0) return SQUAD(ct);
  if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
  return -SQUAD(errno);
}

SLONG osSocketClose(SLONG hSocket) { return close(int(hSocket)) == 0 ? 0 : errno; }

SLONG osSocketGetPeerAddress(SLONG hSocket, ULONG &ulAddress) {
  sockaddr_in sin{};
  socklen_t ctSize = sizeof(sin);
  if (getpeername(int(hSocket), reinterpret_cast<sockaddr *>(&sin), &ctSize) != 0) return errno;
  if (sin.sin_family != AF_INET) return EAFNOSUPPORT;
  ulAddress = ntohl(sin.sin_addr.s_addr);
  return 0;
}

SLONG osSocketGetLocalPort(SLONG hSocket, UWORD &uwPort) {
  sockaddr_in sin{};
  socklen_t ctSize = sizeof(sin);
  if (getsockname(int(hSocket), reinterpret_cast<sockaddr *>(&sin), &ctSize) != 0) return errno;
  uwPort = ntohs(sin.sin_port);
  return 0;
}
