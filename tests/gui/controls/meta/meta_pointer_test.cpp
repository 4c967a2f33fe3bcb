/*
 * Checks the control that edits a pointer member: its menu, its caption, creating and deleting
 * targets, dragging and dropping, and the clicks that point at the target. The fixture turns a
 * member's name into a data path, binds a control to it and unbinds every control before it is
 * torn down. The tests then act by mouse, by message or by direct call, and read the result back
 * from the records. Much of the checking is about ownership: which objects the control may delete,
 * that a shared one is deleted once, and that an owning pointer takes a copy of what is dropped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/augments/decorators/caption_augment.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/meta/data_path.h"
#include "gui/controls/meta/meta_pointer_control.h"
#include "gui/augments/commands/command_router_augment.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/command_router.h"
#include "gui/core/input/drag_drop.h"
#include "gui/core/input/gui_focus.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/input_event_types.h"
#include "gui/core/settings/gui_preferences.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/dialogs/menus/menu_panel.h"
#include "gui/augments/commands/meta_container.h"
#include "core/meta/types/create_by_type.h"
#include "tests/support/code_guard_counter.h"
#include "platform/window/keyboard_state.h"
#include "tests/gui/controls/dialog_fixture.h"
#include "tests/gui/controls/meta/meta_test_types.h"

namespace {
class MetaPointer : public DialogFixture {
protected:
  void SetUp(void) override {
    DialogFixture::SetUp();
    mp_root.dpol_pdtElement = mdGetType<CMetaTestRecord>();
    // The preference is shared by the whole program, so its value is saved here and put back in
    // TearDown.
    mp_bForce = guiGetGuiPreferences()->gp_bForceMDCodeNames;
  }
  void TearDown(void) override {
    // Menus and a running drag are ended and the controls unbound while the controls and mp_root
    // still exist. The base fixture is torn down last.
    MetaTestCloseMenus();
    if (guiIsDragging()) guiCancelDataDrag();
    for (CMetaPointerControl *pmpc : mp_apmpc) guiClearControlDataPath(pmpc);
    guiGetGuiPreferences()->gp_bForceMDCodeNames = mp_bForce;
    DialogFixture::TearDown();
  }
  // A pointer control on the member of the records.
  CMetaPointerControl *NewPointer(CDataPathObjectList &root, const char *strMember,
                                  const Box2l &box = {10, 10, 160, 30}) {
    CBaseControl *pbc = guiCreateControl(af_pgnRoot, Id("Control.MetaPointer"), box, IDENT());
    EXPECT_TRUE(guiIsObjectOfType(pbc, mdGetType<CMetaPointerControl>()));
    CMetaPointerControl *pmpc = static_cast<CMetaPointerControl *>(pbc);
    CDataPath dpRoot, dp;
    dpRoot.InitWithRoot(&root);
    // The search starts at the root and takes the first member of that name, so strMember should
    // be unique within the record.
    EXPECT_TRUE(dpRoot.FindChild(dp, strMember)) << strMember;
    guiSetControlDataPath(pmpc, dp, strMember);
    // TearDown unbinds the controls listed here. A test that destroys a control itself must take
    // it off the list.
    mp_apmpc.push_back(pmpc);
    return pmpc;
  }
  static std::string Caption(CMetaPointerControl *pmpc) {
    return ICaptionAugment::GetText(guiGetCaptionAugment(pmpc)).Text();
  }
  static void Send(CMetaPointerControl *pmpc, const char *strMessage, const char *strArgument = nullptr) {
    // The message gets an argument frame of its own, even when there is no argument, so it cannot
    // read arguments left by a caller. The frame is popped as soon as the message has been
    // handled.
    guiPushArguments();
    if (strArgument != nullptr) guiPushArgumentString(strArgument);
    guiSendMessage(pmpc, Id(strMessage));
    guiPopArguments();
  }
  CDataPathObjectList mp_root;
  std::vector<CMetaPointerControl *> mp_apmpc;
  BOOL mp_bForce = FALSE;
};
}  // namespace

TEST_F(MetaPointer, TheMenuFollowsTheFlagsAndTheValue) {
  WindowedRoot();
  CMetaTestLeafA mtl;
  CMetaTestRecord mtr;
  mp_root.AddObject(&mtr);
  // With a target set, the menu offers to clear or delete it. With the same member null there is
  // nothing to clear, and only "New" remains. In the last case the forced preference brings up all
  // three entries, although the member's own flags give "New" alone.
  const struct {
    const char *strMember;
    BOOL bSet;
    BOOL bForce;
    std::vector<std::string> astrMenu;
  } acase[] = {
      {"mtr_pmtbNewOnly", FALSE, FALSE, {"New"}},
      {"mtr_pmtbTarget", TRUE, FALSE, {"None", "Delete"}},
      {"mtr_pmtbTarget", FALSE, FALSE, {"New"}},
      {"mtr_pmtbNewOnly", FALSE, TRUE, {"New", "None", "Delete"}},
  };
  for (const auto &c : acase) {
    SCOPED_TRACE(c.strMember);
    guiGetGuiPreferences()->gp_bForceMDCodeNames = c.bForce;
    // The target is set before the control is made, so the control reads the value its menu
    // depends on when it is bound.
    mtr.mtr_pmtbTarget = c.bSet ? &mtl : nullptr;
    CMetaPointerControl *pmpc = NewPointer(mp_root, c.strMember);
    // A click through the mouse controller opens the real menu.
    Mouse({50, 20}, MET_LMOUSE_DOWN);
    Mouse({50, 20}, MET_LMOUSE_UP);
    EXPECT_EQ(MetaTestMenuCaptions(), c.astrMenu);
    MetaTestCloseMenus();
    // The control is unbound, then destroyed, then dropped from the list. If it stayed listed,
    // TearDown would unbind a control that is gone.
    guiClearControlDataPath(pmpc);
    guiTerminateNode(pmpc);
    mp_apmpc.clear();
  }
  mtr.mtr_pmtbTarget = nullptr;
}

TEST_F(MetaPointer, NewListsTheConcreteClassesAndAClickCreates) {
  WindowedRoot();
  CMetaTestRecord mtrA, mtrB;
  mp_root.AddObject(&mtrA);
  mp_root.AddObject(&mtrB);
  NewPointer(mp_root, "mtr_pmtbNewOnly");
  Mouse({50, 20}, MET_LMOUSE_DOWN);
  Mouse({50, 20}, MET_LMOUSE_UP);
  CGuiNode *pgnNew = MetaTestMenuControl("New");
  ASSERT_NE(pgnNew, nullptr);
  guiSendMessage(pgnNew, Id("Message.Execute"));
  RunAfterDispatch();
  IMenuPanel *pmpSub = guiGetInnermostMenuPanel();
  // "New" opens a second menu, so the innermost panel must differ from the root panel. The
  // captions below are read from that inner panel.
  ASSERT_NE(pmpSub, guiGetRootMenuPanel());
  CStaticStackArray<CGuiNode *> apgn;
  IMenuPanel::GetMenuControls(pmpSub, apgn);
  std::vector<std::string> astr;
  for (INDEX i = 0; i < apgn.Count(); i++) astr.push_back(guiAsControl(apgn[i])->GetCaption().Text());
  // The abstract base is not offered; a described class shows its description.
  EXPECT_EQ(astr, (std::vector<std::string>{"Leaf of kind A", "CMetaTestLeafB"}));
  // A click on the item sends its message: both records get a new object.
  guiRunResizePass();
  Box2l box;
  guiGetNodeTranslatedBox(box, apgn[1]);
  const Vector2l vItem = {(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2};
  Mouse(vItem, MET_LMOUSE_DOWN);
  Mouse(vItem, MET_LMOUSE_UP);
  RunAfterDispatch();
  ASSERT_NE(mtrA.mtr_pmtbNewOnly, nullptr);
  ASSERT_NE(mtrB.mtr_pmtbNewOnly, nullptr);
  // Each record must get an object of its own, not one object shared by both.
  EXPECT_NE(mtrA.mtr_pmtbNewOnly, mtrB.mtr_pmtbNewOnly);
  EXPECT_EQ(mtrA.mtr_pmtbNewOnly->mdGetDataType(), mdGetType<CMetaTestLeafB>());
  // Without delete allowed, creating again leaves the old objects alone.
  CMetaTestBase *pmtbOldA = mtrA.mtr_pmtbNewOnly, *pmtbOldB = mtrB.mtr_pmtbNewOnly;
  // The class name is passed as the argument, which creates the object without going through the
  // menu.
  Send(mp_apmpc[0], "Message.CreateMetaPointerObject", "CMetaTestLeafA");
  EXPECT_EQ(mtrA.mtr_pmtbNewOnly->mdGetDataType(), mdGetType<CMetaTestLeafA>());
  // The test deletes both the old and the new objects. Had the control deleted the old ones, they
  // would be deleted a second time here.
  for (CMetaTestBase *pmtb : {pmtbOldA, pmtbOldB, mtrA.mtr_pmtbNewOnly, mtrB.mtr_pmtbNewOnly}) {
    mdDeleteObject(pmtb->mdGetDataType(), pmtb);
  }
  mtrA.mtr_pmtbNewOnly = mtrB.mtr_pmtbNewOnly = nullptr;
}

TEST_F(MetaPointer, TheCaptionTellsNoneMixedAndErrors) {
  CMetaTestLeafA mtlOne, mtlTwo;
  mtlOne.mtb_strName = "one";
  mtlTwo.mtb_strName = "two";
  CMetaTestRecord mtrA, mtrB;
  mp_root.AddObject(&mtrA);
  mp_root.AddObject(&mtrB);
  CMetaPointerControl *pmpc = NewPointer(mp_root, "mtr_pmtbTarget");
  EXPECT_EQ(Caption(pmpc), "(none)");
  mtrA.mtr_pmtbTarget = &mtlOne;
  // The member was assigned directly, without telling the control, so the control has to be asked
  // to read it again.
  pmpc->ReadValue();
  // A null and a set pointer count as mixed, just like two different targets. The target's name
  // appears only when both records point to the same object.
  EXPECT_EQ(Caption(pmpc), "(mixed)");
  mtrB.mtr_pmtbTarget = &mtlTwo;
  pmpc->ReadValue();
  EXPECT_EQ(Caption(pmpc), "(mixed)");
  mtrB.mtr_pmtbTarget = &mtlOne;
  pmpc->ReadValue();
  EXPECT_EQ(Caption(pmpc), "one");
  CMetaPointerControl *pmpcCount = NewPointer(mp_root, "mtr_iCount", {10, 40, 160, 60});
  // mtr_iCount is a number and not a pointer, so the control has a value it cannot edit.
  EXPECT_EQ(Caption(pmpcCount), "(error)");
  mp_root.RemoveAll();
  pmpcCount->ReadValue();
  // With no objects left in the root, the caption changes from the error to the lack of data.
  EXPECT_EQ(Caption(pmpcCount), "(no data)");
  mtrA.mtr_pmtbTarget = mtrB.mtr_pmtbTarget = nullptr;
}

TEST_F(MetaPointer, ASharedTargetIsDeletedOnce) {
  CMetaTestRecord mtrA, mtrB;
  mp_root.AddObject(&mtrA);
  mp_root.AddObject(&mtrB);
  CMetaTestBase *pmtbShared = MetaTestNew<CMetaTestLeafA>();
  mtrA.mtr_pmtbTarget = mtrB.mtr_pmtbTarget = pmtbShared;
  CMetaPointerControl *pmpc = NewPointer(mp_root, "mtr_pmtbTarget");
  // Deleting must be allowed for both halves of this test: for the delete message, and for
  // creating over an existing target.
  ASSERT_EQ(pmpc->mpc_ulFlags, ULONG(MPCF_ALLOW_NONE | MPCF_ALLOW_DELETE));
  // Both records point to one object. Deleting it once for each record would free it twice, and
  // clearing only one record would leave the other pointing to freed memory.
  Send(pmpc, "Message.DeleteMetaPointerObject");
  EXPECT_EQ(mtrA.mtr_pmtbTarget, nullptr);
  EXPECT_EQ(mtrB.mtr_pmtbTarget, nullptr);
  // Creating over a shared target with delete allowed deletes it once too.
  pmtbShared = MetaTestNew<CMetaTestLeafB>();
  mtrA.mtr_pmtbTarget = mtrB.mtr_pmtbTarget = pmtbShared;
  // The control has to see the new shared target before it is told to replace it.
  pmpc->ReadValue();
  Send(pmpc, "Message.CreateMetaPointerObject", "CMetaTestLeafA");
  ASSERT_NE(mtrA.mtr_pmtbTarget, nullptr);
  EXPECT_EQ(mtrA.mtr_pmtbTarget->mdGetDataType(), mdGetType<CMetaTestLeafA>());
  // "None" only forgets.
  CMetaTestBase *pmtbA = mtrA.mtr_pmtbTarget, *pmtbB = mtrB.mtr_pmtbTarget;
  // The addresses are saved first, because the objects live on after this message while no record
  // points to them any more.
  Send(pmpc, "Message.ClearMetaPointer");
  EXPECT_EQ(mtrA.mtr_pmtbTarget, nullptr);
  mdDeleteObject(pmtbA->mdGetDataType(), pmtbA);
  // The test does not require that each record got its own object, so it deletes the second only
  // if it differs from the first.
  if (pmtbB != pmtbA) mdDeleteObject(pmtbB->mdGetDataType(), pmtbB);
}

TEST_F(MetaPointer, ADragStartsBeyondFifteenPixelsAndDropsOnAnotherPointer) {
  CMetaTestLeafA mtl;
  CMetaTestRecord mtrFrom, mtrTo;
  mtrFrom.mtr_pmtbTarget = &mtl;
  CDataPathObjectList rootTo(mdGetType<CMetaTestRecord>());
  mp_root.AddObject(&mtrFrom);
  rootTo.AddObject(&mtrTo);
  NewPointer(mp_root, "mtr_pmtbTarget");
  CMetaPointerControl *pmpcTo = NewPointer(rootTo, "mtr_pmtbNewOnly", {10, 100, 160, 120});
  WindowedRoot();
  // Through the mouse controller, as a user drags.
  Mouse({20, 20}, MET_LMOUSE_DOWN);
  MetaTestCloseMenus();
  // The drag needs the left button to be down during the moves, so it is held as a modifier until
  // just before the release.
  HoldModifiers(WND_MOD_LBUTTON);
  // The press was at x = 20, so 35 is 15 pixels away and starts nothing. The next move to 36 makes
  // it 16, and the drag begins.
  Mouse({35, 20}, MET_MOUSE_MOVE);
  EXPECT_FALSE(guiIsDragging());
  Mouse({36, 20}, MET_MOUSE_MOVE);
  ASSERT_TRUE(guiIsDragging());
  const CMetaPointer mpPayload = guiGetDragData();
  ASSERT_EQ(mpPayload.mp_pdtType, mdGetType<CMetaContainer>());
  // The cast relies on the payload's type, which was checked just before.
  CMetaContainer &mc = *static_cast<CMetaContainer *>(mpPayload.mp_pvObject);
  ASSERT_EQ(mc.Count(), 1);
  EXPECT_EQ(mc[0].mp_pvObject, &mtl);
  // Over the second control, which takes it, and released there.
  Mouse({50, 110}, MET_MOUSE_MOVE);
  HoldModifiers(WND_MOD_LBUTTON, FALSE);
  Mouse({50, 110}, MET_LMOUSE_UP);
  EXPECT_FALSE(guiIsDragging());
  // The drop passes on the address and leaves the source as it was. Both records now point to the
  // same object, since neither of these members takes a copy.
  EXPECT_EQ(mtrTo.mtr_pmtbNewOnly, &mtl);
  EXPECT_EQ(mtrFrom.mtr_pmtbTarget, &mtl);
  mtrFrom.mtr_pmtbTarget = nullptr;
  mtrTo.mtr_pmtbNewOnly = nullptr;
  // rootTo is local to the test while its control lives until the fixture ends, so the control is
  // unbound here.
  guiClearControlDataPath(pmpcTo);
}

TEST_F(MetaPointer, ADropMustHoldOneObjectOfTheTargetClass) {
  CMetaTestRecord mtr;
  mp_root.AddObject(&mtr);
  CMetaPointerControl *pmpc = NewPointer(mp_root, "mtr_pmtbTarget");
  CMetaTestSolo mts;
  CMetaTestLeafB mtl;
  // The refusals cover an object of an unrelated class, two entries even though both name the same
  // object, and an entry of the right class without an address.
  const struct {
    std::vector<CMetaPointer> amp;
    BOOL bAccepted;
  } acase[] = {
      {{CMetaPointer(mdGetType<CMetaTestLeafB>(), &mtl)}, TRUE},
      {{CMetaPointer(mdGetType<CMetaTestSolo>(), &mts)}, FALSE},
      {{CMetaPointer(mdGetType<CMetaTestLeafB>(), &mtl), CMetaPointer(mdGetType<CMetaTestLeafB>(), &mtl)}, FALSE},
      {{CMetaPointer(mdGetType<CMetaTestLeafB>(), nullptr)}, FALSE},
  };
  for (const auto &c : acase) {
    CMetaContainer mc;
    for (const CMetaPointer &mp : c.amp) mc.Add(mp);
    // Checked while dragging over and again at the drop.
    const CMetaPointer mpOld = guiGetDragData();
    guiSetDragData(mdGetType<CMetaContainer>(), &mc);
    {
      CCodeGuardCounter cgc;  // more than one entry is a report
      EXPECT_EQ(pmpc->OnDropData() != FALSE, c.bAccepted);
    }
    EXPECT_EQ(mtr.mtr_pmtbTarget, c.bAccepted ? &mtl : nullptr);
    guiSetDragData(mpOld.mp_pdtType, mpOld.mp_pvObject);
    mtr.mtr_pmtbTarget = nullptr;
    // The array is emptied directly. The container's own Clear() would delete the objects, which
    // here are locals of the test.
    mc.mc_ampObjects.Clear();  // the objects are the test's
  }
}

TEST_F(MetaPointer, ThePayloadOwnsItsObjectsAndClearsTheLastFirst) {
  CMetaTestLeafB::mtl_astrDeleted.clear();
  CMetaContainer *pmc = MetaTestNew<CMetaContainer>();
  for (const char *str : {"a", "b", "c"}) {
    CMetaTestBase *pmtb = MetaTestNew<CMetaTestLeafB>();
    pmtb->mtb_strName = str;
    pmc->Add(CMetaPointer(mdGetType<CMetaTestLeafB>(), pmtb));
  }
  pmc->Clear();
  EXPECT_EQ(pmc->Count(), 0);
  // Deletion runs from the last entry to the first, so "a", "b", "c" are recorded as "c", "b",
  // "a".
  EXPECT_EQ(CMetaTestLeafB::mtl_astrDeleted, (std::vector<std::string>{"c", "b", "a"}));
  CMetaTestBase *pmtb = MetaTestNew<CMetaTestLeafB>();
  pmtb->mtb_strName = "held";
  pmc->Add(CMetaPointer(mdGetType<CMetaTestLeafB>(), pmtb));
  // The object is still in the container this time. Deleting the container must delete it as well,
  // without a call to Clear().
  mdDeleteObject(mdGetType<CMetaContainer>(), pmc);
  EXPECT_EQ(CMetaTestLeafB::mtl_astrDeleted.back(), "held");
}

namespace {
// What "Command.PointObject" was given, as the handler read it.
std::vector<std::string> _astrPointed;
ULONG RecordPointing(void *) {
  // Argument 0 is the target and arguments 1 to 5 are numbers. They are joined into one string
  // such as "aim 0 1 0 0 0", and a null target leaves the name empty.
  const CMetaPointer mp = guiGetArgumentPointer(0);
  std::string str = mp.mp_pvObject != nullptr ? static_cast<CMetaTestBase *>(mp.mp_pvObject)->mtb_strName.Text() : "";
  for (INDEX i = 1; i <= 5; i++) str += " " + std::to_string(guiGetArgumentIndex(i));
  _astrPointed.push_back(str);
  return 1;
}
}  // namespace

TEST_F(MetaPointer, CtrlAltClicksPointAtTheTarget) {
  CMetaTestLeafA mtl;
  mtl.mtb_strName = "aim";
  CMetaTestRecord mtr;
  mtr.mtr_pmtbTarget = &mtl;
  mp_root.AddObject(&mtr);
  CMetaPointerControl *pmpc = NewPointer(mp_root, "mtr_pmtbTarget");
  CCommandHandler *pch = guiGetCommandHandler(Id("CommandHandler.TestPointing"));
  guiRegisterCommand(pch, "Command.PointObject", "Point object", "", &RecordPointing, nullptr);
  // The router ties the control to the test's command handler, which is how the pointing command
  // reaches RecordPointing().
  ICommandRouterAugment::AddRouter(guiAddCommandRouterAugment(pmpc), guiGetGlobalCommandRouter(), 2000, FALSE,
                                   Id("CommandHandler.TestPointing"), TRUE);
  guiSetFocusedControl(pmpc);
  Idle();
  _astrPointed.clear();
  // The second number is 1 in every recorded case. A left double click sets the third, and Shift
  // with it the fourth. A single right click sets the first, while a right double click sets the
  // fifth and leaves the first at 0.
  const struct {
    MouseEventType met;
    BOOL bShift;
    const char *strPointed;  // null: consumed without pointing
  } acase[] = {
      {MET_LMOUSE_DOWN, FALSE, "aim 0 1 0 0 0"},   {MET_LMOUSE_DOWN, TRUE, nullptr},
      {MET_LMOUSE_DOWN2X, FALSE, "aim 0 1 1 0 0"}, {MET_LMOUSE_DOWN2X, TRUE, "aim 0 1 1 1 0"},
      {MET_RMOUSE_DOWN, FALSE, "aim 1 1 0 0 0"},   {MET_RMOUSE_DOWN2X, FALSE, "aim 0 1 0 0 1"},
  };
  for (const auto &c : acase) {
    _astrPointed.clear();
    // The keys are held only around the call and then all released, so no case passes its
    // modifiers on to the next.
    HoldModifiers(WND_MOD_CONTROL | WND_MOD_ALT | (c.bShift ? WND_MOD_SHIFT : 0));
    EXPECT_TRUE(pmpc->OnMouse(c.met, {5, 5})) << c.met;
    HoldModifiers(WND_MOD_CONTROL | WND_MOD_ALT | WND_MOD_SHIFT, FALSE);
    EXPECT_EQ(_astrPointed,
              c.strPointed != nullptr ? std::vector<std::string>{c.strPointed} : std::vector<std::string>{})
        << c.met << c.bShift;
  }
  mtr.mtr_pmtbTarget = nullptr;
}

namespace {
class MetaEditorOwnershipPointer : public MetaPointer {};
}  // namespace

TEST_F(MetaEditorOwnershipPointer, ADropIntoAnOwningPointerTakesACopyAndEachOwnerFreesItsOwn) {
  CMetaTestLeafB::mtl_astrDeleted.clear();
  CMetaTestOwner mtoFrom, mtoTo;
  mtoFrom.mto_pmtbOwned = MetaTestNew<CMetaTestLeafB>();
  mtoFrom.mto_pmtbOwned->mtb_strName = "dropped";
  mtoTo.mto_pmtbOwned = MetaTestNew<CMetaTestLeafB>();
  mtoTo.mto_pmtbOwned->mtb_strName = "replaced";
  // The roots are declared after the owners and so are destroyed before them. The controls are
  // thereby unbound while the objects they show still exist.
  CDataPathObjectList rootFrom(mdGetType<CMetaTestOwner>()), rootTo(mdGetType<CMetaTestOwner>());
  rootFrom.AddObject(&mtoFrom);
  rootTo.AddObject(&mtoTo);
  CMetaPointerControl *pmpcFrom = NewPointer(rootFrom, "mto_pmtbOwned");
  CMetaPointerControl *pmpcTo = NewPointer(rootTo, "mto_pmtbOwned", {10, 100, 160, 120});
  // The drag's own steps: the source's payload, the drop, the source's end.
  ASSERT_TRUE(pmpcFrom->OnBeginDataDrag());
  // The result is kept and checked only after the drag has ended, so that a refused drop does not
  // skip OnEndDataDrag().
  const BOOL bDropped = pmpcTo->OnDropData();
  pmpcFrom->OnEndDataDrag();
  EXPECT_TRUE(bDropped);
  // One object in two owners would be freed twice: taken back before failing.
  const bool bShared = mtoTo.mto_pmtbOwned == mtoFrom.mto_pmtbOwned;
  if (bShared) mtoTo.mto_pmtbOwned = nullptr;
  ASSERT_FALSE(bShared);
  ASSERT_NE(mtoTo.mto_pmtbOwned, nullptr);
  // The copy must have the source object's own class, not the base class the pointer is declared
  // with, and must carry its name over.
  EXPECT_EQ(mtoTo.mto_pmtbOwned->mdGetDataType(), mdGetType<CMetaTestLeafB>());
  EXPECT_STREQ(mtoTo.mto_pmtbOwned->mtb_strName.Text(), "dropped");
  // The object the pointer owned before went with the replacement.
  EXPECT_EQ(CMetaTestLeafB::mtl_astrDeleted, (std::vector<std::string>{"replaced"}));
  // Delete on the target frees its copy only; the source's object stays whole.
  pmpcTo->ReadValue();
  Send(pmpcTo, "Message.DeleteMetaPointerObject");
  EXPECT_EQ(mtoTo.mto_pmtbOwned, nullptr);
  // "dropped" appears once, for the copy. A second entry would mean that the source's object had
  // gone too.
  EXPECT_EQ(CMetaTestLeafB::mtl_astrDeleted, (std::vector<std::string>{"replaced", "dropped"}));
  ASSERT_NE(mtoFrom.mto_pmtbOwned, nullptr);
  EXPECT_STREQ(mtoFrom.mto_pmtbOwned->mtb_strName.Text(), "dropped");
}
