#pragma once
// The in-process remote console the console suites talk to: the server and
// its local protocol started for one test, console lines passed on to its
// sessions, and clients connected over the local protocol.

#include "core/types.h"

class CRConClient;

class CLocalRConServer {
public:
  CLocalRConServer(void);
  // Stops what it started and puts the console's line handlers back.
  ~CLocalRConServer(void);
  CLocalRConServer(const CLocalRConServer &) = delete;
  CLocalRConServer &operator=(const CLocalRConServer &) = delete;

  // A new client (owned by the caller) with a connected local protocol.
  static CRConClient *NewClient(void);
  // The sessions the local server protocol holds.
  static INDEX CountSessions(void);

private:
  BOOL lrs_bLineHandlers = FALSE;
};
