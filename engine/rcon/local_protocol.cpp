#include "engine/rcon/local_protocol.h"

#include "core/errors/code_guard.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "engine/rcon/rcon_server.h"

CLocalRConServerProtocol *rcon_plspLocalServer = nullptr;

CRConSession *CLocalRConClientProtocol::LiveSession(void) const {
  if (rcls_prclsSession == nullptr || rcon_plspLocalServer == nullptr) return nullptr;
  return rcon_plspLocalServer->FindSession(rcls_prclsSession) >= 0 ? rcls_prclsSession : nullptr;
}

// Every call below takes the server's mutex: the console listener pushes
// console lines to the session's queues from whatever thread prints, and the
// server tick reads and removes sessions under it.

CLocalRConClientProtocol::~CLocalRConClientProtocol(void) {
  CMutexLocker ml(&rconGetServerMutex(), TRUE);
  // A session the server already deleted is not passed on; a client that
  // never connected passes none, which the server refuses.
  if (rcls_prclsSession != nullptr && LiveSession() == nullptr) return;
  if (CODEGUARD_FAILS(rcon_plspLocalServer != nullptr)) return;
  rcon_plspLocalServer->RemoveSession(rcls_prclsSession);
}

void CLocalRConClientProtocol::Send(CStream &strm) {
  CMutexLocker ml(&rconGetServerMutex(), TRUE);
  if (CODEGUARD_FAILS(rcls_prclsSession != nullptr)) return;
  CRConSession *prcs = LiveSession();
  if (prcs != nullptr) prcs->PostToServer(strm);
}

BOOL CLocalRConClientProtocol::Receive(CStream &strm) {
  CMutexLocker ml(&rconGetServerMutex(), TRUE);
  if (CODEGUARD_FAILS(rcls_prclsSession != nullptr)) return FALSE;
  CRConSession *prcs = LiveSession();
  if (prcs == nullptr || !prcs->HasForClient()) return FALSE;
  strm.OpenMemory();
  prcs->ReadForClient(strm);
  return TRUE;
}

BOOL CLocalRConClientProtocol::Connect(const CString &) {
  CMutexLocker ml(&rconGetServerMutex(), TRUE);
  if (CODEGUARD_FAILS(rcon_plspLocalServer != nullptr)) return FALSE;
  rcls_prclsSession = new (mdGetType<CRConSession>()) CRConSession;
  rcon_plspLocalServer->AddSession(rcls_prclsSession);
  return TRUE;
}

BOOL CLocalRConClientProtocol::IsConnected(void) {
  CMutexLocker ml(&rconGetServerMutex(), TRUE);
  return rcls_prclsSession == nullptr || LiveSession() != nullptr;
}

namespace {
void StartLocalServer(void) {
  rcon_plspLocalServer = new (mdGetType<CLocalRConServerProtocol>()) CLocalRConServerProtocol;
  rconAddProtocol(rcon_plspLocalServer);
}

void StopLocalServer(void) {
  if (rcon_plspLocalServer == nullptr) return;
  rconRemoveProtocol(rcon_plspLocalServer);
  CMutexLocker ml(&rconGetServerMutex(), TRUE);
  // Sessions left when the server was gone before the protocol.
  rcon_plspLocalServer->DisconnectAll();
  memDeleteObject(rcon_plspLocalServer);
  rcon_plspLocalServer = nullptr;
}

void StartLocalClient(void) { rconRegisterClientProtocol("local", "CLocalRConClientProtocol"); }
void StopLocalClient(void) { rconUnregisterClientProtocol("local", "CLocalRConClientProtocol"); }
}  // namespace

SVC_SERVICE(Engine, rcon_svcServerLocal, "RConServer_Local", "Application", 11, 90, SST_MANUAL, &StartLocalServer,
            &StopLocalServer)
SVC_SERVICE(Engine, rcon_svcClientLocal, "RConClient_Local", "Application", 11, 100, SST_MANUAL, &StartLocalClient,
            &StopLocalClient)

MD_DECLARATIONS(Engine) {
  MD_CLASS(CLocalRConServerProtocol, CBaseRConServerProtocol, 1)
  MD_END_CLASS()
  MD_CLASS(CLocalRConClientProtocol, CBaseRConClientProtocol, 1)
    MD_MEMBER(CRConSession *, rcls_prclsSession, 1, SMF_DONTSAVE)
  MD_END_CLASS()
}
