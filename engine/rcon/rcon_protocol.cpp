/*
 * Keeps a server's list of client sessions and the process-wide list of client protocol kinds. The
 * server protocol owns its sessions: RemoveSession closes and deletes one, and DisconnectAll works
 * through it. Session indices are positions in the list, so an index from ReceiveFromAny no longer
 * fits once a session before it is removed.
 */
#include "engine/rcon/rcon_protocol.h"

#include "core/errors/code_guard.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"

namespace {
CStaticStackArray<RConClientProtocolKind> &ClientProtocols(void) {
  // Created on first use, so registrations made during static initialisation find it built.
  static CStaticStackArray<RConClientProtocolKind> sa;
  return sa;
}
}  // namespace

INDEX CBaseRConServerProtocol::FindSession(const CRConSession *prcs) const {
  for (INDEX i = 0; i < rcsp_crcsSessions.Count(); i++) {
    if (rcsp_crcsSessions[i] == prcs) return i;
  }
  return -1;
}

void CBaseRConServerProtocol::AddSession(CRConSession *prcs) {
  if (CODEGUARD_FAILS(prcs != nullptr && FindSession(prcs) < 0)) return;
  rcsp_crcsSessions.Push(prcs);
}

void CBaseRConServerProtocol::RemoveSession(CRConSession *prcs) {
  const INDEX iSession = prcs == nullptr ? -1 : FindSession(prcs);
  if (CODEGUARD_FAILS(iSession >= 0)) return;
  // The session leaves the list before Close, so code that runs during Close no longer finds it
  // there.
  rcsp_crcsSessions.RemoveAt(iSession);
  prcs->Close();
  memDeleteObject(prcs);
}

void CBaseRConServerProtocol::DisconnectAll(void) {
  for (INDEX i = rcsp_crcsSessions.Count() - 1; i >= 0; i--) {
    // The count is tested again in case closing one session removes others. If removing index 4 of
    // five leaves two, 3 and 2 are skipped and 1 and 0 follow.
    if (i < rcsp_crcsSessions.Count()) RemoveSession(rcsp_crcsSessions[i]);
  }
}

void CBaseRConServerProtocol::SendToSession(INDEX iSession, CStream &strm) {
  if (CODEGUARD_FAILS(iSession >= 0 && iSession < rcsp_crcsSessions.Count())) return;
  rcsp_crcsSessions[iSession]->PostToClient(strm);
}

BOOL CBaseRConServerProtocol::ReceiveFromAny(CStream &strm, INDEX &iSession) {
  // The search starts at the first session on each call, so a record waiting there goes before
  // those of later sessions.
  for (INDEX i = 0; i < rcsp_crcsSessions.Count(); i++) {
    CRConSession *prcs = rcsp_crcsSessions[i];
    if (!prcs->HasFromClient()) continue;
    strm.OpenMemory();
    prcs->ReadFromClient(strm);
    iSession = i;
    return TRUE;
  }
  return FALSE;
}

void CBaseRConServerProtocol::Broadcast(CStream &strm) {
  for (INDEX i = 0; i < rcsp_crcsSessions.Count(); i++) rcsp_crcsSessions[i]->PostToClient(strm);
}

void CBaseRConServerProtocol::Update(void) {
  // Going backwards, a session that removes itself shifts down only sessions already updated.
  for (INDEX i = rcsp_crcsSessions.Count() - 1; i >= 0; i--) {
    // A session's update may have removed more than itself.
    if (i < rcsp_crcsSessions.Count()) rcsp_crcsSessions[i]->Update(this);
  }
}

void rconRegisterClientProtocol(const CString &strProtocol, const CString &strClass) {
  RConClientProtocolKind &rccpk = ClientProtocols().Push();
  rccpk.rccpk_strProtocol = strProtocol;
  rccpk.rccpk_strClass = strClass;
}

INDEX rconFindClientProtocol(const char *strClass, const CString &strProtocol) {
  const CStaticStackArray<RConClientProtocolKind> &sa = ClientProtocols();
  for (INDEX i = 0; i < sa.Count(); i++) {
    if (!sa[i].rccpk_strProtocol.EqualsString(strProtocol)) continue;
    // A null class matches any. The first hit wins, so of two equal registrations
    // rconUnregisterClientProtocol drops the earlier.
    if (strClass != nullptr && !sa[i].rccpk_strClass.EqualsText(strClass)) continue;
    return i;
  }
  return -1;
}

void rconUnregisterClientProtocol(const CString &strProtocol, const CString &strClass) {
  const INDEX i = rconFindClientProtocol(strClass, strProtocol);
  if (CODEGUARD_FAILS(i >= 0)) return;
  ClientProtocols().RemoveAt(i);
}

const CStaticStackArray<RConClientProtocolKind> &rconGetClientProtocols(void) { return ClientProtocols(); }

MD_DECLARATIONS(Engine) {
  MD_CLASS(CBaseRConServerProtocol, CObject, 1)
  MD_END_CLASS()
  MD_CLASS(CBaseRConClientProtocol, CObject, 1)
  MD_END_CLASS()
}
