// The telnet protocol with loopback clients on its fixed port. Time limits
// are reached by setting the stored times back.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/log/console.h"
#include "core/modules/version.h"
#include "core/time/tick_handlers.h"
#include "core/time/timer.h"
#include "engine/rcon/network_layer.h"
#include "engine/rcon/rcon_server.h"
#include "engine/rcon/telnet_protocol.h"
#include "tests/engine/rcon/rcon_test_support.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/loopback_client.h"

namespace {
// Three telnet commands of three bytes each, every one starting with 0xFF. They are the first
// thing a new client receives, before any text.
const std::string TEL_NEGOTIATION("\xFF\xFB\x01\xFF\xFB\x03\xFF\xFC\x18", 9);

// Starts the telnet service with a known password and gives the tests direct access to its
// sessions. The server does its work in the tick, so a test has to tick between sending and
// receiving; the helpers below do so, each with a limit that ends the wait when nothing comes.
class Telnet : public RConServerTest {
protected:
  CString tel_strPassword;
  BOOL tel_bDebug = FALSE;

  void SetUp() override {
    RConServerTest::SetUp();
    // These settings are global and outlive the test, so the old values are kept for TearDown.
    tel_strPassword = rcts_strAdminPassword;
    tel_bDebug = rcts_bDebugNegotiations;
    rcts_strAdminPassword = "secret";
    // A free port: other test runs on this machine may listen on the
    // telnet port.
    rcts_uwListenPort = 0;
    // Must come before the start of the service, which otherwise reports an error and opens no
    // listener.
    netSetSocketsReady(TRUE);
    StartService("Service.RConServer_Telnet");
  }
  void TearDown() override {
    RConServerTest::TearDown();
    netSetSocketsReady(FALSE);
    rcts_uwListenPort = RCTS_PORT;
    rcts_strAdminPassword = tel_strPassword;
    rcts_bDebugNegotiations = tel_bDebug;
  }
  CTelnetRConServerProtocol &Protocol(void) {
    // The cast is unchecked. It holds because the telnet service is the one this fixture starts,
    // so its protocol is the first in the list.
    return *static_cast<CTelnetRConServerProtocol *>(rcon_prcsvServer->rcsv_aprcspProtocols[0]);
  }
  // The setting is 0 during the tests, so clients have to take the port from the protocol.
  UWORD Port(void) { return Protocol().rctsp_uwPort; }
  // The index is a position in the list of open sessions, and the reference must not be used once
  // the session has closed.
  CRConTelnetSession &Session(INDEX i) { return *static_cast<CRConTelnetSession *>(Protocol().rcsp_crcsSessions[i]); }
  // Ticks the server until the client has received the text; what it
  // received on the way.
  static std::string TickUntil(CLoopbackClient &lc, const std::string &strExpected) {
    std::string str;
    // The text is searched in all that has come so far, so it may be split over several reads.
    // After 100 ticks the loop gives up and returns what there is, so a caller that depends on the
    // text must check for it.
    for (int i = 0; i < 100 && str.find(strExpected) == std::string::npos; i++) {
      timCallTickHandlers();
      str += lc.Receive(i == 0 ? 0 : 10);
    }
    return str;
  }
  // Ticks until every session has sent all its records.
  std::string Drain(CLoopbackClient &lc) {
    std::string str;
    for (int i = 0; i < 200; i++) {
      timCallTickHandlers();
      str += lc.Receive(0);
      // One session with a record left is enough to go on, even if it belongs to another client.
      bool bWaiting = false;
      for (INDEX iSession = 0; iSession < Protocol().rcsp_crcsSessions.Count(); iSession++) {
        bWaiting = bWaiting || Session(iSession).HasForClient();
      }
      if (!bWaiting) break;
    }
    // The last record may have left the server without having reached the client yet, so the final
    // read waits a little.
    return str + lc.Receive(5);
  }
  // A few ticks for input that shows nothing particular.
  static std::string Settle(CLoopbackClient &lc) {
    std::string str;
    for (int i = 0; i < 4; i++) {
      timCallTickHandlers();
      str += lc.Receive(i == 0 ? 0 : 5);
    }
    return str;
  }
  static bool TickUntilClosed(CLoopbackClient &lc) {
    for (int i = 0; i < 100; i++) {
      // The server closes connections within its tick, so waiting on the socket alone would not be
      // enough.
      timCallTickHandlers();
      if (lc.IsClosedByPeer(i == 0 ? 0 : 10)) return true;
    }
    return false;
  }
  // Connects and logs in; the client then shows the prompt.
  std::unique_ptr<CLoopbackClient> LoggedIn(void) {
    auto plc = std::make_unique<CLoopbackClient>(Port());
    TickUntil(*plc, "login: ");
    // The carriage return is what enters the line.
    plc->Send("secret\r");
    EXPECT_NE(TickUntil(*plc, "\r> ").find("\r> "), std::string::npos);
    return plc;
  }
};
// The empty classes just give their tests suite names of their own. The fixture is the same.
class TelnetLogin : public Telnet {};
class RConInputLimits : public Telnet {};
class TelnetInputBytes : public Telnet {};
}  // namespace

TEST_F(Telnet, ANewClientIsGreetedAndLogsInWithThePassword) {
  CLoopbackClient lc(Port());
  ASSERT_TRUE(lc.IsConnected());
  std::string str = TickUntil(lc, "login: ");
  // Fatal on a mismatch, as the substr(9) below would throw on a shorter text.
  ASSERT_EQ(str.substr(0, 9), TEL_NEGOTIATION);
  const CVersionRecord &vr = corGetCoreVersion();
  const std::string strVersion =
      strPrintF("%1 (%2.%3.%4:%5 %6)\n", vr.vr_strName, vr.vr_slMajor, strFmt(vr.vr_slMinor, "03"),
                strFmt(vr.vr_slBuild, "02"), vr.vr_slRevision, vr.vr_strLabel)
          .Text();
  EXPECT_EQ(str.substr(9), "\rRCon telnet server\n\r\r" + strVersion + "\r\r\n\r\rlogin: ");

  // The password shows as asterisks; console output waits for the login.
  lc.Send("se");
  conInfo("said before the login\n");
  str = TickUntil(lc, "login: **");
  EXPECT_NE(str.find("\rlogin: *"), std::string::npos);
  // The first byte clears the line. Without it the guess would be "sewrong".
  lc.Send("\x15wrong\r");
  str = TickUntil(lc, "Incorrect login\n\n");
  str += TickUntil(lc, "\rlogin: ");
  EXPECT_NE(str.find("Incorrect login\n\n"), std::string::npos);
  // The typed text must not come back to the client in any form but asterisks.
  EXPECT_EQ(str.find("wrong"), std::string::npos);
  CLogMark lm;
  lc.Send("secret\r");
  str = TickUntil(lc, "\r> ");
  EXPECT_NE(str.find("\r> "), std::string::npos);
  EXPECT_EQ(lm.CountWith("authenticated"), 1u);
  conInfo("said after the login\n");
  str += TickUntil(lc, "said after the login\n");
  EXPECT_NE(str.find("said after the login\n"), std::string::npos);
  // Lines printed before the login are dropped and not kept for later, so they must not turn up
  // after it either.
  EXPECT_EQ(str.find("said before the login"), std::string::npos);
}

TEST_F(Telnet, TheThirdWrongPasswordEndsTheConnection) {
  CLoopbackClient lc(Port());
  TickUntil(lc, "login: ");
  lc.Send("a\r");
  TickUntil(lc, "Incorrect login");
  lc.Send("b\r");
  TickUntil(lc, "Incorrect login");
  // Two misses leave the connection open. The third is the one that counts.
  EXPECT_FALSE(lc.IsClosedByPeer());
  CLogMark lm;
  lc.Send("c\r");
  EXPECT_TRUE(TickUntilClosed(lc));
  EXPECT_EQ(lm.CountWith("terminated"), 1u);
}

TEST_F(TelnetLogin, GuessesSentTogetherEndAtTheThirdMiss) {
  CLoopbackClient lc(Port());
  TickUntil(lc, "login: ");
  std::string strGuesses;
  for (int i = 0; i < 50; i++) strGuesses += "guess" + std::to_string(i) + "\r";
  CLogMark lm;
  // All guesses arrive together with the right password behind them. The session has to stop
  // taking input at the third miss, as otherwise the last line would log in.
  lc.Send(strGuesses + "secret\r");
  EXPECT_TRUE(TickUntilClosed(lc));
  EXPECT_EQ(lm.CountWith("authenticated"), 0u);
  // One log line, though 48 more lines were waiting: 47 guesses and the password.
  EXPECT_EQ(lm.CountWith("gave 3 wrong passwords"), 1u);
  EXPECT_EQ(Protocol().rcsp_crcsSessions.Count(), 0);
}

TEST_F(RConInputLimits, TheLineStopsAtItsLengthAndTheRestRingsTheBell) {
  // The same limit is tried in both states, each time with a client of its own.
  for (const bool bLoggedIn : {false, true}) {
    SCOPED_TRACE(bLoggedIn ? "after the login" : "before the login");
    std::unique_ptr<CLoopbackClient> plc;
    if (bLoggedIn) {
      plc = LoggedIn();
    } else {
      plc = std::make_unique<CLoopbackClient>(Port());
      TickUntil(*plc, "login: ");
    }
    // More than one read of the session's buffer.
    const INDEX ctExtra = 1000;
    plc->Send(std::string(size_t(RCTS_MAX_LINE_LENGTH + ctExtra), 'x'));
    std::string str;
    // Each refused character rings once, so 1000 bells are expected for the 1000 characters over
    // the limit. The loop only waits for them; the check after it also catches one too many.
    for (int i = 0; i < 100 && size_t(std::count(str.begin(), str.end(), '\a')) < size_t(ctExtra); i++) {
      timCallTickHandlers();
      str += plc->Receive(i == 0 ? 0 : 10);
    }
    EXPECT_EQ(std::count(str.begin(), str.end(), '\a'), ctExtra);
    // The newest session is this client's.
    CRConInputWrapper &rciw = Session(Protocol().rcsp_crcsSessions.Count() - 1).rcs_rciwInput;
    EXPECT_EQ(rciw.GetText().Length(), RCTS_MAX_LINE_LENGTH);
    // Editing keys still work at the limit.
    plc->Send("\b");
    Settle(*plc);
    EXPECT_EQ(rciw.GetText().Length(), RCTS_MAX_LINE_LENGTH - 1);
  }
}

// A byte that is no printable 7-bit character and no editing key is refused
// with the bell, before the login and after it, and reaches nothing else.
TEST_F(TelnetInputBytes, BytesOutsideThePrintableRangeRingTheBell) {
  // The length is given because the bytes are data and not text. 0x1F lies just below the blank,
  // the first printable character, and 0x80 is the first value beyond 7 bits.
  const std::string strOutside("\x02\x04\x07\x0B\x0C\x1A\x1C\x1F\x80\xA9\xC3\xFE", 12);
  for (const bool bLoggedIn : {false, true}) {
    SCOPED_TRACE(bLoggedIn ? "after the login" : "before the login");
    std::unique_ptr<CLoopbackClient> plc;
    if (bLoggedIn) {
      plc = LoggedIn();
    } else {
      plc = std::make_unique<CLoopbackClient>(Port());
      TickUntil(*plc, "login: ");
    }
    CCodeGuardCounter cgc;
    // The letters on both sides show that the refused bytes neither enter the line nor stop what
    // follows: "abc" has to remain.
    plc->Send("ab" + strOutside + "c");
    std::string str;
    for (int i = 0; i < 100 && size_t(std::count(str.begin(), str.end(), '\a')) < strOutside.size(); i++) {
      timCallTickHandlers();
      str += plc->Receive(i == 0 ? 0 : 10);
    }
    str += Settle(*plc);
    EXPECT_EQ(size_t(std::count(str.begin(), str.end(), '\a')), strOutside.size());
    CRConInputWrapper &rciw = Session(Protocol().rcsp_crcsSessions.Count() - 1).rcs_rciwInput;
    EXPECT_EQ(std::string(rciw.GetText().Text()), "abc");
    // Where char is signed, bytes from 0x80 up are negative numbers. They must be refused without
    // tripping a guard on the way.
    EXPECT_EQ(cgc.Count(), 0);
  }
}

TEST_F(Telnet, WithoutAPasswordAccessIsDisabled) {
  // Set before the client connects, so the session begins in the disabled state.
  rcts_strAdminPassword = RCTS_DISABLED_PASSWORD;
  CLoopbackClient lc(Port());
  const std::string str = TickUntil(lc, "(*DISABLED*)");
  EXPECT_NE(str.find("WARNING!\n"), std::string::npos);
  EXPECT_NE(str.find("To allow telnet access, cvar 'rcts_strAdminPassword' must be set.\n"), std::string::npos);
  EXPECT_NE(str.find("\rlogin: (*DISABLED*)\r"), std::string::npos);
  EXPECT_EQ(Session(0).rtel_iLoginState, LS_DISABLED);
  // Enter after a password was set asks for it.
  rcts_strAdminPassword = "secret";
  lc.Send("\r");
  Settle(lc);
  // The setting is looked at again on Enter. The client is now asked for the password but is not
  // logged in by this.
  EXPECT_EQ(Session(0).rtel_iLoginState, LS_REQUIRED);
}

TEST_F(Telnet, UpWalksTheHistoryAndASplitEscapeIsTypedAsText) {
  std::unique_ptr<CLoopbackClient> plc = LoggedIn();
  for (const char *str : {"a\r", "b\r"}) {
    plc->Send(str);
    // Takes in all output of the typed lines. Otherwise the text awaited below could be the echo
    // of typing "b" and not the answer to the Up key.
    Drain(*plc);
  }
  EXPECT_EQ(Session(0).rcs_rciwInput.GetText(), "");
  plc->Send("\x1b[A");
  EXPECT_NE(TickUntil(*plc, "\r> b").find("\r> b"), std::string::npos);
  // A second Up goes one entry further back, from "b" to "a".
  plc->Send("\x1b[A");
  EXPECT_NE(TickUntil(*plc, "\r> a").find("\r> a"), std::string::npos);
  // Clears the line and sends the escape byte alone. The ticks that follow make the server read it
  // before the rest arrives, so the two parts can't be taken as one key.
  plc->Send("\x15\x1b");
  Settle(*plc);
  plc->Send("[A");
  Settle(*plc);
  // The lone escape leaves nothing in the line, and the other two bytes are ordinary characters.
  EXPECT_EQ(Session(0).rcs_rciwInput.GetText(), "[A");
}

TEST_F(Telnet, CtrlCEndsTheConnectionWithALogLine) {
  std::unique_ptr<CLoopbackClient> plc = LoggedIn();
  CLogMark lm;
  plc->Send("\x03");
  EXPECT_TRUE(TickUntilClosed(*plc));
  EXPECT_EQ(lm.CountWith("terminated"), 1u);
  // The session is gone from the list, not just its socket closed.
  EXPECT_EQ(Protocol().rcsp_crcsSessions.Count(), 0);
}

TEST_F(Telnet, ANinthConnectionIsClosedAtOnce) {
  // Each accepted before the next connects: the listener's backlog is short.
  std::vector<std::unique_ptr<CLoopbackClient>> aplc;
  CLogMark lm;
  for (int i = 0; i < RCTS_MAX_SESSIONS + 1; i++) {
    aplc.push_back(std::make_unique<CLoopbackClient>(Port()));
    timCallTickHandlers();
  }
  // The last client is the one over the limit. It is turned away, and the sessions before it are
  // kept.
  EXPECT_TRUE(TickUntilClosed(*aplc.back()));
  EXPECT_EQ(Protocol().rcsp_crcsSessions.Count(), RCTS_MAX_SESSIONS);
  EXPECT_EQ(lm.CountWith("refused"), 1u);
  // The oldest connection must not be given up to make room for the new one.
  EXPECT_FALSE(aplc.front()->IsClosedByPeer());
}

TEST_F(Telnet, AClientThatNeverReadsDoesNotStallTheTick) {
  CLoopbackClient lc(Port(), 4096);
  timCallTickHandlers();
  ASSERT_EQ(Protocol().rcsp_crcsSessions.Count(), 1);
  CRConTelnetSession &rts = Session(0);
  // Records of raw bytes, one whenever the last was taken, until the socket
  // buffers are full and the session keeps the rest.
  const std::string strBlock(100000, 'x');
  auto PostBlock = [&] {
    CStream strm;
    // The layout of a record: its header, the byte count, then the bytes themselves.
    rconWriteCustomHeader(strm, RCON_CUSTOM_SEND_COMMAND);
    rconWriteULONG(strm, ULONG(strBlock.size()));
    strm.Write(strBlock.data(), SLONG(strBlock.size()));
    rts.PostToClient(strm);
  };
  // Counts the ticks in a row that leave the record untouched. A tick that takes it sets the count
  // back to 0, so 10 means that sending has truly stopped and is not just slow.
  INDEX ctHeld = 0;
  for (int i = 0; i < 1000 && ctHeld < 10; i++) {
    if (!rts.HasForClient()) PostBlock();
    // This call has to return even when the socket takes no more data. A send that blocked would
    // hang the test here.
    timCallTickHandlers();
    ctHeld = rts.HasForClient() ? ctHeld + 1 : 0;
  }
  EXPECT_EQ(ctHeld, 10);
  // Reading lets it go on.
  for (int i = 0; i < 1000 && (rts.HasForClient() || !rts.rtel_strPending.empty()); i++) {
    lc.Receive(5);
    timCallTickHandlers();
  }
  EXPECT_FALSE(rts.HasForClient());
}

TEST_F(Telnet, AConnectionThatDoesNotLogInInTimeIsClosed) {
  CLoopbackClient lc(Port());
  TickUntil(lc, "login: ");
  // Moves the connection time 61 seconds into the past, so the limit is over at the next tick
  // without any waiting.
  Session(0).rtel_tmConnected = timSubTime(timGetCurrentTime(), Time::FromSeconds(61.0f));
  EXPECT_TRUE(TickUntilClosed(lc));
}

TEST_F(Telnet, NegotiationsAreLoggedOnlyAfterTheLogin) {
  rcts_bDebugNegotiations = TRUE;
  CLoopbackClient lc(Port());
  TickUntil(lc, "login: ");
  CLogMark lm;
  // Four letters of the password follow the negotiation in the same block.
  lc.Send("\xFF\xFD\x01secr");
  Settle(lc);
  EXPECT_EQ(lm.CountWith("Command block"), 0u);
  // The letters went with the block, so nothing has been typed yet and the whole password has to
  // be sent below.
  EXPECT_EQ(Session(0).rcs_rciwInput.GetText(), "");
  lc.Send("secret\r");
  TickUntil(lc, "\r> ");
  lc.Send("\xFF\xFD\x01");
  Settle(lc);
  // After the login the same three bytes are logged, as DO and then ECHO.
  EXPECT_EQ(lm.Lines().back(), " - ECHO");
  EXPECT_EQ(lm.CountWith(" - DO"), 1u);
}

TEST_F(Telnet, WithoutTheSocketsLayerStartOnlyReportsIt) {
  // The fixture has already started the service, so it is stopped first and started again under
  // the changed condition.
  StopService("Service.RConServer_Telnet");
  netSetSocketsReady(FALSE);
  CLogMark lm;
  StartService("Service.RConServer_Telnet");
  EXPECT_EQ(
      lm.Lines(),
      (std::vector<std::string>{"Winsock system isn't initialized. Failed to start telnet rcon server protocol."}));
  // The protocol is still in the server's list, but with -1 for its listener.
  EXPECT_EQ(Protocol().rctsp_hListener, -1);
}
