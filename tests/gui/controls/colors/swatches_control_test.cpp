/*
 * Covers the swatch grid, the component sliders and the picker dialogs opened from a swatch.
 * Swatch tests bind a control to a record's colour, usually paint it, then hand it clicks
 * directly; slider tests go through the mouse controller. The grid's columns follow the width last
 * painted, so a test that relies on a cell's index has to call PaintContent before clicking. The
 * picker fixtures look for open dialogs under the root node and close them before the swatches
 * control loses its data path.
 */
#include <gtest/gtest.h>

#include "gui/augments/state/dialog_augment.h"
#include "gui/controls/colors/color_slider_control.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/meta/data_path.h"
#include "gui/controls/colors/swatches_control.h"
#include "gui/core/drawing/color_swatches.h"
#include "gui/core/nodes/gui_object.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/dialogs/common/color_picker.h"
#include "gui/core/nodes/node_services.h"
#include "platform/window/keyboard_state.h"
#include "tests/gui/controls/dialog_fixture.h"
#include "tests/gui/controls/meta/property_test_types.h"

namespace {
class Swatches : public DialogFixture {
protected:
  void SetUp(void) override {
    DialogFixture::SetUp();
    sw_root.dpol_pdtElement = mdGetType<CPropertyTestRecord>();
  }
  void TearDown(void) override {
    // Held buttons and keys are released here too, because a failed assertion can leave a test
    // before its own release.
    HoldModifiers(WND_MOD_LBUTTON | WND_MOD_RBUTTON | WND_MOD_CONTROL, FALSE);
    if (sw_psc != nullptr) guiClearControlDataPath(sw_psc);
    DialogFixture::TearDown();
  }
  CSwatchesControl *Bound(CPropertyTestRecord *ptr) {
    CBaseControl *pbc = guiCreateControl(af_pgnRoot, Id("Control.Swatches"), {0, 0, 120, 120}, IDENT());
    EXPECT_TRUE(guiIsObjectOfType(pbc, mdGetType<CSwatchesControl>()));
    sw_psc = static_cast<CSwatchesControl *>(pbc);
    sw_root.AddObject(ptr);
    CDataPath dpRoot, dp;
    dpRoot.InitWithRoot(&sw_root);
    EXPECT_TRUE(dpRoot.FindChild(dp, "ptr_colTint"));
    guiSetControlDataPath(sw_psc, dp, "");
    // An empty path and a null list mean no second target and the default palette, so tests start
    // from its 99 colours.
    sw_psc->SetSwatches(CDataPath(), nullptr);
    return sw_psc;
  }
  // A click with the left button held, as the mouse controller hands it on.
  void Click(const Vector2l &v, MouseEventType met = MET_LMOUSE_DOWN) {
    // Only the left button's bit is touched, so a test can hold Ctrl around several clicks.
    // OnMouse is called directly, with positions relative to the control.
    HoldModifiers(WND_MOD_LBUTTON);
    sw_psc->OnMouse(met, v);
    HoldModifiers(WND_MOD_LBUTTON, FALSE);
  }
  CDataPathObjectList sw_root;
  CSwatchesControl *sw_psc = nullptr;
};

// One test may create several sliders over the same components object. They are collected so that
// TearDown can clear the path of each.
class ColorSlider : public DialogFixture {
protected:
  void SetUp(void) override {
    DialogFixture::SetUp();
    cs_root.dpol_pdtElement = mdGetType<CColorComponents>();
  }
  void TearDown(void) override {
    for (CColorSliderControl *pcsl : cs_apcsl) guiClearControlDataPath(pcsl);
    DialogFixture::TearDown();
  }
  CColorSliderControl *Bound(const Box2l &box, ColorComponent cc) {
    CBaseControl *pbc = guiCreateControl(af_pgnRoot, Id("Control.ColorSlider"), box, IDENT());
    EXPECT_TRUE(guiIsObjectOfType(pbc, mdGetType<CColorSliderControl>()));
    CColorSliderControl *pcsl = static_cast<CColorSliderControl *>(pbc);
    pcsl->csl_ccComponent = cc;
    // The object is added only for the first slider; a second call would otherwise put it into the
    // list twice.
    if (cs_root.GetObjectCount() == 0) cs_root.AddObject(&cs_cc);
    guiBindControlToObject(pcsl, &cs_root);
    cs_apcsl.push_back(pcsl);
    return pcsl;
  }
  CColorComponents cs_cc;
  CDataPathObjectList cs_root;
  std::vector<CColorSliderControl *> cs_apcsl;
};
}  // namespace

TEST_F(Swatches, TheDefaultPaletteHasItsGreysAndHues) {
  CPropertyTestRecord ptr;
  Bound(&ptr);
  ASSERT_EQ(sw_psc->sc_acolColors.Count(), 99);
  EXPECT_EQ(sw_psc->sc_acolColors[0], 0xFFFF0000u);
  EXPECT_EQ(sw_psc->sc_acolColors[6], 0xFFFFFFFFu);
  // The greys run from white at index 6 to black at index 30 in 24 steps. The first step is 255 /
  // 24 = 10.6, rounded to 11.
  EXPECT_EQ(sw_psc->sc_acolColors[7], colLerp(0xFFFFFFFFu, 0xFF000000u, 11));
  EXPECT_EQ(sw_psc->sc_acolColors[30], 0xFF000000u);
  EXPECT_EQ(sw_psc->sc_acolColors[31], colLerp(0xFFFF0000u, 0xFFFFFF00u, 51));
  EXPECT_EQ(sw_psc->sc_acolColors[51], colLerp(0xFFFFFFFFu, 0xFFFF0000u, 51));
  EXPECT_EQ(sw_psc->sc_acolColors[98], colLerp(0xFFFF00FFu, 0xFF000000u, 204));
  // A list of the owner's replaces them, count included.
  CColorSwatches cs;
  cs.cs_acolColors.Push() = 0xFF123456u;
  sw_psc->SetSwatches(CDataPath(), &cs);
  // The default 99 entries are dropped, not overwritten from the front, so a list of one colour
  // leaves exactly one swatch.
  ASSERT_EQ(sw_psc->sc_acolColors.Count(), 1);
  EXPECT_EQ(sw_psc->sc_acolColors[0], 0xFF123456u);
}

TEST_F(Swatches, TheGridWrapsAtTheWidthAndTheMouseMapsByIt) {
  CPropertyTestRecord ptr;
  Bound(&ptr);
  // A cell is 10 pixels wide including its gap. In 95 pixels nine whole cells fit, so swatch 9
  // begins the second row at y = 10.
  OpenCanvas(95, 40);
  sw_psc->PaintContent(cf_pdp);
  EXPECT_EQ(At(81, 1), sw_psc->sc_acolColors[8]);  // nine per row
  EXPECT_EQ(At(1, 11), sw_psc->sc_acolColors[9]);
  EXPECT_EQ(At(10, 5), 0u);  // the gap
  // x = 95 is column 9 of row 0. With nine per row that gives 0 * 9 + 9 = 9, the swatch drawn
  // first in the second row. It is the third grey step, 3 * 255 / 24 = 31.9, rounded to 32.
  Click({95, 5});
  EXPECT_EQ(ptr.ptr_colTint, sw_psc->sc_acolColors[9]);
  EXPECT_EQ(ptr.ptr_colTint, colLerp(0xFFFFFFFFu, 0xFF000000u, 32));
  // A narrow control still draws one swatch per row.
  OpenCanvas(6, 30);
  sw_psc->PaintContent(cf_pdp);
  EXPECT_EQ(At(1, 11), sw_psc->sc_acolColors[1]);
}

TEST_F(Swatches, CtrlRemovesAndAClickPastTheEndAddsWhite) {
  CPropertyTestRecord ptr;
  Bound(&ptr);
  // Painting 100 pixels wide gives ten per row, which the clicks below depend on although the
  // control itself is 120 wide.
  OpenCanvas(100, 120);
  sw_psc->PaintContent(cf_pdp);
  HoldModifiers(WND_MOD_CONTROL);
  // Row 9, column 0 is 9 * 10 + 0 = 90, an existing swatch, so Ctrl removes it and 98 remain.
  Click({5, 95});  // index 90 (the last is 98)
  EXPECT_EQ(sw_psc->sc_acolColors.Count(), 98);
  Click({5, 105});  // an empty cell
  EXPECT_EQ(sw_psc->sc_acolColors.Count(), 98);
  HoldModifiers(WND_MOD_CONTROL, FALSE);
  // Zeroed so that a pick would show. The click that adds a swatch must leave the bound colour
  // alone.
  ptr.ptr_colTint = 0;
  // Row 10, column 9 is index 109, far past the end. The white swatch is still appended at index
  // 98, without filling the cells between.
  Click({95, 105});
  ASSERT_EQ(sw_psc->sc_acolColors.Count(), 99);
  EXPECT_EQ(sw_psc->sc_acolColors[98], 0xFFFFFFFFu);
  EXPECT_EQ(ptr.ptr_colTint, 0u);  // index 109 is no swatch
}

TEST_F(Swatches, TheRightButtonPicksIntoTheSecondTarget) {
  CPropertyTestRecord ptr, ptrSecond;
  Bound(&ptr);
  CDataPathObjectList rootSecond(mdGetType<CPropertyTestRecord>());
  rootSecond.AddObject(&ptrSecond);
  CDataPath dpRoot, dpSecond;
  dpRoot.InitWithRoot(&rootSecond);
  ASSERT_TRUE(dpRoot.FindChild(dpSecond, "ptr_colTint"));
  sw_psc->SetSwatches(dpSecond, nullptr);
  OpenCanvas(100, 120);
  sw_psc->PaintContent(cf_pdp);
  ptr.ptr_colTint = 0;
  HoldModifiers(WND_MOD_RBUTTON);
  // x = 15 is column 1, the palette's yellow. It must reach the second record only, which is why
  // the first was set to 0.
  sw_psc->OnMouse(MET_RMOUSE_DOWN, {15, 5});
  HoldModifiers(WND_MOD_RBUTTON, FALSE);
  EXPECT_EQ(ptrSecond.ptr_colTint, 0xFFFFFF00u);
  EXPECT_EQ(ptr.ptr_colTint, 0u);
  // The second target's root and record are locals of this test, and TearDown clears only the
  // first path. The second one is dropped here while its objects still exist.
  sw_psc->SetSwatches(CDataPath(), nullptr);
}

TEST_F(Swatches, TheMiddleButtonAsksBeforeResetting) {
  WindowedRoot();
  CPropertyTestRecord ptr;
  Bound(&ptr);
  // Starting from an empty list makes both answers visible: No leaves 0 swatches, Yes brings back
  // 99.
  sw_psc->sc_acolColors.Clear();
  // The key is queued before the click because the question is asked and answered inside OnMouse.
  QueueKey(SC_ESCAPE);  // No
  sw_psc->OnMouse(MET_MMOUSE_DOWN, {5, 5});
  EXPECT_EQ(sw_psc->sc_acolColors.Count(), 0);
  QueueKey(SC_ENTER);  // Yes, the default
  sw_psc->OnMouse(MET_MMOUSE_DOWN, {5, 5});
  EXPECT_EQ(sw_psc->sc_acolColors.Count(), 99);
}

TEST_F(ColorSlider, ClicksMapTheBarOntoTheRangeAndANarrowSliderIgnoresThem) {
  CColorSliderControl *pcsl = Bound({0, 0, 264, 20}, GUI_CC_R);
  cs_cc.cc_slR = 100;
  const struct {
    PIX x;
    SLONG slR;
  } acase[] = {{4, 0}, {260, 255}, {132, 128}};
  for (const auto &c : acase) {
    Mouse({c.x, 5}, MET_LMOUSE_DOWN);
    Mouse({c.x, 5}, MET_LMOUSE_UP);
    EXPECT_EQ(cs_cc.cc_slR, c.slR) << c.x;
  }
  // Dragged beyond either end, the value stops there.
  Mouse({132, 5}, MET_LMOUSE_DOWN);
  EXPECT_TRUE(pcsl->csl_bDragging);
  Mouse({-20, 5}, MET_MOUSE_MOVE);
  EXPECT_EQ(cs_cc.cc_slR, 0);
  Mouse({300, 5}, MET_MOUSE_MOVE);
  EXPECT_EQ(cs_cc.cc_slR, 255);
  Mouse({300, 5}, MET_LMOUSE_UP);
  EXPECT_FALSE(pcsl->csl_bDragging);
  // Eight pixels are used up by the two margins, so the bar has no width and there is nothing to
  // map a click onto. The slider sits at y 30 to 50, clear of the first one, so the click reaches
  // it alone.
  CColorSliderControl *pcslNarrow = Bound({0, 30, 8, 50}, GUI_CC_R);
  cs_cc.cc_slR = 100;
  Mouse({4, 35}, MET_LMOUSE_DOWN);
  Mouse({4, 35}, MET_LMOUSE_UP);
  EXPECT_EQ(cs_cc.cc_slR, 100);
  OpenCanvas(8, 20);
  EXPECT_TRUE(pcslNarrow->PaintContent(cf_pdp));
  EXPECT_EQ(CountColor(0), 8 * 20);
}

TEST_F(ColorSlider, TheBarShowsTheComponentsRange) {
  CColorSliderControl *pcsl = Bound({0, 0, 264, 20}, GUI_CC_R);
  OpenCanvas(264, 20);
  pcsl->PaintContent(cf_pdp);
  EXPECT_EQ(At(100, 4), 0xFF5F0000u);
  EXPECT_EQ(At(259, 4), 0xFF000000u);  // the frame's right edge
  EXPECT_EQ(At(2, 4), 0u);             // the margin
  pcsl->csl_ccComponent = GUI_CC_NONE;
  // Without a component the control paints nothing, so the bar from the first painting has to be
  // wiped before counting.
  ClearCanvas();
  pcsl->PaintContent(cf_pdp);
  EXPECT_EQ(CountColor(0), 264 * 20);
}

namespace {
class SwatchesPicker : public Swatches {
protected:
  void TearDown(void) override {
    ClosePicker();
    Swatches::TearDown();
  }
  // Every picker open under the root.
  static std::vector<CColorPickerDlg *> Pickers(void) {
    std::vector<CColorPickerDlg *> apcpd;
    CStaticStackArray<CGuiNode *> apgn;
    guiGetChildren(guiGetRootNode(), apgn);
    for (INDEX i = 0; i < apgn.Count(); i++) {
      IDialogAugment *pda = guiGetDialogAugment(apgn[i]);
      // Children without a dialog augment are ordinary nodes. Terminated ones are passed over, so
      // a picker that has been closed isn't found again.
      if (pda == nullptr || guiIsNodeTerminated(apgn[i])) continue;
      CDialog *pdlg = static_cast<CDialogAugment *>(guiGetObjectImpl(pda))->da_pdlgDialog.Get();
      if (pdlg != nullptr && guiIsObjectOfType(pdlg, mdGetType<CColorPickerDlg>())) {
        apcpd.push_back(static_cast<CColorPickerDlg *>(pdlg));
      }
    }
    return apcpd;
  }
  // The picker open under the root, or null.
  static CColorPickerDlg *Picker(void) {
    const std::vector<CColorPickerDlg *> apcpd = Pickers();
    return apcpd.empty() ? nullptr : apcpd.front();
  }
  static void ClosePicker(void) {
    CColorPickerDlg *pcpd = Picker();
    // DestroyHost is followed by the deferred destruction, so the dialog's nodes are really gone
    // before the caller goes on.
    if (pcpd != nullptr) pcpd->DestroyHost();
    guiRunDeferredDestruction();
  }
  // The red the user sets in the picker, which writes the colour into its
  // target.
  static COLOR PickRed(SLONG slRed) {
    // Returns 0 when no picker is open. Otherwise the red is set through a data path on the
    // picker's own components, and the packed colour that results is returned for comparison with
    // the swatch.
    CColorPickerDlg *pcpd = Picker();
    if (pcpd == nullptr) return 0;
    CDataPath dp;
    dp.InitWithRoot(&pcpd->cpd_dprComponents);
    guiSetColorComponent(dp, GUI_CC_R, slRed);
    return pcpd->cpd_ccComponents.cc_col;
  }
};
}  // namespace

// The picker must follow its swatch, not a fixed index or address. Removing index 3 moves the
// edited swatch from 10 to 9. Once the swatch is removed or the list replaced, index 10 still
// exists but belongs to another swatch, so the picked colour must be written nowhere.
TEST_F(SwatchesPicker, ThePickerEditsItsSwatchWhileTheListGrowsShrinksOrIsReplaced) {
  enum Change { APPENDED, EARLIER_REMOVED, ITSELF_REMOVED, REPLACED };
  const struct {
    Change eChange;
    INDEX iEdited;  // where the edited swatch is afterwards, -1: gone
  } acase[] = {{APPENDED, 10}, {EARLIER_REMOVED, 9}, {ITSELF_REMOVED, -1}, {REPLACED, -1}};
  for (const auto &c : acase) {
    SCOPED_TRACE(c.eChange);
    CPropertyTestRecord ptr;
    Bound(&ptr);
    OpenCanvas(100, 120);
    sw_psc->PaintContent(cf_pdp);
    // Ten per row: swatch 10 starts the second row.
    Click({5, 15}, MET_LMOUSE_DOWN2X);
    ASSERT_NE(Picker(), nullptr);
    switch (c.eChange) {
      case APPENDED:
        // Clicks into the last cell add white swatches until it holds one;
        // the list moves as it grows.
        while (sw_psc->sc_acolColors.Count() < 120) Click({95, 115});
        break;
      case EARLIER_REMOVED:
      case ITSELF_REMOVED:
        HoldModifiers(WND_MOD_CONTROL);
        Click({c.eChange == EARLIER_REMOVED ? 35 : 5, c.eChange == EARLIER_REMOVED ? 5 : 15});
        HoldModifiers(WND_MOD_CONTROL, FALSE);
        break;
      case REPLACED: sw_psc->SetSwatches(CDataPath(), nullptr); break;
    }
    // The whole list is copied before and after the pick, so a write into a wrong swatch is
    // noticed as well as a missing one.
    const std::vector<COLOR> acolBefore(&sw_psc->sc_acolColors[0],
                                        &sw_psc->sc_acolColors[0] + sw_psc->sc_acolColors.Count());
    const COLOR colPicked = PickRed(0x12);
    std::vector<COLOR> acolExpected = acolBefore;
    if (c.iEdited >= 0) acolExpected[size_t(c.iEdited)] = colPicked;
    const std::vector<COLOR> acolAfter(&sw_psc->sc_acolColors[0],
                                       &sw_psc->sc_acolColors[0] + sw_psc->sc_acolColors.Count());
    EXPECT_EQ(acolAfter, acolExpected);
    if (c.iEdited >= 0) {
      EXPECT_EQ(colRed(acolAfter[size_t(c.iEdited)]), 0x12u);
    }
    // The order matters: picker, path, control, then the list entry, because ptr goes out of scope
    // at the end of each round.
    ClosePicker();
    guiClearControlDataPath(sw_psc);
    guiDestroyControl(sw_psc);
    sw_psc = nullptr;
    sw_root.RemoveAll();
  }
}

namespace {
class ColorPickerPerSwatch : public SwatchesPicker {
protected:
  void TearDown(void) override {
    // The inherited ClosePicker closes only the first picker found, so with several open they are
    // closed here first. Pickers returns its own vector, which closing a dialog doesn't alter.
    for (CColorPickerDlg *pcpd : Pickers()) pcpd->DestroyHost();
    guiRunDeferredDestruction();
    SwatchesPicker::TearDown();
  }
  // The open picker that began with the colour.
  static CColorPickerDlg *PickerFrom(COLOR colInitial) {
    for (CColorPickerDlg *pcpd : Pickers()) {
      // Pickers are told apart by their starting colour, so this works only for swatches whose
      // colours differ, as red and yellow do at indices 0 and 1.
      if (pcpd->cpd_acolInitial.Count() == 1 && pcpd->cpd_acolInitial[0] == colInitial) return pcpd;
    }
    return nullptr;
  }
};
}  // namespace

// A second picker opened from the same control edits its own swatch and
// leaves the first picker's alone: each one's colour and Cancel reach only
// the swatch it was opened on.
TEST_F(ColorPickerPerSwatch, EachPickerKeepsTheSwatchItWasOpenedOn) {
  CPropertyTestRecord ptr;
  Bound(&ptr);
  OpenCanvas(100, 120);
  sw_psc->PaintContent(cf_pdp);
  const COLOR colFirst = sw_psc->sc_acolColors[0], colSecond = sw_psc->sc_acolColors[1];
  Click({5, 5}, MET_LMOUSE_DOWN2X);
  Click({15, 5}, MET_LMOUSE_DOWN2X);
  ASSERT_EQ(Pickers().size(), 2u);
  CColorPickerDlg *pcpdFirst = PickerFrom(colFirst), *pcpdSecond = PickerFrom(colSecond);
  ASSERT_NE(pcpdFirst, nullptr);
  ASSERT_NE(pcpdSecond, nullptr);

  const struct {
    CColorPickerDlg *pcpd;
    INDEX iSwatch;
  } acase[] = {{pcpdFirst, 0}, {pcpdSecond, 1}};
  for (const auto &c : acase) {
    SCOPED_TRACE(c.iSwatch);
    // Copied afresh each round, so in the second round the expected list already contains the
    // first picker's change.
    const std::vector<COLOR> acolBefore(&sw_psc->sc_acolColors[0],
                                        &sw_psc->sc_acolColors[0] + sw_psc->sc_acolColors.Count());
    CDataPath dp;
    dp.InitWithRoot(&c.pcpd->cpd_dprComponents);
    guiSetColorComponent(dp, GUI_CC_R, 0x12);
    std::vector<COLOR> acolExpected = acolBefore;
    acolExpected[size_t(c.iSwatch)] = c.pcpd->cpd_ccComponents.cc_col;
    EXPECT_EQ(std::vector<COLOR>(&sw_psc->sc_acolColors[0], &sw_psc->sc_acolColors[0] + sw_psc->sc_acolColors.Count()),
              acolExpected);
  }

  // Cancel puts back each picker's own first colour, into its own swatch.
  pcpdFirst->OnReject();
  EXPECT_EQ(sw_psc->sc_acolColors[0], colFirst);
  EXPECT_EQ(colRed(sw_psc->sc_acolColors[1]), 0x12u);
  pcpdSecond->OnReject();
  EXPECT_EQ(sw_psc->sc_acolColors[1], colSecond);
  EXPECT_EQ(sw_psc->sc_acolColors[0], colFirst);
}
