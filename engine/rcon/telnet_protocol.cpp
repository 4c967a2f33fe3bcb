/*
 * Serves the remote console over telnet with its own line editor and login. The protocol accepts
 * sockets and makes a session for each; a session's Update reads bytes, edits the input line key
 * by key, and turns at most one queued record per tick into terminal output. Output goes through
 * Send into a pending string, from which Flush gives the socket as much as it takes. Changes of
 * the input line come back through the observer, which queues a redraw. Commands are submitted
 * only in LS_CONFIRMED, which a matching password sets.
 */
#include "engine/rcon/telnet_protocol.h"

#include <algorithm>

#include "core/errors/code_guard.h"
#include "core/errors/exception.h"
#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "core/modules/version.h"
#include "core/time/timer.h"
#include "engine/rcon/network_layer.h"
#include "engine/rcon/rcon_server.h"
#include "os/os_socket.h"

using QuorvelEngine::CException;

// Means that no password is set. IsAccessDisabled treats it like an empty password, and as the
// initial value it keeps logins closed until a setting replaces it.
const char *const RCTS_DISABLED_PASSWORD = "\x01";
// Read when the protocol starts; a later change waits for the next start.
UWORD rcts_uwListenPort = RCTS_PORT;

// Only this machine can connect unless a setting opens the port to others.
BOOL rcts_bLocalMode = TRUE;
BOOL rcts_bDebugNegotiations = FALSE;
CString rcts_strWelcomeNote("RCon telnet server");
CString rcts_strAdminPassword(RCTS_DISABLED_PASSWORD);

namespace {
constexpr INDEX RCTS_RECEIVE_SIZE = 1024;

enum : UBYTE {
  TEL_IAC = 255,
  TEL_WILL = 251,
  TEL_WONT = 252,
  TEL_ECHO = 1,
  TEL_SUPPRESS_GO_AHEAD = 3,
  TEL_TERMINAL_TYPE = 24,
};

BOOL IsAccessDisabled(void) {
  return rcts_strAdminPassword.IsEmpty() || rcts_strAdminPassword.EqualsText(RCTS_DISABLED_PASSWORD);
}

// Takes as long for every typed text of one length, however much of the
// password it matches.
BOOL MatchesPassword(const CString &strTyped) {
  // Differences are collected with OR and do not end the loop. With the password "abc", typed
  // "abd" gives 'c' ^ 'd' = 7 and typed "ab" gives the length difference 2 ^ 3 = 1; both are
  // refused.
  const INDEX ctTyped = strTyped.Length();
  const INDEX ctPassword = rcts_strAdminPassword.Length();
  ULONG ulDifference = ULONG(ctTyped ^ ctPassword);
  for (INDEX i = 0; i < ctTyped; i++) {
    const UBYTE ubPassword = i < ctPassword ? UBYTE(rcts_strAdminPassword.Text()[i]) : 0;
    ulDifference |= ULONG(UBYTE(strTyped.Text()[i]) ^ ubPassword);
  }
  return ulDifference == 0;
}

const char *NegotiationByteName(UBYTE ub) {
  switch (ub) {
    case 1: return "ECHO";
    case 3: return "SUPPRESS GO AHEAD";
    case 24: return "TERMINAL TYPE";
    case 31: return "WINDOW SIZE";
    case 32: return "TERMINAL SPEED";
    case 39: return "ENVIRONMENT VARIABLES";
    case 240: return "END SUB NEGOTIATION";
    case 250: return "SUB NEGOTIATION";
    case 251: return "WILL";
    case 252: return "WON'T";
    case 253: return "DO";
    case 254: return "DON'T";
    case 255: return "COMMAND";
    default: return nullptr;
  }
}

void PostCustom(CRConSession &rcs, const char *strName) {
  CStream strm;
  rconWriteCustomHeader(strm, strName);
  rcs.PostToClient(strm);
}
}  // namespace

CTelnetRConServerProtocol::~CTelnetRConServerProtocol(void) {
  if (rctsp_hListener < 0) return;
  if (osSocketClose(rctsp_hListener) != 0) conError("Error closing telnet listener socket.\n");
  rctsp_hListener = -1;
}

// A failure is reported and leaves no socket open. The handle is stored only once the socket
// listens, so Update does not accept on a half-opened one.
void CTelnetRConServerProtocol::Start(void) {
  if (!netSocketsReady()) {
    conError("Winsock system isn't initialized. Failed to start telnet rcon server protocol.\n");
    return;
  }
  const SLONG hSocket = osSocketCreate();
  if (hSocket < 0) {
    conError("Error creating telnet socket.\n");
    return;
  }
  if (osSocketBind(hSocket, rcts_bLocalMode, rcts_uwListenPort) != 0) {
    osSocketClose(hSocket);
    conError("Error binding telnet socket.\n");
    return;
  }
  if (osSocketListen(hSocket, 4) != 0) {
    osSocketClose(hSocket);
    conError("Error listening on telnet socket.\n");
    return;
  }
  rctsp_hListener = hSocket;
  // Asks for the actual port, which differs from the setting when that is 0 and the system picks
  // one.
  osSocketGetLocalPort(hSocket, rctsp_uwPort);
}

void CTelnetRConServerProtocol::Update(void) {
  if (rctsp_hListener >= 0) {
    for (;;) {
      const SLONG slReady = osSocketPollRead(rctsp_hListener);
      if (slReady < 0) {
        conError("Error selecting telnet socket.\n");
        return;
      }
      if (slReady == 0) break;
      const SLONG hSocket = osSocketAccept(rctsp_hListener);
      // A failed accept ends this tick's accepting: retrying at once could
      // spin for good (out of descriptors, say).
      if (hSocket < 0) break;
      Accept(hSocket);
    }
  }
  CBaseRConServerProtocol::Update();
}

// Takes over the socket: it is closed when the server is full, and otherwise belongs to the new
// session. What the client sees first is queued here in order and goes out one record per Update.
void CTelnetRConServerProtocol::Accept(SLONG hSocket) {
  if (rcsp_crcsSessions.Count() >= RCTS_MAX_SESSIONS) {
    conWarning("Telnet connection refused: %1 connections are served already.\n", RCTS_MAX_SESSIONS);
    osSocketClose(hSocket);
    return;
  }
  CRConTelnetSession *prts = new (mdGetType<CRConTelnetSession>()) CRConTelnetSession(hSocket);
  AddSession(prts);
  prts->rtel_iLoginState = IsAccessDisabled() ? LS_DISABLED : LS_REQUIRED;
  conInfo("Telnet connection from '%1' accepted.\n", prts->GetName());

  // The server echoes and edits; the client sends every key as it comes.
  CStream strm;
  rconWriteCustomHeader(strm, RCON_CUSTOM_SEND_COMMAND);
  const UBYTE aubNegotiation[9] = {TEL_IAC, TEL_WILL, TEL_ECHO,         TEL_IAC, TEL_WILL, TEL_SUPPRESS_GO_AHEAD,
                                   TEL_IAC, TEL_WONT, TEL_TERMINAL_TYPE};
  // The count goes before the bytes; HandleRecord reads it to know how many to send on unchanged.
  rconWriteULONG(strm, sizeof(aubNegotiation));
  strm.Write(aubNegotiation, sizeof(aubNegotiation));
  prts->PostToClient(strm);
  prts->PostText(rcts_strWelcomeNote + "\n");
  const CVersionRecord &vr = corGetCoreVersion();
  prts->PostText(strPrintF("%1 (%2.%3.%4:%5 %6)\n", vr.vr_strName, vr.vr_slMajor, strFmt(vr.vr_slMinor, "03"),
                           strFmt(vr.vr_slBuild, "02"), vr.vr_slRevision, vr.vr_strLabel));
  prts->PostText("\n");
  if (prts->rtel_iLoginState == LS_DISABLED) {
    for (const char *str : {"WARNING!\n", "Due to missing (or invalid) server password, telnet access is disabled!\n",
                            "To allow telnet access, cvar 'rcts_strAdminPassword' must be set.\n",
                            "This can be done in application .cfg or .ini file.\n",
                            "Example: 'user.cfg' or 'DedicatedServer.ini'\n", "\n"}) {
      prts->PostText(str);
    }
  }
  prts->PostUpdateUserLine();
}

CRConTelnetSession::CRConTelnetSession(SLONG hSocket)
    : rtel_hSocket(hSocket), rtel_pubReceive(static_cast<UBYTE *>(memAllocateRaw(RCTS_RECEIVE_SIZE))) {
  rtel_tmConnected = timGetCurrentTime();
  CRCTelnetInputObserver *prtio = new (mdGetType<CRCTelnetInputObserver>()) CRCTelnetInputObserver;
  prtio->m_rctsSession = this;
  rcs_rciwInput.rciw_crcioObservers.Push(prtio);
}

CRConTelnetSession::~CRConTelnetSession(void) {
  memFreeRaw(rtel_pubReceive);
  // The observer outlives this body inside the wrapper; it must not reach
  // back.
  for (INDEX i = 0; i < rcs_rciwInput.rciw_crcioObservers.Count(); i++) {
    CRCTelnetInputObserver *prtio = dynamic_cast<CRCTelnetInputObserver *>(rcs_rciwInput.rciw_crcioObservers[i]);
    if (prtio != nullptr && prtio->m_rctsSession == this) prtio->m_rctsSession = nullptr;
  }
}

CString CRConTelnetSession::GetName(void) {
  if (rtel_hSocket < 0) return CString("(non connected)");
  ULONG ulAddress = 0;
  if (osSocketGetPeerAddress(rtel_hSocket, ulAddress) != 0) return CString("(error)");
  return strPrintF("%1.%2.%3.%4", (ulAddress >> 24) & 0xFF, (ulAddress >> 16) & 0xFF, (ulAddress >> 8) & 0xFF,
                   ulAddress & 0xFF);
}

void CRConTelnetSession::Close(void) {
  conInfo("Telnet connection from '%1' terminated.\n", GetName());
  if (rtel_hSocket < 0) return;
  if (osSocketClose(rtel_hSocket) != 0) conError("Error closing telnet socket.\n");
  rtel_hSocket = -1;
}

void CRConTelnetSession::Send(const void *pv, size_t ct) { rtel_strPending.append(static_cast<const char *>(pv), ct); }

void CRConTelnetSession::Flush(void) {
  if (rtel_strPending.empty() || rtel_hSocket < 0) return;
  const SQUAD ctSent = osSocketSend(rtel_hSocket, rtel_strPending.data(), rtel_strPending.size());
  // A failed send is noticed by the next read; what waits is of no use now.
  if (ctSent < 0) {
    rtel_strPending.clear();
    return;
  }
  // A socket may take only a part: of 100 bytes with 60 sent, the last 40 stay at the front for
  // the next call.
  rtel_strPending.erase(0, size_t(ctSent));
}

void CRConTelnetSession::Consume(INDEX ct) {
  ct = std::min(ct, rtel_ctReceived);
  // Moves the rest to the front: with 5 bytes received and 3 consumed, bytes 3 and 4 become 0 and
  // 1. The ranges may overlap, which std::copy allows when copying towards the front.
  std::copy(rtel_pubReceive + ct, rtel_pubReceive + rtel_ctReceived, rtel_pubReceive);
  rtel_ctReceived -= ct;
}

void CRConTelnetSession::Update(CBaseRConServerProtocol *prcsp) {
  // Applies to LS_DISABLED as well, so a connection that cannot log in does not keep its place.
  if (rtel_iLoginState != LS_CONFIRMED &&
      timTimeToSeconds(timSubTime(timGetCurrentTime(), rtel_tmConnected)) > RCTS_LOGIN_TIMEOUT) {
    conInfo("Telnet connection from '%1' did not log in in time.\n", GetName());
    // This call deletes the session, so no member may be used after it; the same holds for the
    // other exits below.
    prcsp->RemoveSession(this);
    return;
  }
  const SLONG slReadable = osSocketPollRead(rtel_hSocket);
  if (slReadable < 0) {
    conError("Error selecting telnet socket for reading.\n");
    prcsp->RemoveSession(this);
    return;
  }
  if (slReadable > 0) {
    const SQUAD ctRead =
        osSocketReceive(rtel_hSocket, rtel_pubReceive + rtel_ctReceived, size_t(RCTS_RECEIVE_SIZE - rtel_ctReceived));
    if (ctRead < 0) {
      conError("Error reading from telnet socket.\n");
      prcsp->RemoveSession(this);
      return;
    }
    // A readable socket that yields no bytes has been closed by the peer. The request itself is
    // never for zero bytes, because the loop below empties the buffer each time.
    if (ctRead == 0) {
      prcsp->RemoveSession(this);
      return;
    }
    rtel_ctReceived += INDEX(ctRead);
    while (!rtel_bRefused && HandleInputByte()) {}
    // What came after the last wrong password is not looked at.
    if (rtel_bRefused) {
      prcsp->RemoveSession(this);
      return;
    }
  }
  // A peer that does not read holds up only its own output.
  Flush();
  // While older output waits, records stay in their byte-bounded queue and do not pile up in
  // rtel_strPending.
  if (!rtel_strPending.empty() || !HasForClient()) return;
  const SLONG slWritable = osSocketPollWrite(rtel_hSocket);
  if (slWritable < 0) {
    conError("Error selecting telnet socket for writing.\n");
    prcsp->RemoveSession(this);
    return;
  }
  if (slWritable == 0) return;
  CStream strm;
  strm.OpenMemory();
  ReadForClient(strm);
  // FALSE means the session has been deleted, so even Flush must not be called.
  if (!HandleRecord(prcsp, strm)) return;
  Flush();
}

// Returns FALSE only when the record removed the session. A record that breaks off is reported and
// its remainder dropped, and the session goes on.
BOOL CRConTelnetSession::HandleRecord(CBaseRConServerProtocol *prcsp, CStream &strm) {
  try {
    const ULONG ulKind = rconReadULONG(strm);
    if (ulKind == RMK_CONSOLE_TEXT) {
      // Nothing of the console shows before the login.
      if (rtel_iLoginState != LS_CONFIRMED) return TRUE;
      rconReadULONG(strm);
      const CString strText = rconReadString(strm);
      // The text overwrites the prompt line. With that line gone, the remembered one is cleared
      // and a new prompt is queued.
      RedrawLine(strText, rtel_strLastLine, -1, TRUE);
      rtel_strLastLine.Clear();
      PostUpdateUserLine();
    } else if (ulKind == RMK_COMMAND_DONE) {
      // Cleared only now, so the command stays on the line until it has run.
      rcs_rciwInput.SetText("");
    } else if (ulKind == RMK_CUSTOM) {
      const CString strName = rconReadString(strm);
      if (strName.EqualsText(RCON_CUSTOM_UPDATE_USER_LINE)) {
        DrawUserLine();
      } else if (strName.EqualsText(RCON_CUSTOM_DISCONNECT_CLIENT)) {
        prcsp->RemoveSession(this);
        return FALSE;
      } else if (strName.EqualsText(RCON_CUSTOM_SEND_TEXT)) {
        const CString strText = rconReadString(strm);
        RedrawLine(strText, rtel_strLastLine, -1, TRUE);
        rtel_strLastLine.Clear();
        PostUpdateUserLine();
      } else if (strName.EqualsText(RCON_CUSTOM_SEND_COMMAND)) {
        const ULONG ulBytes = rconReadULONG(strm);
        if (ulBytes >= 1) {
          // Tested before the allocation, so a huge count fails here and does not ask for that
          // much memory. SQUAD holds the full range of ulBytes.
          if (SQUAD(ulBytes) > SQUAD(strm.GetSize()) - SQUAD(strm.GetPos())) {
            strm.Throw(strTranslate("ZODURCon.ShortRecord=Record ends too early."));
          }
          std::string strBytes(size_t(ulBytes), '\0');
          strm.Read(strBytes.data(), SLONG(ulBytes));
          Send(strBytes.data(), strBytes.size());
        }
      }
    }
  } catch (const CException &ex) {
    conError("%1\n", ex.GetMessage());
  }
  return TRUE;
}

// Draws the prompt for the current login state and remembers the line, so the next redraw knows
// how much to blank out. The cursor counts from the start of the whole line: after "> ", position
// 1 of "abc" becomes 3.
void CRConTelnetSession::DrawUserLine(void) {
  CString strPrompt("login: ");
  CString strShown;
  INDEX iCursor = rcs_rciwInput.GetCursor();
  switch (rtel_iLoginState) {
    case LS_CONFIRMED:
      strPrompt = "> ";
      strShown = rcs_rciwInput.GetText();
      break;
    case LS_DISABLED:
      strShown = "(*DISABLED*)";
      // Keeps the cursor right after the prompt, in front of the notice.
      iCursor = 0;
      break;
    case LS_REQUIRED: {
      // The password never shows.
      strShown.Fill(rcs_rciwInput.GetText().Length(), '*');
      break;
    }
  }
  const CString strLine = strPrompt + strShown;
  RedrawLine(strLine, rtel_strLastLine, iCursor + strPrompt.Length(), FALSE);
  rtel_strLastLine = strLine;
}

// Works with carriage returns, spaces and text alone, without cursor sequences. From "> abcd" to
// "> abc" with the cursor at 3 it sends a return, six spaces, a return, "> abc", a return and ">
// a", which leaves the cursor after the a. An iCursor of -1 asks for no placing; bFinalCR then
// moves to the start of the line.
void CRConTelnetSession::RedrawLine(const CString &strText, const CString &strPrevious, INDEX iCursor, BOOL bFinalCR) {
  std::string str = "\r";
  const INDEX ctText = strText.Length();
  if (strPrevious.Length() > ctText) {
    str.append(size_t(strPrevious.Length()), ' ');
    str += '\r';
  }
  str += strText.Text();
  if (iCursor != -1 && iCursor != ctText) {
    str += '\r';
    str.append(strText.Text(), size_t(std::clamp<INDEX>(iCursor, 0, ctText)));
  } else if (bFinalCR) {
    str += '\r';
  }
  Send(str.data(), str.size());
}

// Handles the first received byte and returns TRUE so that the caller tries again; FALSE means the
// buffer is empty. Ordinary keys are consumed at the end, while escapes and negotiations consume
// their own bytes and return directly.
BOOL CRConTelnetSession::HandleInputByte(void) {
  if (rtel_ctReceived == 0) return FALSE;
  const UBYTE ub = rtel_pubReceive[0];
  CRConInputWrapper &rciw = rcs_rciwInput;
  switch (ub) {
    // Enter can arrive as 13 followed by 10 or 0; only the 13 counts.
    case 0:
    case 10: break;
    case 1: rciw.SetCursor(0); break;
    // Queued and not done here, since the session must not be deleted while its bytes are being
    // handled.
    case 3: PostCustom(*this, RCON_CUSTOM_DISCONNECT_CLIENT); break;
    case 5: rciw.SetCursor(rciw.GetText().Length()); break;
    case 8: rciw.DeleteChar(-1); break;
    case 9:
      if (rtel_iLoginState == LS_CONFIRMED) rciw.AutoComplete(1);
      break;
    case 13: HandleEnter(); break;
    case 21: rciw.SetText(""); break;
    case 27: HandleEscape(); return TRUE;
    case 127: rciw.DeleteChar(0); break;
    case TEL_IAC: HandleNegotiation(); return TRUE;
    default:
      // The line holds printable 7-bit text only: any other byte of the
      // peer's, like a character past the line's end, is refused with the
      // terminal's bell and nothing else.
      if (ub < 32 || ub > 126 || rciw.GetText().Length() >= RCTS_MAX_LINE_LENGTH) {
        Send("\a", 1);
      } else {
        rciw.InsertChar(CHAR(ub));
      }
      break;
  }
  Consume(1);
  return TRUE;
}

void CRConTelnetSession::HandleEnter(void) {
  CRConInputWrapper &rciw = rcs_rciwInput;
  switch (rtel_iLoginState) {
    case LS_CONFIRMED: ExecuteInputLine(); break;
    case LS_REQUIRED:
      // The password may have been taken away since the connection was accepted, and an empty
      // typed line would match an empty password.
      if (!IsAccessDisabled() && MatchesPassword(rciw.GetText())) {
        rtel_iLoginState = LS_CONFIRMED;
        conInfo("Telnet connection from '%1' authenticated.\n", GetName());
      } else {
        PostText("Incorrect login\n\n");
        // Guessing is cut short: the connection ends after a few misses,
        // however many more guesses came with them.
        if (++rtel_ctFailedLogins >= RCTS_MAX_LOGIN_ATTEMPTS) {
          conWarning("Telnet connection from '%1' gave %2 wrong passwords.\n", GetName(), rtel_ctFailedLogins);
          rtel_bRefused = TRUE;
        }
      }
      // Done after a match as well, so the password does not stay in the line as a command.
      rciw.SetText("");
      break;
    case LS_DISABLED:
      // Enter looks again whether a password has been set meanwhile; the client then gets the
      // normal login without reconnecting.
      if (!IsAccessDisabled()) {
        rtel_iLoginState = LS_REQUIRED;
        rciw.SetText("");
      }
      break;
  }
}

void CRConTelnetSession::HandleEscape(void) {
  // An arrow or similar key is three bytes: escape, '[' and a letter. With fewer received, only
  // the escape is dropped.
  if (rtel_ctReceived < 3) {
    Consume(1);
    return;
  }
  CRConInputWrapper &rciw = rcs_rciwInput;
  if (rtel_pubReceive[1] == '[') {
    switch (rtel_pubReceive[2]) {
      case 'A':
        if (rtel_iLoginState == LS_CONFIRMED) rciw.BrowseHistory(1);
        break;
      case 'B':
        if (rtel_iLoginState == LS_CONFIRMED) rciw.BrowseHistory(-1);
        break;
      case 'C': rciw.SetCursor(rciw.GetCursor() + 1); break;
      case 'D': rciw.SetCursor(rciw.GetCursor() - 1); break;
      case 'H': rciw.SetCursor(0); break;
      case 'K': rciw.SetCursor(rciw.GetText().Length()); break;
      default: break;
    }
  }
  Consume(3);
}

void CRConTelnetSession::HandleNegotiation(void) {
  // Before the login a block may carry typed password bytes: never logged.
  if (rcts_bDebugNegotiations && rtel_iLoginState == LS_CONFIRMED) {
    conInfo("Command block:\n");
    for (INDEX i = 0; i < rtel_ctReceived; i++) {
      const char *strName = NegotiationByteName(rtel_pubReceive[i]);
      if (strName != nullptr) {
        conInfo(" - %1\n", strName);
      } else {
        conInfo(" - %1\n", strPrintF("<%1>", INDEX(rtel_pubReceive[i])));
      }
    }
  }
  // The client's answers are not interpreted: everything received so far is dropped, which also
  // ends the caller's loop.
  Consume(rtel_ctReceived);
}

void CRCTelnetInputObserver::OnInputChanged(ULONG ulFlags) {
  if (CODEGUARD_FAILS(m_rctsSession != nullptr)) return;
  if (ulFlags & (ICF_TEXT | ICF_CURSOR)) m_rctsSession->PostUpdateUserLine();
}

namespace {
// Kept for the stop function, which deletes the object; the server's list only refers to it.
CTelnetRConServerProtocol *rcon_ptspTelnetServer = nullptr;
}  // namespace

void rconStartTelnetProtocol(void) {
  rcon_ptspTelnetServer = new (mdGetType<CTelnetRConServerProtocol>()) CTelnetRConServerProtocol;
  rconAddProtocol(rcon_ptspTelnetServer);
}

void rconStopTelnetProtocol(void) {
  if (rcon_ptspTelnetServer == nullptr) return;
  // Returns early when the server is already stopped. The sessions must still go before the delete
  // below, because the protocol's destructor deletes none.
  rconRemoveProtocol(rcon_ptspTelnetServer);
  // Sessions left when the server was gone before the protocol.
  rcon_ptspTelnetServer->CBaseRConServerProtocol::DisconnectAll();
  memDeleteObject(rcon_ptspTelnetServer);
  rcon_ptspTelnetServer = nullptr;
}

// Started on request, unlike the console server's own service, which is automatic.
SVC_SERVICE(Engine, rcon_svcServerTelnet, "RConServer_Telnet", "Application", 11, 90, SST_MANUAL,
            &rconStartTelnetProtocol, &rconStopTelnetProtocol)

MD_DECLARATIONS(Engine) {
  MD_ENUM(ELoginState, 0)
    MD_VALUE(LS_REQUIRED, "")
    MD_VALUE(LS_CONFIRMED, "")
    MD_VALUE(LS_DISABLED, "")
  MD_END_ENUM()
  MD_CLASS(CTelnetRConServerProtocol, CBaseRConServerProtocol, 1)
  MD_END_CLASS()
  MD_CLASS(CRConTelnetSession, CRConSession, 1)
    MD_MEMBER(ELoginState, rtel_iLoginState, 1, 0)
    MD_MEMBER(CString, rtel_strLastLine, 2, 0)
  MD_END_CLASS()
  MD_CLASS(CRCTelnetInputObserver, CRCInputObserver, 1)
  MD_END_CLASS()

  MD_VARIABLE(BOOL, rcts_bLocalMode, MGF_COMPLETION)
  MD_VARIABLE(BOOL, rcts_bDebugNegotiations, MGF_COMPLETION)
  MD_VARIABLE(CString, rcts_strWelcomeNote, MGF_COMPLETION)
  MD_VARIABLE(CString, rcts_strAdminPassword, 0, "rconpass")
}
