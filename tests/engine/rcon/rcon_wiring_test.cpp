// The remote-console server as Setup starts it: the engine's own start-up,
// run in a process of its own (the core and the engine register once per
// process).

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/hooks.h"
#include "core/memory/memory.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/script/script_stack.h"
#include "core/modules/service.h"
#include "core/time/tick_handlers.h"
#include "engine/core/engine_startup.h"
#include "engine/rcon/demo_recording.h"
#include "engine/rcon/local_protocol.h"
#include "engine/rcon/network_layer.h"
#include "engine/rcon/rcon_server.h"
#include "engine/rcon/telnet_protocol.h"
#include "tests/engine/rcon/rcon_test_support.h"

namespace {
// Failures are gathered as text because the checks run in a child process. They leave it through
// stderr and the exit code, not through test assertions.
std::vector<std::string> g_astrFailures;
std::vector<std::string> g_astrDump;

void Check(bool bHolds, const std::string &strWhat) {
  if (!bHolds) g_astrFailures.push_back(strWhat);
}

void CallConsoleDump(void) { Check(CallConsole("rconDumpConnections"), "rconDumpConnections is a meta-function"); }

// Called by the engine once its start-up is done, so the first checks see the services and hooks
// as start-up left them, before this function starts anything itself.
void ApplicationMain(void) {
  CService *psvc = svcFindService(IDENT::FromText("Service.RConServer"));
  Check(psvc != nullptr && (psvc->svc_ulFlags & SVCF_RUNNING) && psvc->svc_iRunLevel == 10 &&
            psvc->svc_iPriority == 100 && psvc->svc_sstType == SST_AUTOMATIC,
        "Service.RConServer runs at level 10, priority 100");
  for (const char *strName : {"Service.RConServer_Telnet", "Service.RConServer_Local", "Service.RConServer_File",
                              "Service.RConClient_Local", "Service.RConClient_File"}) {
    // These services must be known but not started: a manual one waits for an explicit start, as
    // the local server gets further down.
    CService *psvcManual = svcFindService(IDENT::FromText(strName));
    Check(psvcManual != nullptr && psvcManual->svc_sstType == SST_MANUAL && psvcManual->svc_iRunLevel == 11 &&
              !(psvcManual->svc_ulFlags & SVCF_RUNNING),
          std::string(strName) + " is manual at level 11 and not running");
  }
  Check(rcon_prcsvServer != nullptr, "the server exists");
  Check(stb_pfDumpConnections == &rconDumpConnections, "the server's start filled the console's dump");
  Check(stb_pfStartDemoRecording == &demStartRecording && stb_pfStopDemoRecording == &demStopRecording,
        "the server's start filled the console's demo recording");
  Check(stb_pfIsNetClient == &netIsClient && stb_pfDisconnectNetworkObject == &cliDisconnect,
        "the server's start filled the console's disconnect");
  Check(!netIsServer() && !netIsClient() && !netSocketsReady(), "no network object, no sockets layer");
  // Only the telnet settings are compared. The telnet service is not running, as checked above, so
  // no port is opened for this.
  Check(rcts_uwListenPort == 25600 && rcts_bLocalMode, "telnet would listen on 127.0.0.1:25600");
  Check(CallConsoleIndex("cliDisconnect") == 0, "cliDisconnect is a meta-function");
  // The mark is set right before the dump so that only its lines are kept. The dump must also come
  // before the local server is started, since the expected text counts 0 protocols.
  CLogMark lm;
  CallConsoleDump();
  g_astrDump = lm.Lines();

  // The tick handler runs a local client's command.
  StartService("Service.RConServer_Local");
  CLocalRConClientProtocol *plcp = new (mdGetType<CLocalRConClientProtocol>()) CLocalRConClientProtocol;
  plcp->Connect("");
  SendCommand(*plcp, "exec nothing.cfg");
  // The command has only been sent so far; the tick makes the server run it, and exactly one done
  // record must come back.
  timCallTickHandlers();
  Check(CountKind(ReceiveAll(*plcp), RMK_COMMAND_DONE) == 1, "the tick ran the command");
  memDeleteObject(plcp);
  StopService("Service.RConServer_Local");
}

// Exits with 0 when everything held, else prints what failed and exits with 1.
void RunSetupStartup(void) {
  Check(engRunApplication(&ApplicationMain, "", 0, "notimer nozips") == 0, "the application ran");
  // Compared after the application has returned. With no protocol service running, the dump is the
  // heading line alone.
  Check(g_astrDump == std::vector<std::string>{"Rcon server support 0 communication protocol(s):"},
        "the dump printed " + std::to_string(g_astrDump.size()) + " lines");
  for (const std::string &str : g_astrFailures) std::fprintf(stderr, "failed: %s\n", str.c_str());
  // The function must end the process itself: EXPECT_EXIT looks at the exit code, and a plain
  // return would count as a failure.
  std::exit(g_astrFailures.empty() ? 0 : 1);
}
}  // namespace

TEST(RConServerWiring, SetupStartsTheServerAndTheConsoleDumpReachesIt) {
  const std::string strStyle = GTEST_FLAG_GET(death_test_style);
  // In this style the child runs the test binary afresh instead of continuing from a fork, so
  // types registered by earlier tests are not there when the engine registers its own. The former
  // style is put back afterwards for the other tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunSetupStartup(), ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, strStyle);
}
