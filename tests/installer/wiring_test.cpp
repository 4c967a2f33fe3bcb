// The program's own wiring, as Setup links it: the core main and the engine
// start-up run for real, and what they leave filled, registered and running
// is what the installer finds.

#include <gtest/gtest.h>

#include <string>

#include "core/hooks.h"
#include "core/ident/ident.h"
#include "core/meta/types/meta_global.h"
#include "core/modules/config.h"
#include "core/modules/service.h"
#include "core/threads/thread.h"
#include "engine/core/engine_startup.h"
#include "platform/gfx/gfx_api.h"
#include "tests/support/temp_tree.h"

namespace {
// What the application main saw, between engine start-up and shut-down.
struct WiringSeen {
  BOOL ws_bMessageBoxCounted = FALSE;
  BOOL ws_bWindowRunning = FALSE;
  BOOL ws_bWindowSystemRunning = FALSE;
  BOOL ws_bScriptHooksFilled = FALSE;
  BOOL ws_bConfigHooksFilled = FALSE;
  std::string ws_strMissingVariables;
  INDEX ws_iWorkersFromConfig = -1;
  GfxAPI ws_eGraphicsAPI = GfxAPI(-1);
};
WiringSeen _ws;

const char *const _astrConsoleVariables[] = {
    "fil_bPreferZips",         "fil_iReportStats",      "fil_bReportFileOpen",   "fil_iWriteCacheSize",
    "fil_iReadFailRange",      "str_strTransPrefix",    "str_strLocaleDir",      "str_strCurrentLocale",
    "dbg_bStealthMode",        "thr_iMaxWorkerThreads", "thr_iCurWorkerThreads", "thr_iAffinityStrictness",
    "prf_bShowProfiler",       "prf_tmRefreshInterval", "prf_iMaxNodeDepth",     "prf_bFrozenProfiler",
    "prf_bAutoFreezeProfiler", "prf_strOutputFilter",   "prf_bShowFPS",          "prf_bShowFPSGraph",
    "prf_bShowGeomteryInfo",   "prf_iLineOffset",       "bmk_bOnScreenReport",   "bmk_bBenchmarkDemos",
    "bmk_bAutoQuit",           "md_bAllowRawLoading",
};

BOOL IsRunning(const char *strService) {
  CService *psvc = svcFindService(IDENT::FromText(strService));
  return psvc != nullptr && (psvc->svc_ulFlags & SVCF_RUNNING) != 0;
}

CTempTree *_ptt = nullptr;

void InspectingMain(void) {
  // Hooks whose filler Setup links are filled once the engine is up.
  _ws.ws_bMessageBoxCounted = sys_pfEnterSystemMessageBox != nullptr && sys_pfLeaveSystemMessageBox != nullptr;
  _ws.ws_bWindowRunning = IsRunning("Service.Window");
  _ws.ws_bWindowSystemRunning = IsRunning("Service.Window_System");
  _ws.ws_bScriptHooksFilled = vm_pfRun != nullptr && crh_pfScriptStackHook != nullptr;
  _ws.ws_bConfigHooksFilled = cfg_pfExecuteConsoleCommand != nullptr && cfg_pfResetConsoleModule != nullptr;
  // Engine start-up selects the API that draws nothing.
  _ws.ws_eGraphicsAPI = gfx_eCurrentAPI;

  for (const char *strName : _astrConsoleVariables) {
    if (mdFindMetaGlobal(strName) == nullptr) _ws.ws_strMissingVariables += std::string(strName) + " ";
  }

  // A configuration file's section of the core sets a console variable.
  const INDEX iBefore = thr_iMaxWorkerThreads;
  _ptt->WriteFile("Wiring.cfg", "[Core]\nthr_iMaxWorkerThreads = 4;\n");
  cfgExecuteConfigFile(("$" + _ptt->Path("Wiring.cfg")).c_str());
  _ws.ws_iWorkersFromConfig = thr_iMaxWorkerThreads;
  thr_iMaxWorkerThreads = iBefore;
}
}  // namespace

TEST(WiringSetup, TheRealProgramIsWhole) {
  CTempTree tt;
  _ptt = &tt;
  EXPECT_EQ(engRunApplication(&InspectingMain, "", 0, "notimer nozips"), 0);
  _ptt = nullptr;

  EXPECT_TRUE(_ws.ws_bMessageBoxCounted);
  EXPECT_TRUE(_ws.ws_bWindowRunning);
  EXPECT_TRUE(_ws.ws_bWindowSystemRunning);
  EXPECT_EQ(_ws.ws_eGraphicsAPI, GFX_API_NULL);
  EXPECT_EQ(_ws.ws_strMissingVariables, "");
  EXPECT_EQ(_ws.ws_iWorkersFromConfig, 4);
  // The window layer stops with its group.
  EXPECT_FALSE(IsRunning("Service.Window"));
  EXPECT_FALSE(IsRunning("Service.Window_System"));

  // The script machine is part of the program: its hooks are filled while it
  // runs, and emptied when its service stops with the core.
  EXPECT_TRUE(_ws.ws_bScriptHooksFilled);
  EXPECT_EQ(vm_pfRun, nullptr);
  // Configuration sections ran as commands of the script machine while its
  // interface's service ran, and the hooks are empty once it stopped.
  EXPECT_TRUE(_ws.ws_bConfigHooksFilled);
  EXPECT_EQ(cfg_pfExecuteConsoleCommand, nullptr);
  EXPECT_EQ(cfg_pfResetConsoleModule, nullptr);
}
