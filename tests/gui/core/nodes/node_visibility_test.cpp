/*
 * Checks which nodes are told that they appeared or vanished, and in what order, when a node is
 * hidden, shown, attached or detached. A node keeps its own hidden state apart from the state it
 * takes from its parents, so showing a parent does not reveal a child that was hidden by itself.
 * The watched nodes write their events to gnt_strLog, and the tests compare that text as a whole,
 * so a change in order or an extra event fails them.
 */
#include "gui/core/nodes/node_visibility.h"

#include "gui/core/input/gui_events.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "tests/gui/core/gui_core_test_support.h"

namespace {
class NodeVisibility : public GuiNodeTest {
protected:
  CTestNode *Watched(const char *strName, CGuiNode *pgnParent) {
    CTestNode *ptn = Child(strName, {0, 0, 10, 10}, pgnParent);
    LogEvents(ptn, {"Event.BecomeVisible", "Event.BecomeHidden", "Event.Show", "Event.Hide"});
    return ptn;
  }
  // GNF_HIDDEN marks a node hidden by itself, GNF_HIDDENBP one below a hidden parent; a node can
  // carry both.
  static ULONG Flags(CGuiNode *pgn) { return pgn->gn_pgnp->gnp_ulFlags & (GNF_HIDDEN | GNF_HIDDENBP); }
};
}  // namespace

TEST_F(NodeVisibility, HidingAndShowingANodeWithAVisibleAndAHiddenChild) {
  CTestNode *ptnNode = Watched("N", nullptr);
  CTestNode *ptnVisible = Watched("C", ptnNode);
  CTestNode *ptnHidden = Watched("H", ptnNode);
  guiHideNode(ptnHidden);
  gnt_strLog.clear();
  guiHideNode(ptnNode);
  // Children hear of it before their parent, and Hide comes last. H was hidden already, so it gets
  // no event and only gains the second flag.
  EXPECT_EQ(gnt_strLog, "C:Event.BecomeHidden N:Event.BecomeHidden N:Event.Hide ");
  EXPECT_EQ(Flags(ptnVisible), ULONG(GNF_HIDDENBP));
  EXPECT_EQ(Flags(ptnHidden), ULONG(GNF_HIDDEN | GNF_HIDDENBP));
  gnt_strLog.clear();
  guiShowNode(ptnNode);
  // Showing runs the other way, parent before child, and H stays silent because its own flag
  // remains.
  EXPECT_EQ(gnt_strLog, "N:Event.BecomeVisible C:Event.BecomeVisible N:Event.Show ");
  EXPECT_EQ(Flags(ptnVisible), 0u);
  EXPECT_EQ(Flags(ptnHidden), ULONG(GNF_HIDDEN));
  EXPECT_NE(gnt_ptnRoot->gn_pgnp->gnp_ulFlags & GNF_QUEUED_SRT, 0u);
}

TEST_F(NodeVisibility, AttachingToAndDetachingFromAHiddenParent) {
  CTestNode *ptnParent = Watched("P", nullptr);
  guiHideNode(ptnParent);
  CTestNode *ptnNode = Watched("V", nullptr);
  // V is detached first, so the call under test is a plain attach and not a move from another
  // parent.
  guiSetNodeParent(ptnNode, nullptr);
  Watched("W", ptnNode);
  ptnParent->tn_bLogMessages = TRUE;
  ptnNode->tn_bLogMessages = TRUE;
  gnt_strLog.clear();
  guiSetNodeParent(ptnNode, ptnParent);
  EXPECT_EQ(gnt_strLog,
            "V:Message.ParentSet P:Message.ChildAdded W:Event.BecomeHidden V:Event.BecomeHidden "
            "V:Event.ParentChanged V:Message.HierarchyChanged ");
  EXPECT_EQ(Flags(ptnNode), ULONG(GNF_HIDDENBP));
  gnt_strLog.clear();
  guiSetNodeParent(ptnNode, nullptr);
  // The nodes become visible before the parent is unset, whereas on attaching they became hidden
  // only after it was set.
  EXPECT_EQ(gnt_strLog,
            "V:Event.BecomeVisible W:Event.BecomeVisible V:Message.ParentUnset P:Message.ChildRemoved "
            "V:Event.ParentChanged V:Message.HierarchyChanged ");
  EXPECT_EQ(Flags(ptnNode), 0u);
  guiTerminateObject(ptnNode);
}

TEST_F(NodeVisibility, HidingAHiddenNodeReportsAfterReleasingItsState) {
  CTestNode *ptn = Watched("N", nullptr);
  guiHideNode(ptn);
  guiQueueResize(ptn);
  guiQueueInvalidate(ptn);
  gnt_strLog.clear();
  CGuardCounter gc;
  guiHideNode(ptn);
  EXPECT_EQ(gc.Count(), 1);
  EXPECT_EQ(gnt_strLog, "");
  // The second hide is reported and sends no events, yet it still drops the queued resize and
  // repaint.
  EXPECT_EQ(ptn->gn_pgnp->gnp_ulFlags & (GNF_QUEUED_RES | GNF_QUEUED_INV), 0u);
}

// A handler that detaches the next sibling while a hide walk runs.
TEST_F(NodeVisibility, WalkSkipsASiblingDetachedByAHandler) {
  CTestNode *ptnNode = Watched("N", nullptr);
  CTestNode *ptnFirst = Watched("C1", ptnNode);
  CTestNode *ptnSecond = Watched("C2", ptnNode);
  CTestNode *ptnThird = Watched("C3", ptnNode);
  struct Detach {
    static ULONG Call(void *pvSibling, CGuiObject *) {
      guiSetNodeParent(static_cast<CGuiNode *>(pvSibling), nullptr);
      return 0;
    }
  };
  guiSubscribeEvent(ptnFirst, IDENT::FromText("Event.BecomeHidden"), ptnSecond, &Detach::Call);
  gnt_strLog.clear();
  guiHideNode(ptnNode);
  // C2 is gone before the walk reaches it, so it gets neither event nor flag, and the walk must
  // still find C3.
  EXPECT_EQ(gnt_strLog, "C1:Event.BecomeHidden C3:Event.BecomeHidden N:Event.BecomeHidden N:Event.Hide ");
  EXPECT_EQ(Flags(ptnFirst), ULONG(GNF_HIDDENBP));
  EXPECT_EQ(Flags(ptnSecond), 0u);
  EXPECT_EQ(Flags(ptnThird), ULONG(GNF_HIDDENBP));
  // C2 no longer has a parent, so the test ends it itself.
  guiTerminateObject(ptnSecond);
}
