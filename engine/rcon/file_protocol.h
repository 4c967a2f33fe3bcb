#pragma once
// The file transport: a client in another process on this machine talks to
// the server through files in the exchange folder under the server's root.
// Each direction of each client has one file name; a file holds one record,
// is written only when its name is free and is deleted by its reader, so the
// presence of a file is the flow control. A record is written under a
// temporary name and moved into place whole, and only this user's own files
// in a folder only this user can write are read: whoever can write there can
// run console commands.

#include "core/time/time.h"
#include "engine/rcon/rcon_protocol.h"

// The exchange folder, relative to a root.
extern const char *const rconFileFolder;

class CFileRConServerProtocol : public CBaseRConServerProtocol {
public:
  MD_DECLARE_TYPE()
  Time fsp_tmNextCheck;
  Time fsp_tmLastTransmit;
  BOOL fsp_bRefused = FALSE;  // the folder is not private: nothing is served

  CFileRConServerProtocol(void);
  void Start(void) override;
  void DisconnectAll(void) override;
  void Update(void) override;
  CString GetName(void) override { return CString("FileSystem"); }

  // The index of the file session with that client ID, -1.
  INDEX FindSessionByID(ULONG ulClientID) const;
};

class CFileRConSession : public CRConSession {
public:
  MD_DECLARE_TYPE()
  ULONG frcs_ulClientID = 0xFFFFFFFFu;
  Time frcs_tmNextCheck;
  Time frcs_tmLastTransmit;

  CFileRConSession(void);
  void Update(CBaseRConServerProtocol *prcsp) override;
  // The ID as 8 upper-case hexadecimal digits.
  CString GetName(void) override;
};

class CFileRConClientProtocol : public CBaseRConClientProtocol {
public:
  MD_DECLARE_TYPE()
  BOOL fcp_bConnected = FALSE;
  ULONG fcp_ulClientID = 0xFFFFFFFFu;
  CString fcp_strRemoteRoot;  // "$" and the server's native root
  CString fcp_strErrorLog;    // the last error; empty when none
  Time fcp_tmLastTransmit;
  CRConMessageQueue fcp_rcmqOutgoing;
  CRConMessageQueue fcp_rcmqIncoming;

  CFileRConClientProtocol(void);
  // Handshakes first while not connected; the record is queued either way.
  void Send(CStream &strm) override;
  BOOL Receive(CStream &strm) override;
  // Moves at most one record each way, and times out.
  void Update(void) override;
  // The address is the server's root folder as a native absolute path.
  BOOL Connect(const CString &strAddress) override;
  BOOL IsConnected(void) override { return fcp_bConnected; }
  CString GetStatusText(void) override;

  void Handshake(void);
};

// The paths of the exchange files under a root ("" for the server's own).
CString rconFileServerActivePath(const CString &strRoot);
CString rconFileNewClientPath(const CString &strRoot);
CString rconFileC2SPath(const CString &strRoot, ULONG ulClientID);
CString rconFileS2CPath(const CString &strRoot, ULONG ulClientID);
// Writes the record under a temporary name and moves it into place; throws
// when the place is taken or the writing fails (nothing is left behind).
void rconWriteRecordFile(const CString &strPath, CStream &strmRecord);
// Reads and deletes a record file into the stream (as memory). A file that
// is not this user's own regular file, or larger than the queues take, is
// deleted unread with an error line and gives FALSE.
BOOL rconReadRecordFile(const CString &strPath, CStream &strm);
