/*
 * Pumps window messages, runs the idle half of a pass and keeps the callback lists that passes and
 * paints run. One state object, built on first use, holds the lists, the exit request, the pump
 * depth, the latched windowless mode and the content folder. An exit request only sets a flag; the
 * outermost pump turns it into a quit message. Idle work takes one of two paths: windowless it is
 * run here step by step, otherwise the window layer waits and sends it.
 */
#include "gui/core/gui_loop.h"

#include "core/containers/static_stack_array.h"
#include "core/format/print.h"
#include "core/modules/executable_path.h"
#include "core/paths/paths.h"
#include "core/time/time.h"
#include "core/time/timer.h"
#include "core/meta/types/declare.h"
#include "gui/core/nodes/gui_node.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/core/scheduled_actions.h"
#include "platform/window/message_pump.h"

BOOL gui_bWindowlessMode = FALSE;

namespace {
constexpr INDEX CALLBACK_GROW_STEP = 16;

struct PassCallback {
  GuiPassCallback pc_pf = nullptr;
  void *pc_pvUserData = nullptr;
};

struct GuiLoopState {
  BOOL gls_bExitRequested = FALSE;
  // Above 1 while a dispatched event runs a pump of its own. With a modal loop inside the main one
  // it goes 1, 2, 1, 0, and a requested exit is acted on at the 0.
  INDEX gls_ctPumpDepth = 0;
  CStaticStackArray<PassCallback> gls_apcUpdate;
  CStaticStackArray<PassCallback> gls_apcPreIdle;
  CStaticStackArray<PassCallback> gls_apcIdle;
  CStaticStackArray<PassCallback> gls_apcPaint;
  BOOL gls_bWindowless = FALSE;
  // Kept apart from the text, so an override is told from none whatever its text.
  BOOL gls_bContentOverride = FALSE;
  CString gls_strContentFolder;

  GuiLoopState(void) {
    gls_apcUpdate.SetGrowStep(CALLBACK_GROW_STEP);
    gls_apcPreIdle.SetGrowStep(CALLBACK_GROW_STEP);
    gls_apcIdle.SetGrowStep(CALLBACK_GROW_STEP);
    gls_apcPaint.SetGrowStep(CALLBACK_GROW_STEP);
  }
};

GuiLoopState &State(void) {
  static GuiLoopState gls;
  return gls;
}

// Makes no check for duplicates: a pair added twice runs twice in a pass and takes two removals.
void Add(CStaticStackArray<PassCallback> &apc, GuiPassCallback pf, void *pvUserData) {
  PassCallback &pc = apc.Push();
  pc.pc_pf = pf;
  pc.pc_pvUserData = pvUserData;
}

INDEX Find(const CStaticStackArray<PassCallback> &apc, GuiPassCallback pf, void *pvUserData) {
  for (INDEX i = 0; i < apc.Count(); i++) {
    if (apc[i].pc_pf == pf && apc[i].pc_pvUserData == pvUserData) return i;
  }
  return -1;
}

void RemoveUnordered(CStaticStackArray<PassCallback> &apc, GuiPassCallback pf, void *pvUserData) {
  const INDEX i = Find(apc, pf, pvUserData);
  if (i < 0) return;
  // Fills the gap with the last entry, then drops the count: A, B, C, D without B becomes A, D, C.
  apc[i] = apc[apc.Count() - 1];
  apc.ssa_ctUsed--;
}

INDEX Count(const CStaticStackArray<PassCallback> &apc, GuiPassCallback pf, void *pvUserData) {
  INDEX ct = 0;
  for (INDEX i = 0; i < apc.Count(); i++) ct += apc[i].pc_pf == pf && apc[i].pc_pvUserData == pvUserData ? 1 : 0;
  return ct;
}

// Index by index: a callback may add or remove callbacks.
void Run(CStaticStackArray<PassCallback> &apc) {
  // The count is read anew each round, so a callback added during the pass still runs in it.
  for (INDEX i = 0; i < apc.Count(); i++) {
    // A copy, because a callback that adds to this list may make the array move its storage.
    const PassCallback pc = apc[i];
    if (pc.pc_pf != nullptr) pc.pc_pf(pc.pc_pvUserData);
  }
}
}  // namespace

BOOL guiProcessMessages(void) {
  GuiLoopState &gls = State();
  gls.gls_ctPumpDepth++;
  const BOOL bResult = wndPumpMessages();
  gls.gls_ctPumpDepth--;
  // Only the outermost loop ends the application: a modal loop inside it
  // leaves the request for it.
  if (gls.gls_ctPumpDepth == 0 && gls.gls_bExitRequested) {
    // bResult was taken before this post, so the caller learns of the quit from a later run.
    wndPostQuit();
    // Without this the next outermost run would post a second quit message.
    gls.gls_bExitRequested = FALSE;
  }
  return bResult;
}

void guiRunIdle(BOOL bWait) {
  guiRunResizePass();
  guiRunOrderPass();
  // Windowless there is no wait, and bWait has no effect.
  if (State().gls_bWindowless) {
    guiRunScheduledActions(SAO_BEFORE);
    CGuiNode *pgnRoot = guiGetRootNode();
    if (pgnRoot != nullptr) pgnRoot->Idle();
    guiRunScheduledActions(SAO_ONIDLE);
    guiRunScheduledActions(SAO_AFTER);
    // Last, so that the deferred destruction which start-up adds to this list comes after the
    // scheduled actions have run.
    guiRunIdleCallbacks();
  } else {
    wndWaitForMessages(bWait);
  }
  guiRunInvalidatePass();
}

void guiLatchWindowlessMode(void) { State().gls_bWindowless = gui_bWindowlessMode; }
BOOL guiGetWindowlessMode(void) { return State().gls_bWindowless; }

void guiRequestExit(void) { State().gls_bExitRequested = TRUE; }
BOOL guiIsExitRequested(void) { return State().gls_bExitRequested; }
void guiWakeMessageLoop(void) { wndWakeMessageLoop(); }
void guiLeaveMessagePump(void) { wndLeavePump(); }

void guiAddIdleCallback(GuiPassCallback pf, void *pvUserData) { Add(State().gls_apcIdle, pf, pvUserData); }

void guiRemoveIdleCallback(GuiPassCallback pf, void *pvUserData) {
  CStaticStackArray<PassCallback> &apc = State().gls_apcIdle;
  const INDEX i = Find(apc, pf, pvUserData);
  if (i >= 0) apc.RemoveAt(i);
}

void guiAddUpdateCallback(GuiPassCallback pf, void *pvUserData) { Add(State().gls_apcUpdate, pf, pvUserData); }

void guiRemoveUpdateCallback(GuiPassCallback pf, void *pvUserData) { RemoveUnordered(State().gls_apcUpdate, pf, pvUserData); }

void guiAddPaintCallback(GuiPassCallback pf, void *pvUserData) { Add(State().gls_apcPaint, pf, pvUserData); }

void guiRemovePaintCallback(GuiPassCallback pf, void *pvUserData) { RemoveUnordered(State().gls_apcPaint, pf, pvUserData); }

INDEX guiCountPaintCallbacks(GuiPassCallback pf, void *pvUserData) { return Count(State().gls_apcPaint, pf, pvUserData); }

INDEX guiCountIdleCallbacks(GuiPassCallback pf, void *pvUserData) { return Count(State().gls_apcIdle, pf, pvUserData); }

void guiRunPaintCallbacks(void) { Run(State().gls_apcPaint); }

void guiAddPreIdleCallback(GuiPassCallback pf, void *pvUserData) { Add(State().gls_apcPreIdle, pf, pvUserData); }

void guiRunUpdateCallbacks(void) { Run(State().gls_apcUpdate); }
void guiRunPreIdleCallbacks(void) { Run(State().gls_apcPreIdle); }
void guiRunIdleCallbacks(void) { Run(State().gls_apcIdle); }

void guiSetContentFolder(const char *strPath) {
  State().gls_bContentOverride = strPath != nullptr;
  State().gls_strContentFolder = strPath != nullptr ? strPath : "";
}

CString guiGetContentFolder(void) {
  if (State().gls_bContentOverride) return State().gls_strContentFolder;
  return strPrintF("Content/%1/", strGetFileName(filGetExecutablePath().Text()));
}

CString guiAppendTimeStamp(const char *strText) {
  // A time value of 0x10000002A keeps 0x2A, so the text Log becomes Log - [0000002A]; the stamp
  // repeats after 2^32 units of that value.
  const ULONG ulLow = ULONG(UQUAD(timGetCurrentTime().value) & 0xFFFFFFFFu);
  return strPrintF("%1 - [%2]", strText, strFmt(ulLow, "08X"));
}

MD_DECLARATIONS(DovuvaDuz) { MD_VARIABLE(BOOL, gui_bWindowlessMode, 0) }
