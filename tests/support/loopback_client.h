#pragma once
// A TCP client on 127.0.0.1 for tests of servers that the test itself
// drives: it connects, sends, and reads what has arrived, waiting for data
// (never for time) up to a bound that only a broken server reaches.

#include <string>

class CLoopbackClient {
public:
  // Connects at once; iReceiveBuffer > 0 shrinks the receive buffer first.
  explicit CLoopbackClient(unsigned short usPort, int iReceiveBuffer = 0);
  ~CLoopbackClient(void);
  CLoopbackClient(const CLoopbackClient &) = delete;
  CLoopbackClient &operator=(const CLoopbackClient &) = delete;

  bool IsConnected(void) const { return lc_hSocket >= 0; }
  void Send(const std::string &strBytes);
  // Everything that arrived; waits up to iWaitMs for the first byte.
  std::string Receive(int iWaitMs = 0);
  // True once the server closed the connection (what it sent before is
  // kept for Receive).
  bool IsClosedByPeer(int iWaitMs = 0);

private:
  int lc_hSocket = -1;
  bool lc_bClosed = false;
  std::string lc_strUnread;
  void Pump(int iWaitMs);
};
