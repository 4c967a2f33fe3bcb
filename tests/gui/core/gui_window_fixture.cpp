/*
 * Gives GUI nodes real windows on top of the base fixture and takes them down again. Windowed
 * starts with Node, so a node is placed, initialised and laid out before its augment, window and
 * canvas request exist. StartGraphics sets the flag that TearDown reads to decide whether the back
 * end has to be shut down.
 */
#include "tests/gui/core/gui_window_fixture.h"

#include "gui/core/drawing/gui_colors.h"
#include "gui/core/gui_loop.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "platform/gfx/gfx_api.h"
#include "platform/window/message_pump.h"

void GuiWindowFixture::SetUp(void) {
  GuiFixture::SetUp();
  guiRegisterColor(IDENT::FromText("Color.Test_Back"), IDENT::FromText("ColorGroup.Test"), GWF_BACK);
}

void GuiWindowFixture::TearDown(void) {
  if (gwf_bGraphics) gfxShutdown();
  GuiFixture::TearDown();
  // The main window has its own call and goes first. The loop reads the count afresh on each pass
  // and takes the last window until none is left.
  if (wndGetMainWindow() != nullptr) wndDestroyMainWindow();
  while (wndGetWindowCount() > 0) wndDestroyWindow(wndGetWindow(wndGetWindowCount() - 1));
}

CTestNode *GuiWindowFixture::Node(const char *strName, const Box2l &box, CGuiNode *pgnParent) {
  CTestNode *ptn = NewLoggingNode(strName, &gwf_strLog, pgnParent != nullptr ? pgnParent : guiGetRootNode());
  guiSetNodePlacementBox(ptn, box.x0, box.y0, box.x1, box.y1);
  guiInitializeNode(ptn);
  guiRunResizePass();
  return ptn;
}

CTestNode *GuiWindowFixture::Windowed(const char *strName, const Box2l &box, CGuiNode *pgnParent, ULONG ulFlags) {
  CTestNode *ptn = Node(strName, box, pgnParent);
  IWindowAugment *piwa = guiAddWindowAugment(ptn);
  EXPECT_NE(piwa, nullptr);
  COSWindow *pwnd = IWindowAugment::CreateWindow(piwa, ulFlags, strName, TRUE);
  EXPECT_NE(pwnd, nullptr);
  // A node with an explicit parent never becomes the main window here, even when there is none
  // yet.
  if (pgnParent == nullptr && wndGetMainWindow() == nullptr) {
    wndSetMainWindow(pwnd);
    IWindowAugment::InstallEventHandler(piwa);
  }
  IWindowAugment::SetBackColor(piwa, IDENT::FromText("Color.Test_Back"));
  IWindowAugment::CreateCanvas(piwa);
  return ptn;
}

CWindowAugment *GuiWindowFixture::Impl(CGuiNode *pgn) {
  return static_cast<CWindowAugment *>(guiGetObjectAugmentImpl(guiGetWindowAugment(pgn)));
}

void GuiWindowFixture::StartGraphics(void) {
  gfxInitialize(GFX_API_SWR, 0, 0, 32, 0, 0);
  gwf_bGraphics = TRUE;
}

void GuiWindowFixture::Pump(void) {
  guiProcessMessages();
  guiRunIdle(FALSE);
}

ULONG GuiWindowFixture::Composed(SLONG x, SLONG y) const {
  const COSWindow *pwnd = wndGetMainWindow();
  // Rows lie one after another: with a composed width of 64, pixel (3, 2) is entry 2 * 64 + 3 =
  // 131.
  return pwnd->wnd_aulComposed[y * pwnd->wnd_slComposedWidth + x];
}
