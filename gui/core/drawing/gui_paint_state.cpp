/*
 * Chooses source-alpha blending but leaves blending itself off, so code that enables it later
 * finds the function set.
 */
#include "gui/core/drawing/gui_paint_state.h"

#include "platform/gfx/gfx_api_table.h"

void guiSetPaintState(void) {
  gfx_ftAPI.BlendFunc(GFX_SRC_ALPHA, GFX_INV_SRC_ALPHA);
  gfx_ftAPI.DisableBlend();
  gfx_ftAPI.DisableAlphaTest();
  gfx_ftAPI.DisableDepthWrite();
  gfx_ftAPI.DisableDepthTest();
  gfx_ftAPI.CullFace(GFX_BACK);
  gfx_ftAPI.FrontFace(GFX_CCW);
}
