/*
 * Exercises the node functions on small trees under the root: decoding placement codes, finding
 * children, changing parents, closing, measuring and converting between coordinate spaces. Several
 * tests subscribe a static function to a message and let it change the outcome through a pointer
 * passed as argument 1. Others read gnt_strLog, which is cleared after the setup so that only the
 * call under test leaves text in it.
 */
#include "gui/core/nodes/node_functions.h"

#include "core/meta/types/data_type.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/nodes/node_layout.h"
#include "tests/gui/core/gui_core_test_support.h"
#include "tests/support/ident_text.h"

namespace {
class NodeFunc : public GuiNodeTest {};

// Vetoes a close: argument 1 points to the BOOL answer, which is set to FALSE. The arguments are
// checked after fetching the pointer and before writing through it, so a bad call changes nothing.
ULONG RefuseClose(void *, CGuiObject *) {
  CMetaPointer mp = guiGetArgumentPointer(1);
  if (guiArgumentsOk() && mp.mp_pvObject != nullptr) *static_cast<BOOL *>(mp.mp_pvObject) = FALSE;
  return 0;
}
}  // namespace

TEST_F(NodeFunc, PlacementCodes) {
  struct Case {
    SLONG c_slCode;
    const char *c_strClass;
    FLOAT c_fValue;  // coordinate, glue offset or ratio
  };
  // The ranges meet at 200000 and 800000, and both limits belong to the lower range. Glue is
  // 300000 minus the code, so 200001 gives 99999 and 800000 gives -500000. A ratio is 1 minus
  // 0.0001 for each step below 900000, so 890000 gives 0.
  const Case ac[] = {
      {200000, "CGNCFixed", 200000.0f},  {200001, "CGNCGlued", 99999.0f},
      {800000, "CGNCGlued", -500000.0f}, {800001, "CGNCRatio", 1.0f - FLOAT(99999) * 0.0001f},
      {890000, "CGNCRatio", 0.0f},       {900000, "CGNCRatio", 1.0f},
  };
  for (const Case &c : ac) {
    CGNodeCoord *pgnc = guiCoordFromCode(c.c_slCode);
    EXPECT_STREQ(pgnc->mdGetDataType()->GetName().GetText(), c.c_strClass) << c.c_slCode;
    FLOAT fValue = 0.0f;
    // At most one of these casts succeeds, so fValue holds the number of the class that was really
    // created.
    if (CGNCFixed *pf = dynamic_cast<CGNCFixed *>(pgnc)) fValue = FLOAT(pf->gncf_slCoord);
    if (CGNCGlued *pg = dynamic_cast<CGNCGlued *>(pgnc)) fValue = FLOAT(pg->gncg_slGlueOffset);
    if (CGNCRatio *pr = dynamic_cast<CGNCRatio *>(pgnc)) fValue = pr->gncr_fRatio;
    EXPECT_EQ(fValue, c.c_fValue) << c.c_slCode;
    // The decoded coordinate is a new object that belongs to the caller.
    memDeleteObject(pgnc);
  }
  // A rect of codes places the node.
  CTestNode *ptn = Child("coded", {0, 0, 0, 0});
  // 299990 is glue 10, so x1 = 200 - 10 = 190; 895000 is ratio 0.5, so y1 is half of the root's
  // height 100.
  guiSetNodeFixedPlacement(ptn, {10, 5, 299990, 895000});
  Box2l box;
  guiGetNodeAbsoluteBox(box, ptn);
  EXPECT_EQ(box, (Box2l{10, 5, 190, 50}));
}

TEST_F(NodeFunc, FindChildPrefersADirectChild) {
  CTestNode *ptnFirst = Child("first", {0, 0, 1, 1});
  CTestNode *ptnGrandchild = Child("X", {0, 0, 1, 1}, ptnFirst);
  CTestNode *ptnDirect = Child("X", {0, 0, 1, 1});
  EXPECT_EQ(guiFindChild(gnt_ptnRoot, Id("X"), GFC_RECURSIVE), ptnDirect);
  EXPECT_EQ(guiFindChild(ptnFirst, Id("X"), 0), ptnGrandchild);
  guiHideNode(ptnDirect);
  // With the direct child hidden, the recursive search goes on to the grandchild.
  EXPECT_EQ(guiFindChild(gnt_ptnRoot, Id("X"), GFC_RECURSIVE), ptnGrandchild);
  EXPECT_EQ(guiFindChild(gnt_ptnRoot, Id("X"), GFC_INCLUDE_HIDDEN), ptnDirect);
  // Without flags the hidden direct child is skipped and the grandchild is out of reach.
  EXPECT_EQ(guiFindChild(gnt_ptnRoot, Id("X"), 0), nullptr);
}

TEST_F(NodeFunc, SettingTheSameParentAgainSendsNothingButMovesTheNodeLast) {
  CTestNode *ptnA = Child("A", {0, 0, 1, 1});
  Child("B", {0, 0, 1, 1});
  ptnA->tn_bLogMessages = TRUE;
  gnt_strLog.clear();
  guiSetNodeParent(ptnA, gnt_ptnRoot);
  EXPECT_EQ(gnt_strLog.find("ParentChanged"), std::string::npos);
  EXPECT_EQ(gnt_strLog.find("HierarchyChanged"), std::string::npos);
  // A was first and B second; setting the same parent again puts A behind B.
  EXPECT_EQ(gnt_ptnRoot->gn_pgnp->gnp_cgnChildNodes[1], ptnA);
  // A real change announces itself to the subtree.
  CTestNode *ptnOther = Child("other", {0, 0, 1, 1});
  gnt_strLog.clear();
  guiSetNodeParent(ptnA, ptnOther);
  EXPECT_NE(gnt_strLog.find("A:Event.ParentChanged A:Message.HierarchyChanged "), std::string::npos) << gnt_strLog;
}

TEST_F(NodeFunc, AllowCloseHandlerStopsTheClose) {
  guiSubscribeEvent(gnt_ptnRoot, Id("Message.AllowClose"), nullptr, &RefuseClose);
  EXPECT_FALSE(guiCloseNode(gnt_ptnRoot, TRUE));
  EXPECT_FALSE(guiIsObjectTerminated(gnt_ptnRoot));
  guiUnsubscribeEvent(gnt_ptnRoot, Id("Message.AllowClose"), nullptr, &RefuseClose);
  CTestNode *ptn = Child("closing", {0, 0, 1, 1});
  EXPECT_TRUE(guiCloseNode(ptn, FALSE));
  EXPECT_TRUE(guiIsObjectTerminated(ptn));
}

TEST_F(NodeFunc, DesiredSizeAddsDecorators) {
  CTestNode *ptn = Child("node", {0, 0, 1, 1});
  ptn->tn_vDesired = {100, -1};
  CTestNode *ptnBorder = Child("border", {0, 0, 1, 1}, ptn);
  ptnBorder->tn_bNonClient = TRUE;
  ptnBorder->tn_vDesired = {4, 4};
  Child("ordinary", {0, 0, 1, 1}, ptn)->tn_vDesired = {50, 50};
  Vector2l v;
  guiGetNodeDesiredSize(v, ptn);
  // Only the non-client border adds its size: 100 + 4 = 104. The height stays -1, since a missing
  // desired size must not become 3 by adding the border's 4.
  EXPECT_EQ(v, (Vector2l{104, -1}));
}

TEST_F(NodeFunc, ConversionsToTheRootAndBackAgree) {
  CTestNode *ptnA = Child("A", {10, 20, 150, 90});
  CTestNode *ptnBorder = Child("border", {0, 0, 140, 3}, ptnA);
  ptnBorder->tn_bNonClient = TRUE;
  CTestNode *ptnInner = Child("inner", {5, 6, 60, 40}, ptnA);
  guiRunResizePass();
  // The offset is written straight into the field, past the clamping that guiSetNodePhysicalOffset
  // does, and after the pass so that the boxes already exist.
  ptnA->gn_pgnp->gnp_vPhysicalOffset = {4, 2};
  for (CGuiNode *pgn : std::initializer_list<CGuiNode *>{gnt_ptnRoot, ptnA, ptnBorder, ptnInner}) {
    for (const Vector2l &v : {Vector2l{0, 0}, Vector2l{7, -3}, Vector2l{100, 50}}) {
      Vector2l vRoot;
      Vector2l vBack;
      guiNodeToRoot(vRoot, pgn, v);
      guiRootToNode(vBack, pgn, vRoot);
      // A round trip would also hold if both directions shared the same mistake, which is why a
      // fixed position is checked after the loop.
      EXPECT_EQ(vBack, v);
      guiClientToRoot(vRoot, pgn, v);
      guiRootToClient(vBack, pgn, vRoot);
      EXPECT_EQ(vBack, v);
    }
  }
  // The inner node's origin: A's origin, minus the scroll, plus its place.
  Vector2l vRoot;
  guiNodeToRoot(vRoot, ptnInner, {0, 0});
  EXPECT_EQ(vRoot, (Vector2l{10 - 4 + 5, 20 - 2 + 6}));
}

TEST_F(NodeFunc, LogicalSizeMessageMayEnlargeTheArea) {
  struct Enlarge {
    static ULONG Call(void *, CGuiObject *) {
      CMetaPointer mp = guiGetArgumentPointer(1);
      // Only x is raised, so the height in the result is still the 100 taken from the box.
      if (guiArgumentsOk()) static_cast<Vector2l *>(mp.mp_pvObject)->x = 500;
      return 1;
    }
  };
  guiSubscribeEvent(gnt_ptnRoot, Id("Message.CalculateLogicalSize"), nullptr, &Enlarge::Call);
  Vector2l v;
  guiCalculateLogicalSize(v, gnt_ptnRoot, {0, 0, 200, 100});
  EXPECT_EQ(v, (Vector2l{500, 100}));
  guiGetNodeLogicalSize(v, gnt_ptnRoot);
  EXPECT_EQ(v, (Vector2l{500, 100}));
  // The offset is clamped to the scrollable range.
  guiSetNodePhysicalOffset(gnt_ptnRoot, {400, 7});
  guiGetNodePhysicalOffset(v, gnt_ptnRoot);
  // The range is the logical size less the visible size: 500 - 200 = 300 limits x, and 100 - 100 =
  // 0 leaves y no room to scroll.
  EXPECT_EQ(v, (Vector2l{300, 0}));
}
