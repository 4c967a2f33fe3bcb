// The server with the local protocol: commands from clients run at the tick,
// console output reaches every client, and the services come and go safely.

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/modules/dynamic_module_symbols.h"
#include "core/time/tick_handlers.h"
#include "engine/rcon/local_protocol.h"
#include "engine/rcon/rcon_server.h"
#include "engine/script/compiler/script_compiler.h"
#include "engine/script/script_language.h"
#include "tests/core/files/files_test_util.h"
#include "tests/engine/rcon/rcon_test_support.h"
#include "tests/support/code_guard_counter.h"

namespace {
// The config file of the exec test sets this variable, which shows that the file really ran.
INDEX rct_iExecuted = 0;

// What the script interface was asked, as "mode:text".
std::vector<std::string> g_astrScriptCalls;

// Stands in for the real script interface and runs nothing. It notes each call, so a test can tell
// which commands fell through to the script side and in what form.
class CRecordingInterface : public IScriptInterface {
public:
  void Initialize(void) override {}
  void Shutdown(void) override {}
  INDEX Call(intptr_t iText, intptr_t iMode) override {
    // The text arrives as an address in an integer. It is copied into a string at once, so the
    // record doesn't depend on how long the caller keeps it.
    g_astrScriptCalls.push_back(std::to_string(iMode) + ":" + reinterpret_cast<const char *>(iText));
    return 0;
  }
  void Tick(void) override {}
};

void ScriptLua_Startup_t(void) {}
void TestInitializeModule(void) {}
IScriptInterface *TestCreateInterface(void) { return new CRecordingInterface; }
}  // namespace

// Declares the variable to the meta system under its name, so that the line "rct_iExecuted = 7;"
// in a config file can find it.
MD_DECLARATIONS(RConTest) { MD_VARIABLE(INDEX, rct_iExecuted, 0) }

namespace {
// Runs the server and client services of the local protocol for each test and owns the clients
// made through NewClient.
class RConServer : public RConServerTest {
protected:
  CRootedTree rs_rt;
  std::vector<CLocalRConClientProtocol *> rs_aplcp;

  void SetUp() override {
    RConServerTest::SetUp();
    // Static, so the three symbols are made once, at the first SetUp, and stay valid for every
    // later test in the process.
    static CStaticSymbol ssStartup("ScriptLua_Startup_t", &ScriptLua_Startup_t);
    static CStaticSymbol ssInitialize("scrInitializeModule", &TestInitializeModule);
    static CStaticSymbol ssCreate("scrCreateInterface", &TestCreateInterface);
    // In the program the compiler's service starts before the interface's,
    // whose configuration files then run as script commands.
    sccStartCompilerService();
    scrStartScriptInterface();
    // Starting the interface may already have run config files as script commands, so the record
    // is cleared after the start and not before it.
    g_astrScriptCalls.clear();
    rct_iExecuted = 0;
    StartService("Service.RConServer_Local");
    StartService("Service.RConClient_Local");
  }
  void TearDown() override {
    // The clients go first, while the script services still run. The interface then stops before
    // the compiler, the reverse of the order in SetUp.
    for (CLocalRConClientProtocol *plcp : rs_aplcp) memDeleteObject(plcp);
    scrStopScriptInterface();
    sccStopCompilerService();
    RConServerTest::TearDown();
  }
  // The fixture keeps the pointer and deletes the client in TearDown, so a test must not delete
  // the returned client itself.
  CLocalRConClientProtocol &NewClient(void) {
    CLocalRConClientProtocol *plcp = new (mdGetType<CLocalRConClientProtocol>()) CLocalRConClientProtocol;
    rs_aplcp.push_back(plcp);
    EXPECT_TRUE(plcp->Connect(""));
    return *plcp;
  }
};

// A command that prints from another thread while the server holds its
// mutex.
BOOL PrintFromThread(const CString &strCommand) {
  // FALSE passes the command on to whoever comes next, so this handler takes just the one word.
  if (strCommand != "threaded") return FALSE;
  std::thread th([] { conInfo("printed by a worker\n"); });
  // The join keeps the command running until the worker has printed. If printing waited for the
  // server's mutex, which this thread holds, the join would never return.
  th.join();
  conInfo("printed by the server\n");
  return TRUE;
}
}  // namespace

TEST_F(RConServer, ExecRunsTheFileAndEchoesToEveryClientButRepliesOnlyToItsSender) {
  rs_rt.WriteFile("test.cfg", "[Global]\nrct_iExecuted = 7;\n");
  CLocalRConClientProtocol &lcpA = NewClient();
  CLocalRConClientProtocol &lcpB = NewClient();
  // The blanks around the command are cut off: the echo expected below is "> exec test.cfg"
  // without them.
  SendCommand(lcpA, "  exec test.cfg  ");
  // Sending just queues the command. It runs here, within the tick.
  timCallTickHandlers();
  EXPECT_EQ(rct_iExecuted, 7);
  EXPECT_TRUE(g_astrScriptCalls.empty());
  const std::vector<ReceivedRecord> arrA = ReceiveAll(lcpA);
  const std::vector<ReceivedRecord> arrB = ReceiveAll(lcpB);
  EXPECT_TRUE(HasLine(arrA, "> exec test.cfg\n"));
  EXPECT_TRUE(HasLine(arrB, "> exec test.cfg\n"));
  EXPECT_EQ(CountKind(arrA, RMK_COMMAND_DONE), 1u);
  EXPECT_EQ(CountKind(arrB, RMK_COMMAND_DONE), 0u);
  // The done record must come last, after the output of the command, as it tells the sender that
  // nothing more follows.
  EXPECT_EQ(arrA.back().rr_ulKind, ULONG(RMK_COMMAND_DONE));
  for (const ReceivedRecord &rr : arrA) {
    if (rr.rr_strText == "> exec test.cfg\n") {
      EXPECT_EQ(rr.rr_ulType, ULONG(CMT_INFO));
    }
  }
}

TEST_F(RConServer, WhatNoHandlerTakesGoesToTheScriptInterface) {
  CLocalRConClientProtocol &lcp = NewClient();
  // Both look like exec but are not: the first merely begins with the same letters, the second has
  // two arguments.
  const char *astrCommands[] = {"execute x", "exec a b"};
  for (const char *str : astrCommands) SendCommand(lcp, str);
  // Polls are skipped.
  CStream strm;
  FillStream(strm, Le32(RMK_POLL));
  lcp.Send(strm);
  timCallTickHandlers();
  // Each command makes two calls, in this order: first wrapped as "return ...;" with mode 3, then
  // as typed with mode 1.
  EXPECT_EQ(g_astrScriptCalls,
            (std::vector<std::string>{"3:return execute x;", "1:execute x", "3:return exec a b;", "1:exec a b"}));
  // Three records were sent, but the poll gets no done record.
  EXPECT_EQ(CountKind(ReceiveAll(lcp), RMK_COMMAND_DONE), 2u);
}

TEST_F(RConServer, ARecordThatRunsPastItsEndIsDroppedWithAnError) {
  CLocalRConClientProtocol &lcp = NewClient();
  CLogMark lm;
  CStream strm;
  // The record claims 1000 bytes of text, and only the 13 of "exec test.cfg" follow.
  FillStream(strm, Le32(RMK_COMMAND) + Le32(1000) + "exec test.cfg");
  lcp.Send(strm);
  timCallTickHandlers();
  EXPECT_TRUE(g_astrScriptCalls.empty());
  // The command is not even echoed, so the length is checked before any of the text is used.
  EXPECT_EQ(lm.CountWith("> "), 0u);
  ASSERT_EQ(lm.Lines().size(), 1u);
  const std::vector<ReceivedRecord> arr = ReceiveAll(lcp);
  EXPECT_EQ(CountKind(arr, RMK_COMMAND_DONE), 0u);
  ASSERT_EQ(arr.size(), 2u);  // the mark, then the error
  EXPECT_EQ(arr[1].rr_ulType, ULONG(CMT_ERROR));
}

TEST_F(RConServer, DumpConnectionsListsUnnamedSessionsByPosition) {
  NewClient();
  NewClient();
  CLogMark lm;
  rconDumpConnections();
  // Protocols are counted from 0, the connections of a protocol from 1.
  EXPECT_EQ(lm.Lines(),
            (std::vector<std::string>{"Rcon server support 1 communication protocol(s):", "0. <local> - 2 connections:",
                                      " - connection 1", " - connection 2"}));
}

TEST_F(RConServer, ALinePrintedOnAnotherThreadWhileACommandRunsIsDropped) {
  rconAddCommandHandler(&PrintFromThread);
  CLocalRConClientProtocol &lcp = NewClient();
  SendCommand(lcp, "threaded");
  CLogMark lm;
  timCallTickHandlers();
  // The worker's line is missing just for the clients. The log still has it, exactly once.
  EXPECT_EQ(lm.CountWith("printed by a worker"), 1u);
  const std::vector<ReceivedRecord> arr = ReceiveAll(lcp);
  EXPECT_FALSE(HasLine(arr, "printed by a worker\n"));
  EXPECT_TRUE(HasLine(arr, "printed by the server\n"));
  // The handler list outlives the test, so the handler has to be taken out again.
  rconRemoveCommandHandler(&PrintFromThread);
}

using RConLocal = RConServer;

TEST_F(RConLocal, StoppingTheServerProtocolLeavesItsClientsHarmless) {
  CLocalRConClientProtocol &lcp = NewClient();
  // This command is still queued when the protocol stops. It must vanish with the session and not
  // run at the next tick.
  SendCommand(lcp, "execute x");
  StopService("Service.RConServer_Local");
  CLogMark lm;
  rconDumpConnections();
  EXPECT_EQ(lm.Lines(), (std::vector<std::string>{"Rcon server support 0 communication protocol(s):"}));
  EXPECT_FALSE(lcp.IsConnected());
  // A client whose session is gone accepts a send without effect and receives nothing.
  SendCommand(lcp, "execute y");
  EXPECT_TRUE(ReceiveAll(lcp).empty());
  timCallTickHandlers();
  EXPECT_TRUE(g_astrScriptCalls.empty());
  // The client is deleted by the fixture, after the protocol that owned its
  // session is gone.
  CCodeGuardCounter cgc;
  CLocalRConClientProtocol *plcp = new (mdGetType<CLocalRConClientProtocol>()) CLocalRConClientProtocol;
  EXPECT_FALSE(plcp->Connect(""));
  // Connecting without a server protocol fails and trips one code guard.
  EXPECT_EQ(cgc.Count(), 1);
  memDeleteObject(plcp);
}

TEST_F(RConLocal, TheClientTouchesTheSessionOnlyUnderTheServersMutex) {
  CLocalRConClientProtocol &lcp = NewClient();
  // The three calls a client can make from its own thread: sending, receiving and asking for the
  // state. Each is tried alone against a mutex that is already held.
  const std::function<void(void)> afCalls[] = {
      [&] { SendCommand(lcp, "waited"); },
      [&] {
        CStream strm;
        lcp.Receive(strm);
      },
      [&] { EXPECT_TRUE(lcp.IsConnected()); },
  };
  CMutex &mx = rconGetServerMutex();
  for (const auto &fCall : afCalls) {
    mx.Lock();
    // Made anew in each round, so a finished call can't count for the next one.
    std::atomic<bool> bDone{false};
    std::thread th([&] {
      fCall();
      bDone = true;
    });
    // Until the call asks for the mutex, or (unguarded) is done without it.
    while (mx.mx_slCounter.load() < 1 && !bDone.load()) std::this_thread::yield();
    EXPECT_FALSE(bDone.load());
    // Must come before the join, since the thread can't finish while it waits for this mutex.
    mx.Unlock();
    th.join();
  }
  // The first call was delayed, not lost: its command is queued, and no tick has taken it yet.
  EXPECT_TRUE(lcp.rcls_prclsSession->HasFromClient());
}

TEST_F(RConLocal, TheClientServicesRegisterTheirKinds) {
  StartService("Service.RConClient_File");
  // The result is the position in the list, and the case of the short name doesn't matter.
  EXPECT_EQ(rconFindClientProtocol("CLocalRConClientProtocol", "LOCAL"), 0);
  // Without a class name the short name alone decides.
  EXPECT_EQ(rconFindClientProtocol(nullptr, "file"), 1);
  // Both names are registered, but for different kinds. They have to match in the same entry.
  EXPECT_EQ(rconFindClientProtocol("CFileRConClientProtocol", "local"), -1);
  StopService("Service.RConClient_Local");
  EXPECT_EQ(rconFindClientProtocol(nullptr, "local"), -1);
  // Removing the first kind moves the second from 1 to 0, so a position must not be kept across a
  // change of the list.
  EXPECT_EQ(rconFindClientProtocol(nullptr, "file"), 0);
  CCodeGuardCounter cgc;
  // The kind is already gone, so removing it again trips one guard.
  rconUnregisterClientProtocol("local", "CLocalRConClientProtocol");
  EXPECT_EQ(cgc.Count(), 1);
}
