/*
 * Drives the colour control and the two-axis spectrum control through the same entry points the
 * GUI uses: creation by type name, a data path onto a record, mouse events and messages. Each
 * fixture owns the object list that serves as root of the path, and its Bound must run before a
 * test touches the control. Expectations then compare the control's state with the bound record,
 * or with pixels painted on a small canvas. Both TearDown methods release a leftover mouse capture
 * and clear the data path before the base fixture dismantles the nodes.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/clipboard/clipboard.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/type_registry.h"
#include "gui/controls/colors/color_control.h"
#include "gui/controls/colors/color_field_control.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/meta/data_path.h"
#include "gui/core/gui_args.h"
#include "gui/core/settings/gui_preferences.h"
#include "gui/core/nodes/node_services.h"
#include "tests/gui/controls/control_fixture.h"
#include "tests/gui/controls/meta/property_test_types.h"
#include "tests/support/code_guard_counter.h"

namespace {
// Records are locals of the test bodies, so they are gone when TearDown runs, while cc_root still
// holds their pointers. The path is therefore cleared there and never read again.
class ColorControl : public ControlFixture {
protected:
  void SetUp(void) override {
    ControlFixture::SetUp();
    cc_root.dpol_pdtElement = mdGetType<CPropertyTestRecord>();
  }
  void TearDown(void) override {
    if (guiGetMouseCaptureNode() != nullptr) guiReleaseNodeCaptures(guiGetMouseCaptureNode());
    if (cc_pcc != nullptr) guiClearControlDataPath(cc_pcc);
    ControlFixture::TearDown();
  }
  // Several records may be passed. One path over the list then stands for ptr_colTint in each of
  // them, which is how mixed values arise. ReadValue is called here so that the control already
  // holds the records' colour when the test makes its first check.
  CColorControl *Bound(std::initializer_list<CPropertyTestRecord *> aptr, const Box2l &box = {0, 0, 120, 20}) {
    CBaseControl *pbc = guiCreateControl(af_pgnRoot, Id("Control.Color"), box, IDENT());
    EXPECT_TRUE(guiIsObjectOfType(pbc, mdGetType<CColorControl>()));
    cc_pcc = static_cast<CColorControl *>(pbc);
    for (CPropertyTestRecord *ptr : aptr) cc_root.AddObject(ptr);
    CDataPath dpRoot, dp;
    dpRoot.InitWithRoot(&cc_root);
    EXPECT_TRUE(dpRoot.FindChild(dp, "ptr_colTint"));
    guiSetControlDataPath(cc_pcc, dp, "");
    cc_pcc->ReadValue();
    return cc_pcc;
  }
  CDataPathObjectList cc_root;
  CColorControl *cc_pcc = nullptr;
};

class ColorSpectrum : public ControlFixture {
protected:
  void SetUp(void) override {
    ControlFixture::SetUp();
    cs_root.dpol_pdtElement = mdGetType<CColorComponents>();
  }
  void TearDown(void) override {
    if (guiGetMouseCaptureNode() != nullptr) guiReleaseNodeCaptures(guiGetMouseCaptureNode());
    if (cs_pcsc != nullptr) guiClearControlDataPath(cs_pcsc);
    ControlFixture::TearDown();
  }
  // The list's element is the components object itself, so the control is bound to the root
  // without looking up a member. The axes are chosen before the binding.
  CColorSpectrumControl *Bound(ColorComponent ccX, ColorComponent ccY) {
    CBaseControl *pbc = guiCreateControl(af_pgnRoot, Id("Control.ColorSpectrum"), {0, 0, 100, 100}, IDENT());
    EXPECT_TRUE(guiIsObjectOfType(pbc, mdGetType<CColorSpectrumControl>()));
    cs_pcsc = static_cast<CColorSpectrumControl *>(pbc);
    guiSetColorSpectrumAxes(cs_pcsc, ccX, ccY);
    cs_root.AddObject(&cs_cc);
    guiBindControlToObject(cs_pcsc, &cs_root);
    return cs_pcsc;
  }
  CColorComponents cs_cc;
  CDataPathObjectList cs_root;
  CColorSpectrumControl *cs_pcsc = nullptr;
};
}  // namespace

TEST_F(ColorControl, WithoutBoxesTheSwatchIsTheWholeControl) {
  CPropertyTestRecord ptr;
  Bound({&ptr});
  // 0x30 has none of the low four bits set, so the flags must end up as 0 and no component box may
  // exist.
  guiSetColorControlFlags(cc_pcc, 0x30);  // only the low four bits count
  EXPECT_EQ(cc_pcc->cc_ulFlags, 0u);
  for (INDEX i = 0; i < GUI_CCB_SWATCH; i++) {
    Box2l box;
    EXPECT_FALSE(cc_pcc->GetBox(i, 120, 20, box)) << i;
  }
  Box2l box;
  EXPECT_TRUE(cc_pcc->GetBox(GUI_CCB_SWATCH, 120, 20, box));
  EXPECT_EQ(box, (Box2l{0, 0, 120, 20}));
  // A click anywhere picks instead of starting a drag.
  Mouse({5, 5}, MET_LMOUSE_DOWN);
  EXPECT_EQ(cc_pcc->cc_iEditedComponent, -1);
  EXPECT_EQ(guiGetMouseCaptureNode(), nullptr);
  Mouse({5, 5}, MET_LMOUSE_UP);
}

TEST_F(ColorControl, AHueDragStopsAtTheEndsAndWritesTheColour) {
  CPropertyTestRecord ptr;
  Bound({&ptr});
  cc_pcc->SetBoxComponent(GUI_CCB_HUE, 10);
  // At zero saturation every hue gives the same colour, and the comparison with ptr_colTint below
  // could not tell whether the hue was written.
  cc_pcc->SetBoxComponent(1, 255);  // full saturation: the hue shows
  Mouse({5, 5}, MET_LMOUSE_DOWN);
  EXPECT_EQ(cc_pcc->cc_iEditedComponent, GUI_CCB_HUE);
  // x = 305 is far beyond the 120 pixel wide control, so the hue stops at 255.
  Mouse({305, 5}, MET_MOUSE_MOVE);
  EXPECT_EQ(cc_pcc->cc_slH, 255);
  EXPECT_EQ(ptr.ptr_colTint, cc_pcc->GetColor());
  Mouse({5, 9}, MET_MOUSE_MOVE);  // vertical movement does nothing
  // The cursor is back at the x of the press, yet the hue is 0 and not the 10 it started from: the
  // value isn't worked out as start plus distance from the press.
  EXPECT_EQ(cc_pcc->cc_slH, 0);
  Mouse({2, 40}, MET_MOUSE_MOVE);
  EXPECT_EQ(cc_pcc->cc_slH, 0);
  Mouse({2, 40}, MET_LMOUSE_UP);
  EXPECT_EQ(cc_pcc->cc_iEditedComponent, -1);
  EXPECT_EQ(guiGetMouseCaptureNode(), nullptr);
}

TEST_F(ColorControl, DifferentColoursShowThePatternAndOneDragWritesBoth) {
  CPropertyTestRecord ptrA, ptrB;
  ptrA.ptr_colTint = 0xFF000000u;
  ptrB.ptr_colTint = 0xFFFFFFFFu;
  Bound({&ptrA});
  // The press has to come before the second record is added, because a control with mixed values
  // offers no hue box to grab. The drag already under way must survive the change.
  Mouse({5, 5}, MET_LMOUSE_DOWN);  // the hue box of a single colour
  cc_root.AddObject(&ptrB);
  EXPECT_TRUE(cc_pcc->ReadValue());
  EXPECT_TRUE(cc_pcc->cc_bMixedValues);
  EXPECT_EQ(cc_pcc->GetTipText(), CString("(mixed values)"));
  Box2l box;
  EXPECT_FALSE(cc_pcc->GetBox(GUI_CCB_HUE, 120, 20, box));
  // White under the pattern (the test theme has no pattern texture), no boxes.
  OpenCanvas(120, 20);
  cc_pcc->PaintContent(cf_pdp);
  EXPECT_EQ(CountColor(0xFFFFFFFFu), 120 * 20);
  // Moving from x = 5 to x = 25 writes one colour into both records, which ends the mixed state.
  // The tip then reads white, the base the mixed control painted.
  Mouse({25, 5}, MET_MOUSE_MOVE);
  Mouse({25, 5}, MET_LMOUSE_UP);
  EXPECT_EQ(ptrA.ptr_colTint, ptrB.ptr_colTint);
  cc_pcc->ReadValue();
  EXPECT_FALSE(cc_pcc->cc_bMixedValues);
  EXPECT_EQ(cc_pcc->GetTipText(), CString("RGBA: 255,255,255,255"));
}

TEST_F(ColorControl, EveryBoxShowsItsComponentAndTheSwatchTheColour) {
  CPropertyTestRecord ptr;
  // Packed from the top byte as alpha 0x80, red 0xFF, green 0x80, blue 0x40. The probes find these
  // again as separate shades: alpha as the grey 0xFF808080, and the swatch as the same colour made
  // opaque.
  ptr.ptr_colTint = 0x80FF8040u;
  Bound({&ptr});
  guiSetColorControlFlags(cc_pcc, CCF_BOX_RGB | CCF_BOX_HSV | CCF_BOX_A);
  OpenCanvas(120, 20);
  cc_pcc->PaintContent(cf_pdp);
  // The hue box shows the hue at full saturation and value, so the expected colour is built from
  // the control's own cc_slH rather than from the record.
  const COLOR colHue = colHSVToRGB(cc_pcc->cc_slH, 255, 255) | 0xFF000000u;
  const struct {
    PIX x, y;
    ULONG ulColor;
  } aprobe[] = {
      {10, 4, colHue},        {10, 15, 0xFFFF0000u}, {30, 15, 0xFF008000u},
      {50, 15, 0xFF000040u},  {70, 10, 0xFF808080u}, {80, 10, 0xFFFF8040u},
      {119, 19, 0xFFFF8040u}, {19, 4, 0xFF000000u},  // each box ends in a black line
      {10, 10, 0xFF000000u},                         // and the RGB row is set off from the HSV row
  };
  for (const auto &p : aprobe) EXPECT_EQ(At(p.x, p.y), p.ulColor) << p.x << "," << p.y;
}

TEST_F(ColorControl, PasteWritesAClipboardColourButStaysUnhandled) {
  CPropertyTestRecord ptrA, ptrB;
  Bound({&ptrA, &ptrB});
  guiSetColorControlColor(cc_pcc, 0xFF102030u);
  EXPECT_TRUE(guiSendMessage(cc_pcc, Id("Message.CopyColor")));
  // The control now differs from the clipboard, so the paste has something to change. It returns
  // FALSE even though it writes both records.
  guiSetColorControlColor(cc_pcc, 0xFFFFFFFFu);
  EXPECT_FALSE(guiSendMessage(cc_pcc, Id("Message.PasteColor")));
  EXPECT_EQ(ptrA.ptr_colTint, 0xFF102030u);
  EXPECT_EQ(ptrB.ptr_colTint, 0xFF102030u);
  // Another kind of content is ignored.
  sysReplaceClipboardCache(mdGetType<SLONG>(), mdCreateObject(mdGetType<SLONG>()).mp_pvObject);
  // Setting the control's colour does not reach the records: ptrA still holds 0xFF102030 after
  // this line and the ignored paste.
  guiSetColorControlColor(cc_pcc, 0xFF000000u);
  EXPECT_FALSE(guiSendMessage(cc_pcc, Id("Message.PasteColor")));
  EXPECT_EQ(ptrA.ptr_colTint, 0xFF102030u);
  sysReplaceClipboardCache(nullptr, nullptr);
}

TEST_F(ColorControl, CodeNamesAddThePackedColourToTheTip) {
  CPropertyTestRecord ptr;
  ptr.ptr_colTint = 0x80FF8040u;
  Bound({&ptr});
  const BOOL bForce = guiGetGuiPreferences()->gp_bForceMDCodeNames;
  guiGetGuiPreferences()->gp_bForceMDCodeNames = TRUE;
  const std::string str = cc_pcc->GetTipText().Text();
  // The preference is shared state, so it is put back before the checks. A search from position 0
  // with rfind tests for a prefix.
  guiGetGuiPreferences()->gp_bForceMDCodeNames = bForce;
  EXPECT_EQ(str.rfind("RGBA: 255,128,64,128 (", 0), 0u) << str;
  EXPECT_NE(str.find("80FF8040"), std::string::npos) << str;
}

TEST_F(ColorControl, TheFlagsFunctionsReportAnotherNode) {
  CCodeGuardCounter cgc;
  guiSetColorControlFlags(NewTestControl({0, 0, 10, 10}), 1);
  EXPECT_EQ(cgc.Count(), 1);
}

TEST_F(ColorSpectrum, AClickSetsBothAxesAndClampsOutside) {
  Bound(GUI_CC_S, GUI_CC_V);
  cs_cc.cc_slS = 100;
  cs_cc.cc_slV = 100;
  Mouse({0, 0}, MET_LMOUSE_DOWN);
  EXPECT_EQ(cs_cc.cc_slS, 0);
  EXPECT_EQ(cs_cc.cc_slV, 255);
  // x = 50 of 100 is half of 255, 127.5, rounded to 128. Value runs upwards, so y = 300, below the
  // control, is held at 0.
  Mouse({50, 300}, MET_MOUSE_MOVE);
  EXPECT_EQ(cs_cc.cc_slS, 128);
  EXPECT_EQ(cs_cc.cc_slV, 0);
  Mouse({50, 300}, MET_LMOUSE_UP);
  EXPECT_FALSE(cs_pcsc->csc_bDragging);
  EXPECT_EQ(guiGetMouseCaptureNode(), nullptr);
}

TEST_F(ColorSpectrum, AnRgbAxisDrawsNothingButStillWrites) {
  // Red along x makes no difference to the colour drawn, so both ends must match. The click
  // further down still writes red: x = 100 is the right edge, hence 255.
  EXPECT_EQ(guiGetSpectrumColor(GUI_CC_R, GUI_CC_V, 0, 0.0f, 1.0f),
            guiGetSpectrumColor(GUI_CC_R, GUI_CC_V, 0, 1.0f, 1.0f));
  EXPECT_EQ(guiGetSpectrumColor(GUI_CC_S, GUI_CC_V, 0, 0.0f, 1.0f), 0xFFFFFFFFu);
  EXPECT_EQ(guiGetSpectrumColor(GUI_CC_A, GUI_CC_H, 0, 0.0f, 0.0f) >> 24, 0u);
  Bound(GUI_CC_R, GUI_CC_V);
  Mouse({100, 50}, MET_LMOUSE_DOWN);
  Mouse({100, 50}, MET_LMOUSE_UP);
  EXPECT_EQ(cs_cc.cc_slR, 255);
}

TEST_F(ColorSpectrum, PaintsTheFieldWithAFrameAndAMarker) {
  Bound(GUI_CC_S, GUI_CC_V);
  cs_cc.cc_slS = 255;
  cs_cc.cc_slV = 255;
  // PaintContent fills the draw port, so the field is 96 pixels wide here and its last column is
  // 95, although the control itself is 100 wide.
  OpenCanvas(96, 96);
  cs_pcsc->PaintContent(cf_pdp);
  EXPECT_EQ(At(0, 50), 0xFF000000u);  // the frame
  EXPECT_EQ(At(95, 1), 0xFFFFFFFFu);  // the marker at full S and V: top-right
  EXPECT_EQ(At(2, 2) & 0xFF000000u, 0xFF000000u);
  // Full value at the top, none at the bottom.
  EXPECT_GT(At(2, 2) & 0xFFu, 0xF0u);
  // Near the left edge saturation is almost 0 and the colours are greys, so looking at the blue
  // byte alone is enough.
  EXPECT_LT(At(2, 93) & 0xFFu, 0x10u);
}
