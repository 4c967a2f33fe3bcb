/*
 * Wraps one TCP socket to the loopback address. Receive and IsClosedByPeer both go through Pump,
 * which moves what has arrived into lc_strUnread, so asking about a close loses no data. If socket
 * or connect fails, the handle stays -1 and the other calls do nothing.
 */
#include "tests/support/loopback_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

CLoopbackClient::CLoopbackClient(unsigned short usPort, int iReceiveBuffer) {
  const int hSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (hSocket < 0) return;
  // Set before connect, because the window agreed in the TCP handshake depends on the buffer size.
  if (iReceiveBuffer > 0) setsockopt(hSocket, SOL_SOCKET, SO_RCVBUF, &iReceiveBuffer, sizeof(iReceiveBuffer));
  sockaddr_in sin{};
  sin.sin_family = AF_INET;
  sin.sin_port = htons(usPort);
  sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(hSocket, reinterpret_cast<const sockaddr *>(&sin), sizeof(sin)) != 0) {
    close(hSocket);
    return;
  }
  lc_hSocket = hSocket;
}

CLoopbackClient::~CLoopbackClient(void) {
  if (lc_hSocket >= 0) close(lc_hSocket);
}

void CLoopbackClient::Send(const std::string &strBytes) {
  if (lc_hSocket < 0) return;
  size_t ctSent = 0;
  while (ctSent < strBytes.size()) {
    // MSG_NOSIGNAL makes a send on a broken connection return an error; SIGPIPE would end the test
    // process.
    const ssize_t ct = send(lc_hSocket, strBytes.data() + ctSent, strBytes.size() - ctSent, MSG_NOSIGNAL);
    if (ct <= 0) return;
    ctSent += size_t(ct);
  }
}

void CLoopbackClient::Pump(int iWaitMs) {
  if (lc_hSocket < 0 || lc_bClosed) return;
  // Only the first poll may wait; later rounds pass 0 and just drain what is there.
  for (int iWait = iWaitMs;; iWait = 0) {
    pollfd pfd{lc_hSocket, POLLIN, 0};
    if (poll(&pfd, 1, iWait) <= 0) return;
    char ach[65536];
    const ssize_t ct = recv(lc_hSocket, ach, sizeof(ach), MSG_DONTWAIT);
    if (ct == 0) {
      lc_bClosed = true;
      return;
    }
    if (ct < 0) return;
    lc_strUnread.append(ach, size_t(ct));
  }
}

std::string CLoopbackClient::Receive(int iWaitMs) {
  // Unread bytes already answer the caller, so it waits only when there are none.
  Pump(lc_strUnread.empty() ? iWaitMs : 0);
  std::string str;
  str.swap(lc_strUnread);
  return str;
}

bool CLoopbackClient::IsClosedByPeer(int iWaitMs) {
  Pump(iWaitMs);
  return lc_bClosed;
}
