/*
 * Supplies the control tests with a recording test control, a software-rendered canvas whose
 * pixels can be read back, and mouse input through the real controller. OpenCanvas creates the
 * window, the graphics and the canvas in that order, and the pixel helpers may be used only after
 * it has succeeded. CloseCanvas undoes this and runs both before a new canvas and in TearDown. A
 * cleared canvas is all zero, which the helpers and tests take to mean nothing drawn.
 */
#include "tests/gui/controls/control_fixture.h"

#include "core/meta/types/declare.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/core/drawing/gui_icons.h"
#include "gui/core/input/mouse_controller.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/core/gui_startup.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/draw_2d.h"
#include "platform/gfx/draw_port.h"
#include "platform/gfx/gfx_api.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/gfx_state.h"
#include "platform/textures/tga_file_type.h"
#include "platform/window/cursor.h"
#include "platform/window/window.h"
#include "tests/support/tga_writer.h"

// clang-format off
MD_DECLARATIONS(GuiAugmentsTest) {
  MD_CLASS(ITestControl, IBaseControl, 1)
  MD_END_CLASS()
  MD_CLASS(CTestControl, CBaseControl, 1)
  MD_END_CLASS()
}  // clang-format on

BOOL CTestControl::ReadValue(void) {
  // Overrides log their call before returning, so tests can check order as well as number. Those
  // with a result give back tc_bAnswer, which lets a test choose between handled and unhandled.
  tc_astrCalls.push_back("ReadValue");
  return tc_bAnswer;
}
void CTestControl::OnDataPathSet(const CDataPath &) { tc_astrCalls.push_back("OnDataPathSet"); }
void CTestControl::OnDataChanged(void) { tc_astrCalls.push_back("OnDataChanged"); }
BOOL CTestControl::OnExecute(void) {
  tc_astrCalls.push_back("OnExecute");
  return tc_bAnswer;
}
BOOL CTestControl::OnActivate(void) {
  tc_astrCalls.push_back("OnActivate");
  return tc_bAnswer;
}
BOOL CTestControl::OnMenuSpawned(IDENT idMenu) {
  tc_astrCalls.push_back(std::string("OnMenuSpawned(") + idMenu.GetText() + ")");
  return tc_bAnswer;
}
BOOL CTestControl::OnMenuTerminated(IDENT idMenu) {
  tc_astrCalls.push_back(std::string("OnMenuTerminated(") + idMenu.GetText() + ")");
  return tc_bAnswer;
}
BOOL CTestControl::OnFillMenuPanel(CGuiNode *, IDENT idMenu) {
  tc_astrCalls.push_back(std::string("OnFillMenuPanel(") + idMenu.GetText() + ")");
  return tc_bAnswer;
}
BOOL CTestControl::OnTimer(IDENT idTimer) {
  tc_astrCalls.push_back(std::string("OnTimer(") + idTimer.GetText() + ")");
  return tc_bAnswer;
}
BOOL CTestControl::OnDropData(void) {
  tc_astrCalls.push_back("OnDropData");
  return tc_bAnswer;
}

INDEX CTestControl::Calls(const std::string &strCall) const {
  INDEX ct = 0;
  // Compares the whole string, so calls logged with an identifier must be asked for with it, in
  // the form OnTimer(name).
  for (const std::string &str : tc_astrCalls) ct += str == strCall ? 1 : 0;
  return ct;
}

void ControlFixture::SetUp(void) { AugmentFixture::SetUp(); }

void ControlFixture::TearDown(void) {
  CloseCanvas();
  AugmentFixture::TearDown();
}

void ControlFixture::CloseCanvas(void) {
  if (cf_pcv != nullptr) {
    // The draw port belongs to the canvas, so it is taken off the stack and unset before the
    // canvas is destroyed. The window goes last, because the canvas was created on it.
    gfxEmptyDrawPortStack();
    gfxSetDrawPort(nullptr);
    gfxDestroyCanvas(cf_pcv);
    gfxShutdown();
    cf_pcv = nullptr;
  }
  if (cf_pwnd != nullptr) wndDestroyWindow(cf_pwnd);
  cf_pwnd = nullptr;
}

CTestControl *ControlFixture::NewTestControl(const Box2l &box, CGuiNode *pgnParent) {
  // Builds the node step by step instead of through guiCreateControl: the parent and the placement
  // box are set before guiInitializeNode. A null parent stands for the fixture's root.
  CTestControl *ptc = guiNewControlPair<CTestControl, ITestControl>(Id("Control.Test"));
  guiCallNodeOnCreate(ptc);
  guiSetNodeParent(ptc, pgnParent != nullptr ? pgnParent : af_pgnRoot);
  guiSetNodePlacementBox(ptc, box.x0, box.y0, box.x1, box.y1);
  guiInitializeNode(ptc);
  return ptc;
}

void ControlFixture::OpenCanvas(PIX pixWidth, PIX pixHeight) {
  // A test may open a second canvas of another size.
  CloseCanvas();
  cf_pixWidth = pixWidth;
  cf_pixHeight = pixHeight;
  cf_pwnd = wndCreateWindow(nullptr, "Controls", {0, 0, pixWidth, pixHeight}, WCF_APPWINDOW, WRM_CLIENT);
  // A fatal assertion leaves only this function, not the calling test.
  ASSERT_NE(cf_pwnd, nullptr);
  gfxInitialize(GFX_API_SWR, 0, 0, 32, 0, 0);
  cf_pcv = gfxCreateCanvas(cf_pwnd, GFX_DMAIN);
  ASSERT_NE(cf_pcv, nullptr);
  cf_pdp = cf_pcv->cv_pdpDrawPort;
  texRegisterTGALoader();
  ClearCanvas();
}

void ControlFixture::ClearCanvas(void) {
  gfxBeginDrawPort(cf_pdp, TRUE);
  // Blending is turned off so that the clear stores plain zeros, alpha included.
  gfx_ftAPI.DisableBlend();
  gfxClearColor(0);
  gfxEndDrawPort();
}

// Pixels lie row by row: at a width of 120, (5, 2) is index 245. There is no range check, so x and
// y must lie within the open canvas.
ULONG ControlFixture::At(PIX x, PIX y) const { return cf_pcv->cv_pcbBuffer->cb_pulPixels[y * cf_pixWidth + x]; }

INDEX ControlFixture::CountColor(ULONG ulColor, const Box2l *pbox) const {
  // The right and bottom edges are exclusive: {3, 0, 5, 10} covers columns 3 and 4, 20 pixels in
  // total.
  const Box2l box = pbox != nullptr ? *pbox : Box2l{0, 0, cf_pixWidth, cf_pixHeight};
  INDEX ct = 0;
  for (PIX y = box.y0; y < box.y1; y++) {
    for (PIX x = box.x0; x < box.x1; x++) ct += At(x, y) == ulColor ? 1 : 0;
  }
  return ct;
}

Box2l ControlFixture::DrawnBox(void) const {
  // Starts inside out, so the first drawn pixel sets all four sides: one at (3, 4) gives {3, 4, 4,
  // 5}. An empty canvas returns the starting value, with x1 and y1 at -1.
  Box2l box = {cf_pixWidth, cf_pixHeight, -1, -1};
  for (PIX y = 0; y < cf_pixHeight; y++) {
    for (PIX x = 0; x < cf_pixWidth; x++) {
      if (At(x, y) == 0) continue;
      box.x0 = std::min(box.x0, x);
      box.y0 = std::min(box.y0, y);
      box.x1 = std::max(box.x1, x + 1);
      box.y1 = std::max(box.y1, y + 1);
    }
  }
  return box;
}

void ControlFixture::RegisterIcon(const char *strIcon, PIX pixWidth, PIX pixHeight, ULONG ulColor) {
  const std::string strFile = std::string(strIcon) + ".tga";
  // The icon is a TGA file of a single colour, so a test can find it on the canvas by counting
  // that colour.
  af_tt.WriteFile(strFile, tgaEncode(std::vector<uint32_t>(size_t(pixWidth * pixHeight), ulColor), pixWidth, pixHeight,
                                     32, TGA_TOP_LEFT, false));
  guiRegisterIcon(Id(strIcon), ("$" + af_tt.Path(strFile)).c_str(), 0, 0, -1, -1);
}

void ControlFixture::SetColor(const char *strColor, ULONG ulColor) {
  CGuiColorPreferences *pgcp = guiGetColorScheme();
  ASSERT_NE(pgcp, nullptr);
  CStaticStackArray<CGuiColorGroup> &agcg = pgcp->gcp_gchHolder.gch_agcgGroups;
  for (INDEX i = 0; i < agcg.Count(); i++) {
    for (INDEX j = 0; j < agcg[i].gcg_agcColors.Count(); j++) {
      // Changes the active scheme in place, in each group that has the name. An unknown name
      // changes nothing and is caught by the lookup at the end.
      if (agcg[i].gcg_agcColors[j].gc_idName == Id(strColor)) agcg[i].gcg_agcColors[j].gc_colColor = ulColor;
    }
  }
  ASSERT_EQ(guiGetColor(Id(strColor)), ulColor);
}

void ControlFixture::Mouse(const Vector2l &v, MouseEventType met) {
  // Layout runs first so that the event meets the nodes at their current boxes. The cursor is
  // moved before the event because the controller is given only the event type.
  guiRunResizePass();
  wndSetCursorPos(v);
  guiGetMouseController()->HandleMouseEvent(met);
}
