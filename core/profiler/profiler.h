#pragma once
// The profiler: a tree of named scopes that code opens and closes around its
// work, each timed with the time-stamp counter. Nodes are told apart by the
// address of their name, not by its text, so callers pass names that live for
// the whole process (literals). The tree only grows; nodes are never freed.
// The tree belongs to the main thread.

#include "core/strings/string.h"
#include "core/time/time.h"
#include "core/types.h"

class CProfileNode {
public:
  UQUAD pn_ullTicks = 0;  // time-stamp ticks spent inside the scope
  INDEX pn_ctCount = 0;   // entries and samples
  FLOAT pn_fAmount = 0.0f;
  const char *pn_strName = nullptr;
  INDEX pn_ctOpen = 0;          // nesting depth of the scope at the moment
  ULONG pn_aulDisplay[4] = {};  // kept by the display
  CProfileNode *pn_ppnParent = nullptr;
  CProfileNode *pn_ppnFirstChild = nullptr;
  CProfileNode *pn_ppnNextSibling = nullptr;

  // The child with this name pointer; a new one goes in front of the others.
  CProfileNode *FindOrAddChild(const char *strName);
};

// The root node, named "Root", and the node that scopes open from.
CProfileNode *prfGetRootNode(void);
CProfileNode *prfGetCurrentNode(void);

// Callers open scopes only while prf_bShowProfiler is set.
void prfBeginScope(const char *strName, FLOAT fAmount);
void prfEndScope(void);
// With a name, books the sample on that node (the current one or its child)
// and moves to that node's parent; without one, books it on the current node.
void prfAddSample(FLOAT fAmount, const char *strName, INDEX ctCount);

// Closes at its end a scope that its user opened with prfBeginScope, when
// prf_bShowProfiler is set.
class CProfileSampleManual {
public:
  ULONG psm_ulReserved = 0;
  ~CProfileSampleManual(void);
};

// Console function: asks the display for a dump of the tree.
void prfDumpProfile(void);
// Whether a dump was asked for since the last call; clears the request.
BOOL prfTakeDumpRequest(void);

// Raises the frame counter; every prf_tmRefreshInterval seconds sets the
// frames per second (unless there was no update before) and starts counting
// anew. Called at every buffer swap.
void prfUpdateFPS(FLOAT &fFPS, Time &tmLastUpdate, INDEX &ctFrames);

// Console variables. All but the first two are read by the display.
extern BOOL prf_bShowProfiler;
extern FLOAT prf_tmRefreshInterval;
extern INDEX prf_iMaxNodeDepth;
extern BOOL prf_bFrozenProfiler;
extern BOOL prf_bAutoFreezeProfiler;
extern CString prf_strOutputFilter;
extern BOOL prf_bShowFPS;
extern BOOL prf_bShowFPSGraph;
extern BOOL prf_bShowGeomteryInfo;
extern INDEX prf_iLineOffset;
