#pragma once
// The in-process transport: a client in the same program as the server gets
// a plain session on the local server protocol and exchanges records by
// pushing to and popping from its queues.

#include "engine/rcon/rcon_protocol.h"

class CLocalRConServerProtocol : public CBaseRConServerProtocol {
public:
  MD_DECLARE_TYPE()
  void Start(void) override {}
  CString GetName(void) override { return CString("local"); }
};

// The running local server protocol, or null; owned by its service.
extern CLocalRConServerProtocol *rcon_plspLocalServer;

class CLocalRConClientProtocol : public CBaseRConClientProtocol {
public:
  MD_DECLARE_TYPE()
  // Owned by the server protocol, which may delete it when its service
  // stops: the client then acts as disconnected.
  CRConSession *rcls_prclsSession = nullptr;

  ~CLocalRConClientProtocol(void) override;
  void Send(CStream &strm) override;
  BOOL Receive(CStream &strm) override;
  // The address is not used.
  BOOL Connect(const CString &strAddress) override;
  // FALSE once the server protocol dropped the session.
  BOOL IsConnected(void) override;

private:
  // The session, when the current local server protocol still lists it.
  CRConSession *LiveSession(void) const;
};
