/*
 * Feeds made-up key events to the main window and flattens tree grids and the console into plain
 * texts that tests can compare. Queuing and pumping are separate: QueueKeyEvent and QueueChord
 * leave the events waiting, and Chord adds the pump that handles them. SetUp gives the root its
 * window first, since the window's id goes into the events.
 */
#include "tests/gui/dialogs/debugger/debug_dialog_fixture.h"

#include "core/log/console.h"
#include "gui/controls/lists/tree_grid_node.h"
#include "gui/core/gui_loop.h"
#include "gui/core/nodes/node_functions.h"
#include "os/os_events.h"
#include "os/os_window.h"
#include "platform/window/window.h"

namespace {
// A null node stands for the top level. A row is added before its children, so an expandable X at
// depth 2 becomes four spaces, X and a +.
void AddRows(CBaseControl *pbcGrid, CTreeGridNode *ptgn, IDENT idColumn, INDEX iDepth,
             std::vector<std::string> &astrOut) {
  CStaticStackArray<CTreeGridNode *> aptgn;
  guiGetTreeGridChildren(pbcGrid, ptgn, aptgn);
  for (INDEX i = 0; i < aptgn.Count(); i++) {
    std::string str(size_t(iDepth * 2), ' ');
    str += guiGetTreeGridNodeText(pbcGrid, aptgn[i], idColumn).Text();
    if (aptgn[i]->tgn_ulFlags & TGNF_EXPANDABLE) str += " +";
    astrOut.push_back(str);
    AddRows(pbcGrid, aptgn[i], idColumn, iDepth + 1, astrOut);
  }
}

// iSkip is shared by the whole recursion and drops just at tree grids, because && stops earlier
// for other nodes. With 1, the first grid lowers it to 0 and the second is returned. The children
// of a skipped grid are searched too.
CBaseControl *FindGridIn(CGuiNode *pgn, INDEX &iSkip) {
  if (guiAsTreeGrid(pgn) != nullptr && iSkip-- == 0) return static_cast<CBaseControl *>(pgn);
  CStaticStackArray<CGuiNode *> apgn;
  guiGetChildren(pgn, apgn);
  for (INDEX i = 0; i < apgn.Count(); i++) {
    CBaseControl *pbc = FindGridIn(apgn[i], iSkip);
    if (pbc != nullptr) return pbc;
  }
  return nullptr;
}
}  // namespace

void DebugDialogFixture::SetUp(void) {
  DialogFixture::SetUp();
  WindowedRoot();
  guiProcessMessages();
}

void DebugDialogFixture::QueueKeyEvent(SLONG slScanCode, BOOL bDown, BOOL bRepeat) {
  OsEvent oe;
  oe.oe_eType = bDown ? OSE_KEY_DOWN : OSE_KEY_UP;
  oe.oe_slScanCode = slScanCode;
  oe.oe_bRepeat = bRepeat;
  oe.oe_ulWindowID = osWindowID(wndGetMainWindow()->Native());
  ASSERT_TRUE(osEventPush(oe));
}

void DebugDialogFixture::QueueChord(std::initializer_list<SLONG> aslModifiers, SLONG slScanCode) {
  for (SLONG sl : aslModifiers) QueueKeyEvent(sl, TRUE);
  QueueKeyEvent(slScanCode, TRUE);
  QueueKeyEvent(slScanCode, FALSE);
  for (SLONG sl : aslModifiers) QueueKeyEvent(sl, FALSE);
}

void DebugDialogFixture::Chord(std::initializer_list<SLONG> aslModifiers, SLONG slScanCode) {
  QueueChord(aslModifiers, slScanCode);
  guiProcessMessages();
}

CBaseControl *DebugDialogFixture::FindGrid(CGuiNode *pgn, INDEX iSkip) {
  if (pgn == nullptr) return nullptr;
  return FindGridIn(pgn, iSkip);
}

std::vector<std::string> DebugDialogFixture::Rows(CBaseControl *pbcGrid, const char *strColumn) {
  std::vector<std::string> astr;
  AddRows(pbcGrid, nullptr, IDENT::FromText(strColumn), 0, astr);
  return astr;
}

std::string DebugDialogFixture::LastLine(void) {
  // Index 0 is the newest line. Lines of other types are passed over; with no information line
  // among the first 64 the result is empty.
  for (INDEX i = 0; i < 64; i++) {
    ULONG ulType = 0;
    CString str;
    conGetHistoryLine(i, ulType, str);
    if (ulType == CMT_INFO) return str.Text();
  }
  return "";
}
