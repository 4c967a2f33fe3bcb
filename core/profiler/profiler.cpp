/*
 * Builds a tree of timed scopes as the program runs. A begin moves the current-node pointer down
 * to a child, and the matching end moves it back up, so the two must pair up in strict nesting.
 * Samples add counts and amounts to the same nodes without timing anything. The tree, the current
 * node and the dump request are shared by these functions without a lock.
 */
#include "core/profiler/profiler.h"

#include "core/errors/code_guard.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/profiler/profiler_clock.h"

#include <new>

BOOL prf_bShowProfiler = FALSE;
FLOAT prf_tmRefreshInterval = 1.0f;
INDEX prf_iMaxNodeDepth = 99;
BOOL prf_bFrozenProfiler = FALSE;
BOOL prf_bAutoFreezeProfiler = FALSE;
CString prf_strOutputFilter;
BOOL prf_bShowFPS = FALSE;
BOOL prf_bShowFPSGraph = FALSE;
BOOL prf_bShowGeomteryInfo = FALSE;
INDEX prf_iLineOffset = 0;

namespace {

const char prf_strRootName[] = "Root";

CProfileNode &RootNode(void) {
  // Built on first use, so a scope opened early still finds it. Its parent stays null, which is
  // how the other functions recognise the root.
  static CProfileNode pnRoot = [] {
    CProfileNode pn;
    pn.pn_strName = prf_strRootName;
    return pn;
  }();
  return pnRoot;
}

CProfileNode *prf_ppnCurrent = nullptr;
BOOL prf_bDumpRequested = FALSE;

CProfileNode *&CurrentNode(void) {
  if (prf_ppnCurrent == nullptr) prf_ppnCurrent = &RootNode();
  return prf_ppnCurrent;
}

// The root has no parent to go back to: whoever gets there stays there.
void MoveToParentOf(CProfileNode *ppn) {
  if (ppn->pn_ppnParent != nullptr) CurrentNode() = ppn->pn_ppnParent;
}

}  // namespace

CProfileNode *CProfileNode::FindOrAddChild(const char *strName) {
  for (CProfileNode *ppn = pn_ppnFirstChild; ppn != nullptr; ppn = ppn->pn_ppnNextSibling) {
    if (ppn->pn_strName == strName) return ppn;
  }
  CProfileNode *ppnNew = new (memAllocate(sizeof(CProfileNode), nullptr)) CProfileNode;
  ppnNew->pn_strName = strName;
  ppnNew->pn_ppnParent = this;
  // The new node must take over the old first child before that pointer is replaced, or the
  // existing children would be lost.
  ppnNew->pn_ppnNextSibling = pn_ppnFirstChild;
  pn_ppnFirstChild = ppnNew;
  return ppnNew;
}

CProfileNode *prfGetRootNode(void) { return &RootNode(); }

CProfileNode *prfGetCurrentNode(void) { return CurrentNode(); }

void prfBeginScope(const char *strName, FLOAT fAmount) {
  if (CODEGUARD_FAILS(strName != nullptr)) return;
  CProfileNode *ppn = CurrentNode();
  // Reopening the current scope (recursion) stays on its node.
  if (strName != ppn->pn_strName) {
    ppn = ppn->FindOrAddChild(strName);
    CurrentNode() = ppn;
  }
  if (fAmount != 0.0f) ppn->pn_fAmount += fAmount;
  // Only the outermost entry reads the clock. The start is subtracted now and the end added later:
  // begin at 100 and end at 250 leave 150 more ticks. The unsigned total may wrap in between, so
  // it means nothing while the scope is open.
  if (ppn->pn_ctOpen == 0) ppn->pn_ullTicks -= prfGetClock().pc_pfReadTimeStamp();
  ppn->pn_ctCount++;
  ppn->pn_ctOpen++;
}

void prfEndScope(void) {
  CProfileNode *ppn = CurrentNode();
  // At the root every scope is closed already: more ends than begins.
  if (CODEGUARD_FAILS(ppn->pn_ppnParent != nullptr)) return;
  ppn->pn_ctOpen--;
  // A scope entered three times by recursion needs three ends; the first two only lower the depth,
  // and the last adds the time and steps up.
  if (ppn->pn_ctOpen == 0 && ppn->pn_ctCount > 0) {
    ppn->pn_ullTicks += prfGetClock().pc_pfReadTimeStamp();
    MoveToParentOf(ppn);
  }
}

void prfAddSample(FLOAT fAmount, const char *strName, INDEX ctCount) {
  CProfileNode *ppnCurrent = CurrentNode();
  if (strName == nullptr) {
    ppnCurrent->pn_fAmount += fAmount;
    // One less, because the begin of the open scope has already counted one entry.
    ppnCurrent->pn_ctCount += ctCount - 1;
    return;
  }
  CProfileNode *ppn = ppnCurrent->pn_strName == strName ? ppnCurrent : ppnCurrent->FindOrAddChild(strName);
  ppn->pn_ctCount += ctCount;
  ppn->pn_fAmount += fAmount;
  // For a child, the parent is the node that was current, so the position does not change; only a
  // sample on the current node itself moves up.
  MoveToParentOf(ppn);
}

CProfileSampleManual::~CProfileSampleManual(void) {
  if (prf_bShowProfiler) prfEndScope();
}

void prfDumpProfile(void) {
  if (!prf_bShowProfiler) {
    conWarning("prfDumpProfile() doesn't work if prf_bShowProfiler is off\n");
    return;
  }
  prf_bDumpRequested = TRUE;
}

BOOL prfTakeDumpRequest(void) {
  const BOOL bRequested = prf_bDumpRequested;
  prf_bDumpRequested = FALSE;
  return bRequested;
}

void prfUpdateFPS(FLOAT &fFPS, Time &tmLastUpdate, INDEX &ctFrames) {
  ctFrames++;
  const Time tmNow = prfGetClock().pc_pfGetCurrentTime();
  const DOUBLE dSeconds = timTimeToSeconds(timSubTime(tmNow, tmLastUpdate));
  // No time passed (possible with an interval of 0 or less) gives no rate.
  if (dSeconds < prf_tmRefreshInterval || dSeconds <= 0.0) return;
  // A zero last update marks the first call, which only sets the starting time. Later, 30 frames
  // in 1.5 seconds give 20.
  if (tmLastUpdate.value != 0) fFPS = FLOAT(ctFrames / dSeconds);
  tmLastUpdate = tmNow;
  ctFrames = 0;
}

// Console variables: the console and configuration files set them by name.
MD_DECLARATIONS(Core) {
  MD_VARIABLE(BOOL, prf_bShowProfiler, MGF_COMPLETION)
  MD_VARIABLE(FLOAT, prf_tmRefreshInterval, MGF_COMPLETION)
  MD_VARIABLE(INDEX, prf_iMaxNodeDepth, MGF_COMPLETION)
  MD_VARIABLE(BOOL, prf_bFrozenProfiler, MGF_COMPLETION)
  MD_VARIABLE(BOOL, prf_bAutoFreezeProfiler, MGF_COMPLETION)
  MD_VARIABLE(CString, prf_strOutputFilter, MGF_COMPLETION)
  MD_VARIABLE(BOOL, prf_bShowFPS, MGF_COMPLETION)
  MD_VARIABLE(BOOL, prf_bShowFPSGraph, MGF_COMPLETION)
  MD_VARIABLE(BOOL, prf_bShowGeomteryInfo, MGF_COMPLETION)
  MD_VARIABLE(INDEX, prf_iLineOffset, MGF_COMPLETION)
}
