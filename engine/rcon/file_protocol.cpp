/*
 * Carries remote console messages between a server and its clients as files in one folder. Each
 * direction has a single file per client, written under a temporary name and then renamed; the
 * reader deletes it, and that deletion tells the writer it may send the next. A client puts down
 * its first record and then the NewClient marker, on which the server lists the records and adds a
 * session for each new ID. Records move in the Update methods, so both sides need regular calls.
 */
#include "engine/rcon/file_protocol.h"

#include <cerrno>

#include "core/errors/code_guard.h"
#include "core/errors/exception.h"
#include "core/files/file_listing.h"
#include "core/files/file_ops.h"
#include "core/files/file_queries.h"
#include "core/files/data_buffer.h"
#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "core/paths/paths.h"
#include "engine/rcon/rcon_server.h"
#include "core/time/timer.h"
#include "os/os_file_owner.h"

using QuorvelEngine::CException;

// Start spells this folder out again when creating it, so a change here needs the same change
// there.
const char *const rconFileFolder = "Temp/RCon/File/";

namespace {
DOUBLE SecondsSince(Time tmNow, Time tmThen) { return timTimeToSeconds(timSubTime(tmNow, tmThen)); }

// The next poll: at once while traffic flows, after a second when idle.
Time NextCheck(Time tmNow, Time tmLastTransmit) {
  // Ten seconds without a record count as idle. Otherwise tmNow is returned, and the next call
  // passes its time test.
  if (SecondsSince(tmNow, tmLastTransmit) > 10.0) return timAddTime(tmNow, Time::FromSeconds(1.0f));
  return tmNow;
}

// The record files of a client, named from its ID alone.
CString ClientFilePath(const CString &strRoot, ULONG ulClientID, const char *strFormat) {
  // Eight hex digits, so 0x1A2B gives 00001A2B_C2S.rcon or 00001A2B_S2C.rcon; the server's scan
  // for new clients reads the ID back from that name.
  return strPrintF(strFormat, strRoot, rconFileFolder, strFmt(ulClientID, "08X"));
}
}  // namespace

CString rconFileServerActivePath(const CString &strRoot) {
  return strPrintF("%1%2ServerActive.rcon", strRoot, rconFileFolder);
}

CString rconFileNewClientPath(const CString &strRoot) {
  return strPrintF("%1%2NewClient.rcon", strRoot, rconFileFolder);
}

CString rconFileC2SPath(const CString &strRoot, ULONG ulClientID) {
  return ClientFilePath(strRoot, ulClientID, "%1%2%3_C2S.rcon");
}

CString rconFileS2CPath(const CString &strRoot, ULONG ulClientID) {
  return ClientFilePath(strRoot, ulClientID, "%1%2%3_S2C.rcon");
}

void rconWriteRecordFile(const CString &strPath, CStream &strmRecord) {
  // Readers take only the final name, so a half-written record is never read.
  const CString strTemp = strPath + ".tmp";
  try {
    CStream strm;
    strm.Open(strTemp, "w");
    CDataBuffer db;
    strmRecord.ReadWholeIntoBuffer(db, -1);
    // An empty record still makes a file. Closing comes before the rename, so that everything is
    // written when the final name appears.
    if (db.db_slSize > 0) strm.WriteBuffer(db);
    strm.Close();
    filRenameFile(strTemp, strPath);
  } catch (const CException &) {
    if (filFileExists(strTemp)) {
      try {
        filDeleteFile(strTemp);
      } catch (const CException &) {
        // The first failure is the one worth reporting.
      }
    }
    throw;
  }
}

BOOL rconReadRecordFile(const CString &strPath, CStream &strm) {
  OsFileOwnership ofo;
  const CString strNative = filGetDiskPath(strPath);
  const SLONG slError = strNative.IsEmpty() ? ENOENT : osGetFileOwnership(strNative, ofo);
  if (slError == 0 && (!ofo.ofo_bRegular || !ofo.ofo_bOwnedByUser || ofo.ofo_slSize > SQUAD(rcon_slMaxBufferSize))) {
    conError(strTranslate("ZODURCon.ForeignRecord=Record file '%1' is not this user's own or is too large; it is "
                          "deleted unread.\n"),
             strPath);
    filDeleteFile(strPath);
    return FALSE;
  }
  CStream strmFile;
  strmFile.Open(strPath, "r");
  const SLONG slSize = strmFile.GetSize();
  strm.OpenMemory();
  if (slSize > 0) {
    CDataBuffer db;
    strmFile.ReadWholeIntoBuffer(db, -1);
    strm.WriteBuffer(db);
  }
  // Writing left the position at the end, and the caller reads from the start.
  strm.SetPos(0);
  // Closed before the delete, since Windows may refuse to delete an open file. The deletion is
  // what lets the other side send its next record.
  strmFile.Close();
  filDeleteFile(strPath);
  return TRUE;
}

CFileRConServerProtocol::CFileRConServerProtocol(void) {
  fsp_tmNextCheck = timGetCurrentTime();
  fsp_tmLastTransmit = fsp_tmNextCheck;
}

void CFileRConServerProtocol::Start(void) {
  // Only a folder of this user's that nobody else can write is served:
  // every record in it is run as a console command.
  filCreateDirectoryPath("Temp/RCon/");
  const CString strFolder = filGetDiskPath("Temp/RCon/File");
  if (!strFolder.IsEmpty()) osCreateDirectoryWithMode(strFolder, 0700);
  OsFileOwnership ofo;
  // The mask 022 holds the write bits of group and others: mode 0755 passes, while 0775 leaves 020
  // and is refused.
  if (strFolder.IsEmpty() || osGetFileOwnership(strFolder, ofo) != 0 || !ofo.ofo_bDirectory || !ofo.ofo_bOwnedByUser ||
      (ofo.ofo_ulMode & 022) != 0) {
    fsp_bRefused = TRUE;
    conError(strTranslate("ZODURCon.FolderNotPrivate=The RCon file server does not serve '%1': the folder must "
                          "belong to this user and be writable by nobody else.\n"),
             rconFileFolder);
    return;
  }
  fsp_bRefused = FALSE;
  // Whatever an earlier run left goes before the folder is announced; an old C2S record would
  // otherwise be taken up as soon as a client connects.
  const CStaticStackArray<CString> astrFiles = filFindFiles(rconFileFolder, "*");
  for (INDEX i = 0; i < astrFiles.Count(); i++) {
    const CString &strFile = astrFiles[i];
    if (strFile.Length() > 0 && strFile.CharAt(strFile.Length() - 1) == '/') continue;
    try {
      filDeleteFile(strFile);
    } catch (const CException &ex) {
      conError("%1\n", ex.GetMessage());
    }
  }
  try {
    CStream strm;
    // An empty file whose presence alone is the sign. It comes after the cleaning, which would
    // delete it, along with records from clients that saw it early.
    strm.Open(rconFileServerActivePath(""), "w");
    strm.Close();
  } catch (const CException &ex) {
    conError("%1\n", ex.GetMessage());
  }
}

void CFileRConServerProtocol::DisconnectAll(void) {
  if (!fsp_bRefused) {
    try {
      // Removed before the sessions go, so a client that looks from now on finds no running
      // server.
      filDeleteFile(rconFileServerActivePath(""));
    } catch (const CException &ex) {
      conWarning("%1\n", ex.GetMessage());
    }
  }
  CBaseRConServerProtocol::DisconnectAll();
}

INDEX CFileRConServerProtocol::FindSessionByID(ULONG ulClientID) const {
  CDataType *pdtFile = mdGetType<CFileRConSession>();
  for (INDEX i = 0; i < rcsp_crcsSessions.Count(); i++) {
    CRConSession *prcs = rcsp_crcsSessions[i];
    if (!CDataType::IsDerivedFrom(prcs->mdGetDataType(), pdtFile)) continue;
    if (static_cast<CFileRConSession *>(prcs)->frcs_ulClientID == ulClientID) return i;
  }
  return -1;
}

void CFileRConServerProtocol::Update(void) {
  if (fsp_bRefused) return;
  const Time tmNow = timGetCurrentTime();
  if (tmNow.value < fsp_tmNextCheck.value) return;
  const CString strNewClient = rconFileNewClientPath("");
  if (filFileExists(strNewClient)) {
    const CStaticStackArray<CString> astrFiles = filFindFiles(rconFileFolder, "*_C2S.rcon");
    for (INDEX i = 0; i < astrFiles.Count(); i++) {
      CString strName = strGetFileName(astrFiles[i]);
      strRemoveSuffix(strName, "_C2S");
      ULONG ulClientID = 0;
      // A name that holds no hex number gets the ID 0xFFFFFFFF, so all such files share one
      // session.
      if (strScanF(strName, "%1", strFmt(&ulClientID, "x")) < 0) ulClientID = 0xFFFFFFFFu;
      if (FindSessionByID(ulClientID) < 0) {
        CFileRConSession *pfrcs = new (mdGetType<CFileRConSession>()) CFileRConSession;
        pfrcs->frcs_ulClientID = ulClientID;
        AddSession(pfrcs);
        conInfo("Client '%1' connected to RCon file server.\n", strFmt(ulClientID, "X"));
      } else {
        conWarning("Client %1 reconnected to rcon file server.\n", strFmt(ulClientID, "X"));
      }
    }
    try {
      filDeleteFile(strNewClient);
    } catch (const CException &ex) {
      conError("%1\n", ex.GetMessage());
    }
  }
  CBaseRConServerProtocol::Update();
  // Worked out after the base update, since sessions push fsp_tmLastTransmit forward when a record
  // moves.
  fsp_tmNextCheck = NextCheck(tmNow, fsp_tmLastTransmit);
}

CFileRConSession::CFileRConSession(void) {
  frcs_tmNextCheck = timGetCurrentTime();
  frcs_tmLastTransmit = frcs_tmNextCheck;
}

CString CFileRConSession::GetName(void) { return strPrintF("%1", strFmt(frcs_ulClientID, "08X")); }

void CFileRConSession::Update(CBaseRConServerProtocol *prcsp) {
  const Time tmNow = timGetCurrentTime();
  if (tmNow.value < frcs_tmNextCheck.value) return;
  if (CODEGUARD_FAILS(prcsp != nullptr &&
                      CDataType::IsDerivedFrom(prcsp->mdGetDataType(), mdGetType<CFileRConServerProtocol>()))) {
    return;
  }
  CFileRConServerProtocol *pfsp = static_cast<CFileRConServerProtocol *>(prcsp);
  // Silence alone does not end a session: one with nothing queued stays however long it is quiet.
  // Nothing of the session is touched after RemoveSession.
  if (SecondsSince(tmNow, frcs_tmLastTransmit) > 45.0 && HasForClient()) {
    conInfo("Due to its inactivity client '%1' was disconnected from RCon file server.\n",
            strFmt(frcs_ulClientID, "X"));
    pfsp->RemoveSession(this);
    return;
  }
  const CString strS2C = rconFileS2CPath("", frcs_ulClientID);
  // While the previous S2C file is still there the client has not taken it, so the output waits in
  // the queue instead of overwriting it.
  if (HasForClient() && !filFileExists(strS2C)) {
    try {
      CStream strm;
      strm.OpenMemory();
      ReadForClient(strm);
      rconWriteRecordFile(strS2C, strm);
      frcs_tmLastTransmit = tmNow;
      // Stamped on the protocol too, so the server goes on polling without the one-second pause.
      pfsp->fsp_tmLastTransmit = tmNow;
    } catch (const CException &ex) {
      conError("%1\n", ex.GetMessage());
    }
  }
  const CString strC2S = rconFileC2SPath("", frcs_ulClientID);
  if (filFileExists(strC2S)) {
    try {
      CStream strm;
      if (rconReadRecordFile(strC2S, strm)) {
        PostToServer(strm);
        frcs_tmLastTransmit = tmNow;
        pfsp->fsp_tmLastTransmit = tmNow;
      }
    } catch (const CException &ex) {
      conError("%1\n", ex.GetMessage());
    }
  }
  frcs_tmNextCheck = NextCheck(tmNow, frcs_tmLastTransmit);
}

CFileRConClientProtocol::CFileRConClientProtocol(void) { fcp_tmLastTransmit = timGetCurrentTime(); }

BOOL CFileRConClientProtocol::Connect(const CString &strAddress) {
  // The ID is the low 32 bits of the current time value: 0x123456789A would give 0x3456789A.
  fcp_ulClientID = ULONG(UQUAD(timGetCurrentTime().value));
  fcp_strRemoteRoot = "$" + strAddress;
  conInfo("Connecting to '%1' rcon server with ID '%2'.\n", strAddress, strFmt(fcp_ulClientID, "X"));
  Handshake();
  return fcp_bConnected;
}

void CFileRConClientProtocol::Handshake(void) {
  if (!filFileExists(fcp_strRemoteRoot)) {
    fcp_strErrorLog = "Can't find remote server.";
    return;
  }
  if (!filFileExists(rconFileServerActivePath(fcp_strRemoteRoot))) {
    fcp_bConnected = FALSE;
    fcp_strErrorLog = "Server isn't running.";
    return;
  }
  try {
    // A record still waiting from before announces this client as well.
    const CString strC2S = rconFileC2SPath(fcp_strRemoteRoot, fcp_ulClientID);
    if (!filFileExists(strC2S)) {
      CStream strm;
      strm.OpenMemory();
      rconWriteULONG(strm, RMK_POLL);
      rconWriteRecordFile(strC2S, strm);
    }
    // The marker comes after the record. The server deletes the marker once it has listed the C2S
    // files, so a marker that came first could be used up with no record to find, and the client
    // would get no session.
    CStream strm;
    strm.Open(rconFileNewClientPath(fcp_strRemoteRoot), "w");
    strm.Close();
    fcp_strErrorLog = "";
    fcp_bConnected = TRUE;
    fcp_tmLastTransmit = timGetCurrentTime();
  } catch (const CException &ex) {
    fcp_bConnected = FALSE;
    fcp_strErrorLog = ex.GetMessage();
  }
}

void CFileRConClientProtocol::Send(CStream &strm) {
  if (!fcp_bConnected) Handshake();
  // Queued even when the handshake failed; the message waits until a later handshake succeeds and
  // Update can write it.
  fcp_rcmqOutgoing.Push(strm);
}

BOOL CFileRConClientProtocol::Receive(CStream &strm) {
  if (fcp_rcmqIncoming.IsEmpty()) return FALSE;
  strm.OpenMemory();
  fcp_rcmqIncoming.Pop(strm);
  return TRUE;
}

void CFileRConClientProtocol::Update(void) {
  if (!fcp_bConnected) return;
  const Time tmNow = timGetCurrentTime();
  const CString strC2S = rconFileC2SPath(fcp_strRemoteRoot, fcp_ulClientID);
  const CString strS2C = rconFileS2CPath(fcp_strRemoteRoot, fcp_ulClientID);
  // Taken before the sending below, so a record written in this very call is not counted as
  // waiting for the timeout.
  const BOOL bC2SWaiting = filFileExists(strC2S);
  try {
    if (!fcp_rcmqOutgoing.IsEmpty() && !bC2SWaiting) {
      CStream strm;
      strm.OpenMemory();
      fcp_rcmqOutgoing.Pop(strm);
      rconWriteRecordFile(strC2S, strm);
      fcp_tmLastTransmit = tmNow;
    }
    if (filFileExists(strS2C)) {
      CStream strm;
      if (rconReadRecordFile(strS2C, strm)) {
        fcp_rcmqIncoming.Push(strm);
        fcp_tmLastTransmit = tmNow;
      }
    }
  } catch (const CException &ex) {
    // A file error ends the connection here; Update then does nothing until a Send or Connect
    // shakes hands again.
    fcp_bConnected = FALSE;
    fcp_strErrorLog = strPrintF("%1", ex.GetMessage());
    return;
  }
  // The server deletes a C2S file once read and polls about once a second when idle, so one still
  // waiting after five seconds without traffic is taken as a dead server.
  if (bC2SWaiting && SecondsSince(tmNow, fcp_tmLastTransmit) > 5.0) {
    fcp_bConnected = FALSE;
    fcp_strErrorLog = "Connection timed out.";
  }
}

CString CFileRConClientProtocol::GetStatusText(void) {
  if (!fcp_strErrorLog.IsEmpty()) return fcp_strErrorLog;
  return CString("Server not available");
}

namespace {
CFileRConServerProtocol *rcon_pfspFileServer = nullptr;

void StartFileServer(void) {
  rcon_pfspFileServer = new (mdGetType<CFileRConServerProtocol>()) CFileRConServerProtocol;
  rconAddProtocol(rcon_pfspFileServer);
}

void StopFileServer(void) {
  if (rcon_pfspFileServer == nullptr) return;
  rconRemoveProtocol(rcon_pfspFileServer);
  // Sessions left when the server was gone before the protocol.
  rcon_pfspFileServer->CBaseRConServerProtocol::DisconnectAll();
  memDeleteObject(rcon_pfspFileServer);
  // Cleared so that a second stop returns at the null test above.
  rcon_pfspFileServer = nullptr;
}

// Registered by class name, so the string must match the class declared below, and StopFileClient
// must give the same pair.
void StartFileClient(void) { rconRegisterClientProtocol("file", "CFileRConClientProtocol"); }
void StopFileClient(void) { rconUnregisterClientProtocol("file", "CFileRConClientProtocol"); }
}  // namespace

SVC_SERVICE(Engine, rcon_svcServerFile, "RConServer_File", "Application", 11, 90, SST_MANUAL, &StartFileServer,
            &StopFileServer)
SVC_SERVICE(Engine, rcon_svcClientFile, "RConClient_File", "Application", 11, 100, SST_MANUAL, &StartFileClient,
            &StopFileClient)

MD_DECLARATIONS(Engine) {
  // The base class named here is what the IsDerivedFrom test in CFileRConSession::Update relies
  // on, as FindSessionByID does for the session class.
  MD_CLASS(CFileRConServerProtocol, CBaseRConServerProtocol, 1)
  MD_END_CLASS()
  MD_CLASS(CFileRConSession, CRConSession, 1)
    MD_MEMBER(ULONG, frcs_ulClientID, 1, 0)
  MD_END_CLASS()
  MD_CLASS(CFileRConClientProtocol, CBaseRConClientProtocol, 1)
    MD_MEMBER(BOOL, fcp_bConnected, 1, 0)
    MD_MEMBER(ULONG, fcp_ulClientID, 2, 0)
    MD_MEMBER(CString, fcp_strRemoteRoot, 3, 0)
    MD_MEMBER(CString, fcp_strErrorLog, 4, 0)
  MD_END_CLASS()
}
