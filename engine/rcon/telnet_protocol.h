#pragma once
// The telnet protocol: an administrator connects with an ordinary telnet
// client, logs in with the password and types console commands with line
// editing, history and completion, seeing the console's output. The server
// echoes and draws the prompt line itself. Everything is polled from the
// server's tick without waiting: output waits in a buffer of each session
// for the peer to take it.

#include <string>

#include "core/time/time.h"
#include "engine/rcon/rcon_protocol.h"

// The telnet port; there is no setting for it.
constexpr UWORD RCTS_PORT = 25600;
// The port the next listener binds: always the telnet port, except in tests
// that run beside others and take a free one (0).
extern UWORD rcts_uwListenPort;
// Connections served at once; more are closed as they come.
constexpr INDEX RCTS_MAX_SESSIONS = 8;
// Wrong passwords after which the connection ends.
constexpr INDEX RCTS_MAX_LOGIN_ATTEMPTS = 3;
// The longest input line, typed before or after the login; keys that would
// make it longer ring the terminal's bell instead.
constexpr INDEX RCTS_MAX_LINE_LENGTH = 512;
// Seconds a connection may take to log in.
constexpr FLOAT RCTS_LOGIN_TIMEOUT = 60.0f;
// The password value that disables telnet access: a character nobody types.
extern const char *const RCTS_DISABLED_PASSWORD;

extern BOOL rcts_bLocalMode;
extern BOOL rcts_bDebugNegotiations;
extern CString rcts_strWelcomeNote;
extern CString rcts_strAdminPassword;

enum ELoginState : INDEX {
  LS_REQUIRED = 0,
  LS_CONFIRMED = 1,
  LS_DISABLED = 2,
};

class CTelnetRConServerProtocol : public CBaseRConServerProtocol {
public:
  MD_DECLARE_TYPE()
  SLONG rctsp_hListener = -1;
  UWORD rctsp_uwPort = 0;  // where the listener listens

  ~CTelnetRConServerProtocol(void) override;
  void Start(void) override;
  void Update(void) override;
  CString GetName(void) override { return CString("Telnet"); }

private:
  void Accept(SLONG hSocket);
};

class CRConTelnetSession : public CRConSession {
public:
  MD_DECLARE_TYPE()
  SLONG rtel_hSocket = -1;
  ELoginState rtel_iLoginState = LS_REQUIRED;
  UBYTE *rtel_pubReceive;  // 1024 bytes
  INDEX rtel_ctReceived = 0;
  CString rtel_strLastLine;     // the prompt line the terminal shows
  std::string rtel_strPending;  // output the peer has not taken yet
  INDEX rtel_ctFailedLogins = 0;
  BOOL rtel_bRefused = FALSE;  // too many wrong passwords: nothing more is read
  Time rtel_tmConnected;  // when the connection was accepted

  explicit CRConTelnetSession(SLONG hSocket = -1);
  ~CRConTelnetSession(void) override;
  void Update(CBaseRConServerProtocol *prcsp) override;
  void Close(void) override;
  CString GetName(void) override;

  // Consumes the first bytes of the receive buffer; FALSE when it is empty.
  BOOL HandleInputByte(void);
  void RedrawLine(const CString &strText, const CString &strPrevious, INDEX iCursor, BOOL bFinalCR);

private:
  void Send(const void *pv, size_t ct);
  void Flush(void);
  void Consume(INDEX ct);
  void HandleEnter(void);
  void HandleEscape(void);
  void HandleNegotiation(void);
  // FALSE when the record ended the session.
  BOOL HandleRecord(CBaseRConServerProtocol *prcsp, CStream &strm);
  void DrawUserLine(void);
};

class CRCTelnetInputObserver : public CRCInputObserver {
public:
  MD_DECLARE_TYPE()
  CRConTelnetSession *m_rctsSession = nullptr;
  void OnInputChanged(ULONG ulFlags) override;
};

// The telnet service's start and stop.
void rconStartTelnetProtocol(void);
void rconStopTelnetProtocol(void);
