/*
 * Gives decorator tests a hidden-state-free way to read painted pixels: a window, a software
 * canvas cleared to 0, and a sub-port for each painted node. SetUp builds window, device and
 * canvas in that order and TearDown undoes them in reverse. Painting adds to what is there until
 * Clear is called.
 */
#include "tests/gui/augments/decorators/decorator_fixture.h"

#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "platform/gfx/draw_2d.h"
#include "platform/gfx/draw_port.h"
#include "platform/gfx/gfx_api.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/gfx_state.h"
#include "platform/window/window.h"

void DecoratorFixture::SetUp(void) {
  AugmentFixture::SetUp();
  df_pwnd = wndCreateWindow(nullptr, "Decorators", {0, 0, DF_WIDTH, DF_HEIGHT}, WCF_APPWINDOW, WRM_CLIENT);
  ASSERT_NE(df_pwnd, nullptr);
  gfxInitialize(GFX_API_SWR, 0, 0, 32, 0, 0);
  df_pcv = gfxCreateCanvas(df_pwnd, GFX_DMAIN);
  ASSERT_NE(df_pcv, nullptr);
  Clear();
}

// GoogleTest runs this even when an ASSERT ended SetUp early, hence the null checks.
void DecoratorFixture::TearDown(void) {
  gfxEmptyDrawPortStack();
  gfxSetDrawPort(nullptr);
  if (df_pcv != nullptr) gfxDestroyCanvas(df_pcv);
  gfxShutdown();
  if (df_pwnd != nullptr) wndDestroyWindow(df_pwnd);
  AugmentFixture::TearDown();
}

void DecoratorFixture::Clear(void) {
  gfxBeginDrawPort(df_pcv->cv_pdpDrawPort, TRUE);
  gfx_ftAPI.DisableBlend();
  gfxClearColor(0);
  gfxEndDrawPort();
}

void DecoratorFixture::Paint(CGuiNode *pgn) {
  guiRunResizePass();
  Box2l box;
  guiGetNodeAbsoluteBox(box, pgn);
  CDrawPort dp;
  dp.InitSubPortFromBox(*df_pcv->cv_pdpDrawPort, box);
  pgn->Paint(&dp);
}

ULONG DecoratorFixture::At(PIX x, PIX y) const { return df_pcv->cv_pcbBuffer->cb_pulPixels[y * DF_WIDTH + x]; }
