#pragma once
// The two sides of a remote-console transport. A server protocol holds the
// sessions of its connected clients; a client protocol carries one client's
// records to a server protocol. Both run on the thread of the server's tick
// (the client on its front end's), under the server's mutex on the server
// side.

#include "core/containers/static_stack_array.h"
#include "core/files/stream.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "engine/rcon/rcon_session.h"

class CBaseRConServerProtocol : public CObject {
public:
  MD_DECLARE_TYPE()
  CStaticStackArray<CRConSession *> rcsp_crcsSessions;  // owned

  // Deletes no session: the owner stops the protocol (DisconnectAll) first.
  ~CBaseRConServerProtocol(void) override {}

  virtual void Start(void) = 0;
  virtual void DisconnectAll(void);
  virtual void SendToSession(INDEX iSession, CStream &strm);
  // The first session with a record for the server: the record in the
  // stream (reopened as memory) and the session's index.
  virtual BOOL ReceiveFromAny(CStream &strm, INDEX &iSession);
  virtual void Broadcast(CStream &strm);
  // Each session, last first, so a session may remove itself.
  virtual void Update(void);
  virtual void AddSession(CRConSession *prcs);
  // Closes and deletes the session.
  virtual void RemoveSession(CRConSession *prcs);
  virtual CString GetName(void) = 0;

  INDEX FindSession(const CRConSession *prcs) const;
};

class CBaseRConClientProtocol : public CObject {
public:
  MD_DECLARE_TYPE()

  virtual void Send(CStream &strm) = 0;
  virtual BOOL Receive(CStream &strm) = 0;
  virtual void Update(void) {}
  virtual BOOL Connect(const CString &strAddress) = 0;
  virtual BOOL IsBusy(void) { return FALSE; }
  virtual BOOL IsConnected(void) { return TRUE; }
  virtual CString GetStatusText(void) { return CString("Unknown"); }
};

// The client-protocol kinds: a protocol name and the class implementing it.
struct RConClientProtocolKind {
  CString rccpk_strProtocol;
  CString rccpk_strClass;
};
void rconRegisterClientProtocol(const CString &strProtocol, const CString &strClass);
// The index of the kind with that protocol name (and class name, unless
// null), ignoring case; -1 when none.
INDEX rconFindClientProtocol(const char *strClass, const CString &strProtocol);
void rconUnregisterClientProtocol(const CString &strProtocol, const CString &strClass);
const CStaticStackArray<RConClientProtocolKind> &rconGetClientProtocols(void);
