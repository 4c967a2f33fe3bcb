/*
 * Runs the commands that remote-console clients send and copies console lines back to them. At
 * each tick rconUpdateServer lets the protocols move their records, then ServeProtocol takes the
 * waiting commands one at a time, offers each to the registered handlers and, when none accepts
 * it, to the script interface. Console lines go the other way, through rconOnConsoleLine to the
 * Broadcast of the protocols. The server pointer, the protocol list and the handler list are
 * shared under one mutex. A running command may stop the server or remove a protocol, so the
 * command loops look at the shared pointer again after calling out.
 */
#include "engine/rcon/rcon_server.h"

#include "core/errors/code_guard.h"
#include "core/errors/exception.h"
#include "core/files/stream.h"
#include "core/hooks.h"
#include "core/log/console.h"
#include "core/modules/config.h"
#include "core/modules/service.h"
#include "core/profiler/profiler.h"
#include "core/time/tick_handlers.h"
#include "engine/rcon/demo_recording.h"
#include "engine/rcon/network_layer.h"
#include "engine/rcon/rcon_protocol.h"
#include "engine/script/script_language.h"

using QuorvelEngine::CException;

CRConServer *rcon_prcsvServer = nullptr;

namespace {
// Set while a console line is being forwarded, so that what forwarding
// prints itself is not forwarded again.
BOOL rcon_bForwarding = FALSE;

// The text goes to the script interface as a pointer-sized argument.
INDEX CallScript(const CString &strText, INDEX iMode) {
  return scrCallLuaInterface(reinterpret_cast<intptr_t>(strText.Text()), iMode);
}

// A command nobody handled is tried as an expression first, then as a
// statement.
void RunCommand(const CString &strCommand) {
  // The pointer is tested on each pass because a handler may have stopped the server. The first
  // handler to return TRUE ends the search.
  for (INDEX i = 0; rcon_prcsvServer != nullptr && i < rcon_prcsvServer->rcsv_achHandlers.Count(); i++) {
    if (rcon_prcsvServer->rcsv_achHandlers[i].rcche_pfHandler(strCommand)) return;
  }
  try {
    // For x = 5 the first call gets "return x = 5;", which is not valid Lua; a result of 0 leads
    // to the second call with the text as typed.
    if (CallScript("return " + strCommand + ";", 3) == 0) CallScript(strCommand, 1);
  } catch (const CException &ex) {
    conError("%1\n", ex.GetMessage());
  }
}

// Runs every record waiting in the protocol; the protocol may go away while
// a command runs (a command can stop its service), so it is looked up again
// after each one.
void ServeProtocol(CBaseRConServerProtocol *prcsp) {
  for (;;) {
    // FindProtocol only compares addresses, so it can be asked about a protocol that may be
    // deleted already.
    if (rcon_prcsvServer == nullptr || rcon_prcsvServer->FindProtocol(prcsp) < 0) return;
    CStream strm;
    INDEX iSession = -1;
    if (!prcsp->ReceiveFromAny(strm, iSession)) return;
    CString strCommand;
    try {
      // A record of another kind, such as a poll, has been taken by now and gets no reply.
      if (rconReadULONG(strm) != RMK_COMMAND) continue;
      strCommand = rconReadString(strm);
    } catch (const CException &ex) {
      // A record that does not hold what its kind says is dropped.
      conError("%1\n", ex.GetMessage());
      continue;
    }
    strTrimSpaces(strCommand);
    strm.Close();
    conInfo("> %1\n", strCommand);
    try {
      RunCommand(strCommand);
    } catch (const CException &ex) {
      conError("%1\n", ex.GetMessage());
    }
    // Sending through a removed protocol would use a dead object, so the reply is given up.
    if (rcon_prcsvServer == nullptr || rcon_prcsvServer->FindProtocol(prcsp) < 0) return;
    CStream strmDone;
    strmDone.OpenMemory();
    rconWriteULONG(strmDone, RMK_COMMAND_DONE);
    prcsp->SendToSession(iSession, strmDone);
  }
}
}  // namespace

INDEX CRConServer::FindProtocol(const CBaseRConServerProtocol *prcsp) const {
  for (INDEX i = 0; i < rcsv_aprcspProtocols.Count(); i++) {
    if (rcsv_aprcspProtocols[i] == prcsp) return i;
  }
  return -1;
}

CMutex &rconGetServerMutex(void) {
  static CMutex mx;
  return mx;
}

void rconStartServer(void) {
  if (CODEGUARD_FAILS(rcon_prcsvServer == nullptr)) return;
  // The first call builds the static mutex, here before any handler that needs it is registered.
  rconGetServerMutex();
  rcon_prcsvServer = new CRConServer;
  conAddLineHandler(&rconOnConsoleLine, rcon_prcsvServer);
  timAddTickHandler(&rconUpdateServer, nullptr);
  // Needs rcon_prcsvServer to be set: without a server the handler would be refused.
  rconAddCommandHandler(&rconExecHandler);
  // The console's network and demo functions reach this module from here.
  stb_pfDumpConnections = &rconDumpConnections;
  stb_pfStartDemoRecording = &demStartRecording;
  stb_pfStopDemoRecording = &demStopRecording;
  stb_pfIsNetClient = &netIsClient;
  stb_pfDisconnectNetworkObject = &cliDisconnect;
}

void rconStopServer(void) {
  // The console's functions stay: each answers without a server or network
  // object by itself.
  if (rcon_prcsvServer == nullptr) return;
  rconRemoveCommandHandler(&rconExecHandler);
  timRemoveTickHandler(&rconUpdateServer, nullptr);
  CMutexLocker ml(&rconGetServerMutex(), TRUE);
  // Unregistered under the mutex and with the same pointer it was added with, before that object
  // goes away.
  conRemoveLineHandler(&rconOnConsoleLine, rcon_prcsvServer);
  delete rcon_prcsvServer;
  rcon_prcsvServer = nullptr;
}

void rconAddProtocol(CBaseRConServerProtocol *prcsp) {
  CMutexLocker ml(&rconGetServerMutex(), TRUE);
  if (CODEGUARD_FAILS(prcsp != nullptr && rcon_prcsvServer != nullptr)) return;
  rcon_prcsvServer->rcsv_aprcspProtocols.Push(prcsp);
  prcsp->Start();
}

void rconRemoveProtocol(CBaseRConServerProtocol *prcsp) {
  CMutexLocker ml(&rconGetServerMutex(), TRUE);
  // -1 covers a null protocol, a stopped server and a protocol that is not in the list.
  const INDEX i = (prcsp == nullptr || rcon_prcsvServer == nullptr) ? -1 : rcon_prcsvServer->FindProtocol(prcsp);
  if (CODEGUARD_FAILS(i >= 0)) return;
  prcsp->DisconnectAll();
  rcon_prcsvServer->rcsv_aprcspProtocols.RemoveAt(i);
}

void rconAddCommandHandler(RConCommandHandler pfHandler) {
  CMutexLocker ml(&rconGetServerMutex(), TRUE);
  if (CODEGUARD_FAILS(pfHandler != nullptr && rcon_prcsvServer != nullptr)) return;
  RConCommandHandlerEntry &rcche = rcon_prcsvServer->rcsv_achHandlers.Push();
  rcche.rcche_iPriority = 100;
  rcche.rcche_pfHandler = pfHandler;
}

void rconRemoveCommandHandler(RConCommandHandler pfHandler) {
  CMutexLocker ml(&rconGetServerMutex(), TRUE);
  if (CODEGUARD_FAILS(pfHandler != nullptr && rcon_prcsvServer != nullptr)) return;
  CStaticStackArray<RConCommandHandlerEntry> &sa = rcon_prcsvServer->rcsv_achHandlers;
  // Only the first match goes: a handler added twice stays registered once.
  for (INDEX i = 0; i < sa.Count(); i++) {
    if (sa[i].rcche_pfHandler == pfHandler) {
      sa.RemoveAt(i);
      return;
    }
  }
}

void rconUpdateServer(void *) {
  CMutexLocker ml(&rconGetServerMutex(), TRUE);
  // Kept in a local so that the begin and end of the scope match even if a command changes the
  // setting.
  const BOOL bProfile = prf_bShowProfiler;
  if (bProfile) prfBeginScope("RConServer", 0.0f);
  if (!CODEGUARD_FAILS(rcon_prcsvServer != nullptr)) {
    // The updates come before the commands, so a record that arrives in this tick can be run in
    // this tick.
    for (INDEX i = 0; rcon_prcsvServer != nullptr && i < rcon_prcsvServer->rcsv_aprcspProtocols.Count(); i++) {
      rcon_prcsvServer->rcsv_aprcspProtocols[i]->Update();
    }
    for (INDEX i = 0; rcon_prcsvServer != nullptr && i < rcon_prcsvServer->rcsv_aprcspProtocols.Count(); i++) {
      ServeProtocol(rcon_prcsvServer->rcsv_aprcspProtocols[i]);
    }
  }
  if (bProfile) prfEndScope();
}

void rconOnConsoleLine(void *pvServer) {
  if (CODEGUARD_FAILS(pvServer != nullptr && pvServer == rcon_prcsvServer)) return;
  CMutex &mx = rconGetServerMutex();
  // The mutex is recursive: lines printed by a command on the tick's own thread still get through,
  // while another thread's line is skipped as long as the mutex is held.
  if (mx.TryLock() == 0) return;
  if (!rcon_bForwarding && rcon_prcsvServer != nullptr) {
    rcon_bForwarding = TRUE;
    CStaticStackArray<CBaseRConServerProtocol *> &sa = rcon_prcsvServer->rcsv_aprcspProtocols;
    for (INDEX i = 0; i < sa.Count(); i++) {
      // Caught inside the loop, so a protocol that fails does not keep the line from the others.
      try {
        ULONG ulType = 0;
        CString strText;
        conGetHistoryLine(0, ulType, strText);
        CStream strm;
        strm.OpenMemory();
        rconWriteULONG(strm, RMK_CONSOLE_TEXT);
        rconWriteULONG(strm, ulType);
        rconWriteString(strm, strText);
        sa[i]->Broadcast(strm);
      } catch (const CException &ex) {
        conError("%1\n", ex.GetMessage());
      }
    }
    rcon_bForwarding = FALSE;
  }
  mx.Unlock();
}

BOOL rconExecHandler(const CString &strCommand) {
  CString strFile;
  const INDEX ctScanned = strScanF(strCommand, "exec %1", &strFile);
  // The scan result has to equal the whole command's length, 13 for "exec user.cfg"; otherwise
  // FALSE passes the command on to the next handler.
  if (ctScanned != strCommand.Length()) return FALSE;
  cfgExecuteConfigFile(strFile);
  return TRUE;
}

void rconDumpConnections(void) {
  CMutexLocker ml(&rconGetServerMutex(), TRUE);
  if (rcon_prcsvServer == nullptr) {
    conInfo("No active server.\n");
    return;
  }
  const CStaticStackArray<CBaseRConServerProtocol *> &sa = rcon_prcsvServer->rcsv_aprcspProtocols;
  conInfo("Rcon server support %1 communication protocol(s):\n", sa.Count());
  for (INDEX i = 0; i < sa.Count(); i++) {
    CBaseRConServerProtocol *prcsp = sa[i];
    const INDEX ctSessions = prcsp->rcsp_crcsSessions.Count();
    if (ctSessions > 0) {
      conInfo("%1. <%2> - %3 connections:\n", i, prcsp->GetName(), ctSessions);
    } else {
      conInfo("%1. <%2> - no connections.\n", i, prcsp->GetName());
    }
    for (INDEX iSession = 0; iSession < ctSessions; iSession++) {
      CString strName = prcsp->rcsp_crcsSessions[iSession]->GetName();
      // Sessions without a name are numbered from 1, while the protocols above are numbered from
      // 0.
      if (strName.IsEmpty()) strName = strPrintF("connection %1", iSession + 1);
      conInfo(" - %1\n", strName);
    }
  }
}

SVC_SERVICE(Engine, rcon_svcServer, "RConServer", "Application", 10, 100, SST_AUTOMATIC, &rconStartServer,
            &rconStopServer)
