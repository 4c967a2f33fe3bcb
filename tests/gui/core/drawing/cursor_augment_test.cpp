#include "gui/core/drawing/cursor_augment.h"

#include <string>

#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "gui/core/gui_args.h"
#include "gui/core/gui_startup.h"
#include "gui/core/input/mouse_controller.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/core/scheduled_actions.h"
#include "gui/core/drawing/shown_cursor.h"
#include "platform/window/cursor.h"
#include "tests/gui/core/gui_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"

// A node that answers "Message.GetCursorType" with its text (nothing when
// empty) and counts the questions.
class CCursorAskingNode : public CTestNode {
public:
  MD_DECLARE_TYPE()
  std::string can_strCursor;
  INDEX can_ctAsked = 0;
  BOOL HandleMessage(IDENT idMessage) override {
    if (idMessage != IDENT::FromText("Message.GetCursorType")) return FALSE;
    can_ctAsked++;
    const CMetaPointer mp = guiGetArgumentPointer(0);
    if (mp.IsValid() && !can_strCursor.empty()) *static_cast<CString *>(mp.mp_pvObject) = can_strCursor.c_str();
    return TRUE;
  }
};

// A mouse regulator naming a cursor, as a capture does.
class CCursorRegulator : public CMouseRegulator {
public:
  MD_DECLARE_TYPE()
  void GetCursor(IDENT &idCursor) override { idCursor = IDENT::FromText("Cursor.SizeWE"); }
};

MD_DECLARATIONS(GuiCoreTest) {
  MD_CLASS(CCursorAskingNode, CTestNode, 1)
  MD_END_CLASS()
  MD_CLASS(CCursorRegulator, CMouseRegulator, 1)
  MD_END_CLASS()
}

namespace {
class CursorAugment : public GuiFixture {
protected:
  // A node under the parent (the root when null) at the box of the parent's
  // client space, laid out at once.
  template <class T = CTestNode> T *Node(const Box2l &box, CGuiNode *pgnParent = nullptr) {
    T *pt = NewTestPair<T, ITestNode>("Test.CursorNode");
    guiSetNodeParent(pt, pgnParent != nullptr ? pgnParent : guiGetRootNode());
    guiSetNodePlacementBox(pt, box.x0, box.y0, box.x1, box.y1);
    guiRunResizePass();
    return pt;
  }
  static void CursorAt(SLONG slX, SLONG slY) {
    Box2l boxRoot;
    guiGetNodeTranslatedBox(boxRoot, guiGetRootNode());
    wndSetCursorPos({boxRoot.x0 + slX, boxRoot.y0 + slY});
  }
};
}  // namespace

TEST_F(CursorAugment, TheTopmostNodeUnderTheMouseDecides) {
  CTestNode *ptnPanel = Node({0, 0, 200, 100});
  CTestNode *ptnButton = Node({10, 10, 50, 30}, ptnPanel);
  ICursorAugment *pica = guiAddCursorAugment(ptnPanel, Id("Cursor.Arrow"));
  ASSERT_NE(pica, nullptr);
  EXPECT_EQ(guiGetCursorAugment(ptnPanel), pica);
  guiAddCursorAugment(ptnButton, Id("Cursor.Hand"));
  CursorAt(20, 20);
  EXPECT_EQ(guiGetCursorFromNodes(), Id("Cursor.Hand"));
  CursorAt(50, 30);  // the client box's right and bottom edges count as inside
  EXPECT_EQ(guiGetCursorFromNodes(), Id("Cursor.Hand"));
  CursorAt(60, 20);
  EXPECT_EQ(guiGetCursorFromNodes(), Id("Cursor.Arrow"));
  // The stack: the last pushed counts; popping an empty stack changes nothing.
  ICursorAugment::PushCursor(pica, Id("Cursor.Wait"));
  EXPECT_EQ(guiGetCursorFromNodes(), Id("Cursor.Wait"));
  for (INDEX i = 0; i < 3; i++) ICursorAugment::PopCursor(pica);
  EXPECT_EQ(guiGetCursorFromNodes(), IDENT());
  CursorAt(300, 300);
  EXPECT_EQ(guiGetCursorFromNodes(), IDENT());
}

TEST_F(CursorAugment, ACustomNodeThatWritesNothingLetsTheSearchGoOn) {
  CTestNode *ptnPanel = Node({0, 0, 200, 100});
  CCursorAskingNode *pcan = Node<CCursorAskingNode>({10, 10, 50, 30}, ptnPanel);
  guiAddCursorAugment(ptnPanel, Id("Cursor.Arrow"));
  ICursorAugment::SetCustomCursor(guiAddCursorAugment(pcan, IDENT()), TRUE);
  CursorAt(20, 20);
  EXPECT_EQ(guiGetCursorFromNodes(), Id("Cursor.Arrow"));
  EXPECT_EQ(pcan->can_ctAsked, 1);
  pcan->can_strCursor = "Cursor.IBeam";
  EXPECT_EQ(guiGetCursorFromNodes(), Id("Cursor.IBeam"));
  // A regulator's cursor wins: the nodes are not even asked. Both cursors
  // exist, as the default skin makes them.
  for (const char *strCursor : {"Cursor.SizeWE", "Cursor.IBeam"}) RegisterCursor(strCursor);
  CCursorRegulator *pcr = new (mdGetType<CCursorRegulator>()) CCursorRegulator;
  IEventController::AddRegulator(guiGetMouseController(), pcr, 100000, FALSE);
  pcan->can_ctAsked = 0;
  EXPECT_EQ(guiGetMouseController()->GetCursor(), Id("Cursor.SizeWE"));
  guiUpdateCursor();
  EXPECT_EQ(pcan->can_ctAsked, 0);
  IEventController::RemoveRegulator(guiGetMouseController(), pcr);
  memDeleteObject(pcr);
  guiUpdateCursor();
  EXPECT_EQ(pcan->can_ctAsked, 1);
}

TEST_F(CursorAugment, PushedCursorsAndMisuse) {
  RegisterCursor("Cursor.Wait");
  guiPushCursor(Id("Cursor.Wait"));
  EXPECT_EQ(guiGetMouseController()->GetCursor(), Id("Cursor.Wait"));
  const INDEX ctQueued = guiCountScheduledActions();
  guiPopCursor();  // the cursor is chosen again later
  EXPECT_EQ(guiGetMouseController()->GetCursor(), IDENT());
  EXPECT_EQ(guiCountScheduledActions(), ctQueued + 1);
  guiRunScheduledActions(SAO_AFTER);
  CTestNode *ptn = Node({0, 0, 10, 10});
  guiAddCursorAugment(ptn, IDENT());
  CCodeGuardCounter cgc;
  EXPECT_EQ(guiAddCursorAugment(ptn, IDENT()), nullptr);  // a second one
  EXPECT_EQ(guiAddCursorAugment(nullptr, IDENT()), nullptr);
  EXPECT_EQ(cgc.Count(), 1);
  ICursorAugment::PushCursor(nullptr, Id("Cursor.Hand"));
  EXPECT_EQ(ICursorAugment::GetCursorType(nullptr), IDENT());
  EXPECT_EQ(cgc.Count(), 3);
}
