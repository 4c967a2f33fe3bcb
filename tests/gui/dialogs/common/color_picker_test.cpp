#include <string>
#include <vector>

#include "core/meta/types/data_type.h"
#include "core/meta/types/declare.h"
#include "core/objects/ptr.h"
#include "core/meta/types/type_registry.h"
#include "gui/augments/state/dialog_augment.h"
#include "gui/augments/activation/modal_augment.h"
#include "gui/controls/colors/color_control.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/text/edit_control.h"
#include "gui/core/input/gui_focus.h"
#include "gui/core/gui_loop.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/dialogs/common/color_picker.h"
#include "platform/gfx/gfx_api.h"
#include "platform/window/cursor.h"
#include "platform/window/keyboard_state.h"
#include "platform/window/window.h"
#include "tests/gui/dialogs/dialog_run_fixture.h"

namespace {
// Colours (or other values) offered as the targets of a picker.
template <class T> class TargetRoot {
public:
  explicit TargetRoot(const char *strType, std::vector<T> aValues)
      : tr_aValues(std::move(aValues)), tr_dpol(mdFindDataTypeByName(strType)) {
    for (T &t : tr_aValues) tr_dpol.AddObject(&t);
    tr_dp.InitWithRoot(&tr_dpol);
  }
  std::vector<T> tr_aValues;
  CDataPathObjectList tr_dpol;
  CDataPath tr_dp;
};

class ColorPicker : public DialogRun {
protected:
  void SetUp(void) override {
    DialogRun::SetUp();
    wndSetCursorPos({10, 20});
  }
  void TearDown(void) override {
    CColorPickerDlg *pcpd = Picker();
    if (pcpd != nullptr) pcpd->DestroyHost();
    guiRunDeferredDestruction();
    DialogRun::TearDown();
  }
  // The picker open under the root, or null.
  static CColorPickerDlg *Picker(void) {
    CStaticStackArray<CGuiNode *> apgn;
    guiGetChildren(guiGetRootNode(), apgn);
    for (INDEX i = 0; i < apgn.Count(); i++) {
      IDialogAugment *pda = guiGetDialogAugment(apgn[i]);
      if (pda == nullptr || guiIsNodeTerminated(apgn[i])) continue;
      CDialog *pdlg = static_cast<CDialogAugment *>(guiGetObjectImpl(pda))->da_pdlgDialog.Get();
      if (pdlg != nullptr && guiIsObjectOfType(pdlg, mdGetType<CColorPickerDlg>())) {
        return static_cast<CColorPickerDlg *>(pdlg);
      }
    }
    return nullptr;
  }
  // The picker's text box of the caption.
  static CBaseControl *Box(const char *strCaption) {
    CColorPickerDlg *pcpd = Picker();
    if (pcpd == nullptr) return nullptr;
    CStaticStackArray<CGuiNode *> apgn;
    guiGetChildren(pcpd->GetHostNode(), apgn);
    for (INDEX i = 0; i < apgn.Count(); i++) {
      CBaseControl *pbc = guiAsControl(apgn[i]);
      if (guiAsEditControl(pbc) != nullptr && pbc->GetCaption() == strCaption) return pbc;
    }
    return nullptr;
  }
  // Types the text into the box as a user would, then moves on to another
  // box, which applies it (Enter would accept the picker).
  static void Type(const char *strCaption, const char *strText) {
    CBaseControl *pbc = Box(strCaption);
    ASSERT_NE(pbc, nullptr) << strCaption;
    guiSetFocusedControl(pbc);
    QueueText(strText);
    guiProcessMessages();
    guiSetFocusedControl(Box(std::string(strCaption) == "V" ? "S" : "V"));
  }
  static const CColorComponents &Components(void) { return Picker()->cpd_ccComponents; }
};

// The components of a colour, as the picker shows it.
CColorComponents Split(COLOR col) {
  CColorComponents cc;
  cc.cc_col = col;
  cc.SplitRGBA();
  cc.SplitHSV();
  return cc;
}
}  // namespace

TEST_F(ColorPicker, TypedComponentsAreClampedAndTheOthersFollow) {
  struct Case {
    COLOR colTarget;
    const char *strBox;
    ColorComponent ccBox;
    const char *strTyped;
    SLONG slStored;  // what the box's component holds afterwards
    COLOR colExpected;
  };
  // clang-format off
  const Case acase[] = {
    {0xFF102030, "R", GUI_CC_R, "300", 255, 0xFFFF2030},
    {0xFF102030, "R", GUI_CC_R, "-5",  0,   0xFF002030},
    {0xFF102030, "B", GUI_CC_B, "64",  64,  0xFF102040},
    {0x80FF0000, "A", GUI_CC_A, "999", 255, 0xFFFF0000},
    // Hue 85 at full saturation and value is green (the integer hue circle
    // leaves 2 of red); alpha is kept.
    {0x80FF0000, "H", GUI_CC_H, "85",  85,  0x8002FF00},
  };
  // clang-format on
  for (const Case &c : acase) {
    SCOPED_TRACE(testing::Message() << c.strBox << " " << c.strTyped);
    TargetRoot<COLOR> tr("COLOR", {c.colTarget});
    guiPickColor(tr.tr_dp);
    ASSERT_NE(Picker(), nullptr);
    Idle();  // the picker takes the target's colour
    Type(c.strBox, c.strTyped);
    EXPECT_EQ(tr.tr_aValues[0], c.colExpected);
    const CColorComponents &cc = Components();
    EXPECT_EQ(cc.cc_col, c.colExpected);
    EXPECT_EQ(cc.GetComponent(c.ccBox), c.slStored);
    EXPECT_STREQ(guiGetEditControlText(Box(c.strBox)).Text(), std::to_string(c.slStored).c_str());
    // The other space follows from the colour; a typed hue stays as typed.
    const CColorComponents ccExpected = Split(c.colExpected);
    for (ColorComponent ccmp : {GUI_CC_R, GUI_CC_G, GUI_CC_B, GUI_CC_A, GUI_CC_H, GUI_CC_S, GUI_CC_V}) {
      if (ccmp == c.ccBox) continue;
      EXPECT_EQ(cc.GetComponent(ccmp), ccExpected.GetComponent(ccmp)) << ccmp;
    }
    Picker()->DestroyHost();
  }
}

TEST_F(ColorPicker, SeveralTargetsGetOneColourAndCancelRestoresEach) {
  TargetRoot<COLOR> tr("COLOR", {0xFF010203, 0xFF405060, 0x11223344});
  guiPickColor(tr.tr_dp);
  ASSERT_NE(Picker(), nullptr);
  Idle();
  Type("G", "7");
  for (COLOR col : tr.tr_aValues) EXPECT_EQ(col, 0xFF010703u);
  PressButtonWhenShown("Cancel");
  Idle();
  EXPECT_EQ(Picker(), nullptr);
  EXPECT_EQ(tr.tr_aValues, (std::vector<COLOR>{0xFF010203, 0xFF405060, 0x11223344}));
}

TEST_F(ColorPicker, AFocusedBoxShowsTheCurrentComponentAndNeverWritesBackAnOldOne) {
  TargetRoot<COLOR> tr("COLOR", {0xFF102030});
  guiPickColor(tr.tr_dp);
  ASSERT_NE(Picker(), nullptr);
  Idle();
  // Green 200 raises V from 48 to 200 while the focus sits in "V".
  Type("G", "200");
  EXPECT_EQ(tr.tr_aValues[0], 0xFF10C830u);
  EXPECT_STREQ(guiGetEditControlText(Box("V")).Text(), "200");
  guiSetFocusedControl(Box("R"));
  EXPECT_EQ(tr.tr_aValues[0], 0xFF10C830u);
  EXPECT_EQ(Components().cc_col, 0xFF10C830u);

  // A colour changed elsewhere shows in the focused box as well.
  tr.tr_aValues[0] = 0xFF405060;
  Idle();
  EXPECT_STREQ(guiGetEditControlText(Box("R")).Text(), "64");
  guiSetFocusedControl(Box("B"));
  EXPECT_EQ(tr.tr_aValues[0], 0xFF405060u);
}

TEST_F(ColorPicker, ATargetOfAnotherTypeIsNeverWritten) {
  TargetRoot<FLOAT> tr("FLOAT", {0.5f, 2.0f});
  guiPickColor(tr.tr_dp);
  ASSERT_NE(Picker(), nullptr);
  EXPECT_EQ(std::vector<COLOR>(&Picker()->cpd_acolInitial[0], &Picker()->cpd_acolInitial[0] + 2),
            (std::vector<COLOR>{0xFF00FF00, 0xFF00FF00}));
  Idle();
  Type("R", "12");
  EXPECT_EQ(Components().cc_slR, 12);
  EXPECT_EQ(tr.tr_aValues, (std::vector<FLOAT>{0.5f, 2.0f}));
  PressButtonWhenShown("Cancel");
  Idle();
  EXPECT_EQ(tr.tr_aValues, (std::vector<FLOAT>{0.5f, 2.0f}));
}

TEST_F(ColorPicker, TheBoxStaysInsideTheRoot) {
  struct Case {
    Vector2l vCursor;
    Box2l boxExpected;
  };
  // The fixture's root is 800 x 600.
  // clang-format off
  const Case acase[] = {
    {{10, 20},   {10, 20, 410, 370}},
    {{700, 500}, {400, 250, 800, 600}},
    {{790, 30},  {400, 30, 800, 380}},
  };
  // clang-format on
  for (const Case &c : acase) {
    SCOPED_TRACE(testing::Message() << c.vCursor.x << ", " << c.vCursor.y);
    wndSetCursorPos(c.vCursor);
    TargetRoot<COLOR> tr("COLOR", {0xFFFFFFFF});
    guiPickColor(tr.tr_dp);
    ASSERT_NE(Picker(), nullptr);
    EXPECT_EQ(Picker()->GetHostBox(), c.boxExpected);
    Picker()->DestroyHost();
  }
}

namespace {
// A settings record with a colour, edited in a modeless dialog of its own:
// a metadata tree over the record, offered by a root that goes with it.
class CPickedRecord : public CObject {
public:
  MD_DECLARE_TYPE()
  COLOR pr_col = 0xFF204060;
};

class CPickedRecordDlg : public CDialog {
public:
  MD_DECLARE_TYPE()
  CPickedRecord prd_rec;
  CDataPathObjectList prd_root;

  BOOL BuildContents(void) override {
    prd_root.dpol_pdtElement = mdGetType<CPickedRecord>();
    prd_root.AddObject(&prd_rec);
    CBaseControl *pbcTree = CreateNode(Id("Control.MetaTree"), {4, 4, 299996, 299996}, IDENT());
    if (pbcTree == nullptr) return FALSE;
    CDataPath dp;
    dp.InitWithRoot(&prd_root);
    guiSetControlDataPath(pbcTree, dp, "");
    pbcTree->ReadValue();
    return TRUE;
  }
};
}  // namespace

// clang-format off
MD_DECLARATIONS(GuiAugmentsTest) {
  MD_CLASS(CPickedRecord, CObject, 1)
    MD_MEMBER(COLOR, pr_col, 1, 0, "Colour")
  MD_END_CLASS()
  MD_CLASS(CPickedRecordDlg, CDialog, 1)
  MD_END_CLASS()
}  // clang-format on

TEST_F(ColorPicker, ThePickerOutlivesTheEditorThatOpenedItAndEditsNothingThen) {
  CPickedRecordDlg *pprd = nullptr;
  {
    // The host holds the editor from here on.
    Ptr<CPickedRecordDlg> p(new (mdGetType<CPickedRecordDlg>()) CPickedRecordDlg);
    ASSERT_NE(p->CreateHost({10, 10, 380, 310}, "Record", IDENT(), 0, Id("Panel.Base"), nullptr), nullptr);
    pprd = p.Get();
  }
  guiRunResizePass();
  // The swatch of the colour row opens the picker on the row's path.
  CColorControl *pccRow = nullptr;
  const auto Find = [&](auto &&Self, CGuiNode *pgn) -> void {
    CStaticStackArray<CGuiNode *> apgn;
    guiGetChildren(pgn, apgn);
    for (INDEX i = 0; i < apgn.Count(); i++) {
      if (guiIsObjectOfType(apgn[i], mdGetType<CColorControl>())) pccRow = static_cast<CColorControl *>(apgn[i]);
      Self(Self, apgn[i]);
    }
  };
  Find(Find, pprd->GetHostNode());
  ASSERT_NE(pccRow, nullptr);
  Box2l boxClient, boxSwatch;
  guiGetNodeClientBox(boxClient, pccRow);
  ASSERT_TRUE(pccRow->GetBox(GUI_CCB_SWATCH, boxClient.x1 - boxClient.x0, boxClient.y1 - boxClient.y0, boxSwatch));
  const Vector2l v = guiClientToRoot(pccRow, {(boxSwatch.x0 + boxSwatch.x1) / 2, (boxSwatch.y0 + boxSwatch.y1) / 2});
  HoldModifiers(WND_MOD_LBUTTON);
  Mouse(v, MET_LMOUSE_DOWN);
  HoldModifiers(WND_MOD_LBUTTON, FALSE);
  Mouse(v, MET_LMOUSE_UP);
  ASSERT_NE(Picker(), nullptr);
  ASSERT_EQ(Picker()->cpd_dpTarget.dp_pdprRoot, &pprd->prd_root);
  // The picker follows the colour as it is changed elsewhere.
  pprd->prd_rec.pr_col = 0xFF20FF60;
  Idle();
  EXPECT_EQ(Components().cc_col, 0xFF20FF60u);

  // Closed, the editor takes its record and root along; the picker stays
  // open, idles, edits and cancels without reaching for them.
  ASSERT_TRUE(pprd->RequestClose());
  Idle();  // the editor goes at the end of this step
  Idle();
  ASSERT_NE(Picker(), nullptr);
  EXPECT_FALSE(Picker()->cpd_dpTarget.HasRoot());
  Type("R", "12");
  EXPECT_EQ(Components().cc_col, 0xFF0CFF60u);
  PressButtonWhenShown("Cancel");
  Idle();
  EXPECT_EQ(Picker(), nullptr);
}

namespace {
struct NestedPick {
  CDialog *np_pdlgOuter = nullptr;
  CDataPath *np_pdp = nullptr;
  BOOL np_bPicked = FALSE;
  INDEX np_iDepthBefore = 0;
  BOOL np_bOpenAfter = TRUE;
  void (*np_pfQueueEscape)(void) = nullptr;
};

// Opens the picker from inside the outer dialog's modal run; Escape,
// queued first, ends the picker's own run.
void PickFromModal(void *pvPick) {
  NestedPick &np = *static_cast<NestedPick *>(pvPick);
  if (np.np_bPicked || guiGetModalDepth() == 0) return;
  np.np_bPicked = TRUE;
  np.np_iDepthBefore = guiGetModalDepth();
  np.np_pfQueueEscape();
  guiPickColor(*np.np_pdp);
  np.np_bOpenAfter = FALSE;
  CStaticStackArray<CGuiNode *> apgn;
  guiGetChildren(guiGetRootNode(), apgn);
  for (INDEX i = 0; i < apgn.Count(); i++) {
    IDialogAugment *pda = guiGetDialogAugment(apgn[i]);
    if (pda == nullptr || guiIsNodeTerminated(apgn[i])) continue;
    CDialog *pdlg = static_cast<CDialogAugment *>(guiGetObjectImpl(pda))->da_pdlgDialog.Get();
    np.np_bOpenAfter |= guiIsObjectOfType(pdlg, mdGetType<CColorPickerDlg>());
  }
  np.np_pdlgOuter->EndModal();
}
}  // namespace

TEST_F(ColorPicker, FromAModalDialogItRunsModallyOtherwiseItStaysOpen) {
  TargetRoot<COLOR> tr("COLOR", {0xFF123456});
  guiPickColor(tr.tr_dp);
  EXPECT_NE(Picker(), nullptr);
  EXPECT_FALSE(Picker()->IsModal());
  Picker()->DestroyHost();
  guiRunDeferredDestruction();

  Ptr<CDialog> pdlg(new (mdGetType<CDialog>()) CDialog);
  ASSERT_NE(pdlg->CreateHost({100, 100, 300, 300}, "Outer", IDENT(), 0x1271, Id("Panel.Base"), nullptr), nullptr);
  pdlg->ActivateHost();
  NestedPick np;
  np.np_pdlgOuter = pdlg.Get();
  np.np_pdp = &tr.tr_dp;
  np.np_pfQueueEscape = [] { QueueKey(SC_ESCAPE); };
  guiAddIdleCallback(&PickFromModal, &np);
  pdlg->DoModal();
  guiRemoveIdleCallback(&PickFromModal, &np);
  EXPECT_TRUE(np.np_bPicked);
  EXPECT_EQ(np.np_iDepthBefore, 1);
  EXPECT_FALSE(np.np_bOpenAfter);  // its run ended before the call returned
  pdlg->DestroyHost();
}

namespace {
// The picker over a windowed root on the software back end, composed into
// the main window's frame as a user would see it.
class ColorPickerPicture : public ColorPicker {
protected:
  void SetUp(void) override {
    gfxInitialize(GFX_API_SWR, 0, 0, 32, 0, 0);
    ColorPicker::SetUp();
  }
  void TearDown(void) override {
    ColorPicker::TearDown();
    gfxShutdown();
  }
  static void Show(void) {
    guiRunResizePass();
    for (INDEX i = 0; i < wndGetWindowCount(); i++) wndInvalidate(wndGetWindow(i));
    guiProcessMessages();
    guiRunIdle(FALSE);
  }
  // The centre of the current colour's swatch, in root pixels.
  static Vector2l SwatchCentre(void) {
    CStaticStackArray<CGuiNode *> apgn;
    guiGetChildren(Picker()->GetHostNode(), apgn);
    for (INDEX i = 0; i < apgn.Count(); i++) {
      CBaseControl *pbc = guiAsControl(apgn[i]);
      if (pbc == nullptr || !guiIsObjectOfType(pbc, mdGetType<CColorControl>())) continue;
      if (guiGetControlIdentifier(pbc) == Id("OldColorControl")) continue;
      Box2l boxClient;
      guiGetNodeClientBox(boxClient, pbc);
      Box2l boxSwatch;
      EXPECT_TRUE(static_cast<CColorControl *>(pbc)->GetBox(GUI_CCB_SWATCH, boxClient.x1 - boxClient.x0,
                                                            boxClient.y1 - boxClient.y0, boxSwatch));
      const Vector2l v = guiClientToRoot(pbc, {(boxSwatch.x0 + boxSwatch.x1) / 2, (boxSwatch.y0 + boxSwatch.y1) / 2});
      return v;
    }
    ADD_FAILURE() << "no colour control";
    return {0, 0};
  }
  static ULONG Composed(const Vector2l &v) {
    const COSWindow *pwnd = wndGetMainWindow();
    return pwnd->wnd_aulComposed[v.y * pwnd->wnd_slComposedWidth + v.x];
  }
};
}  // namespace

TEST_F(ColorPickerPicture, TheSwatchShowsTheTargetAndFollowsATypedRed) {
  TargetRoot<COLOR> tr("COLOR", {0xFF336699});
  guiPickColor(tr.tr_dp);
  ASSERT_NE(Picker(), nullptr);
  Show();
  Show();
  ASSERT_GT(wndGetMainWindow()->wnd_aulComposed.Count(), 0);
  const Vector2l v = SwatchCentre();
  EXPECT_EQ(Composed(v) & 0x00FFFFFFu, 0x336699u);
  Type("R", "300");
  Show();
  Show();
  EXPECT_EQ(tr.tr_aValues[0], 0xFFFF6699u);
  EXPECT_EQ(Composed(v) & 0x00FFFFFFu, 0xFF6699u);
}
