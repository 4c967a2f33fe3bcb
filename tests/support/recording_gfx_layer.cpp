#include "tests/support/recording_gfx_layer.h"

#include <algorithm>

#include "platform/gfx/simple_shaders.h"

namespace {
std::vector<LayerDraw> g_aDraws;
const Vector3f *g_pvPositions = nullptr;
INDEX g_ctPositions = 0;
BOOL g_bBlend = FALSE;

void Record(INDEX ct) {
  LayerDraw ld = {ct, {}, gfx_mModel, g_bBlend, gfx_colCurrent};
  if (g_pvPositions != nullptr) ld.ld_avPositions.assign(g_pvPositions, g_pvPositions + g_ctPositions);
  g_aDraws.push_back(ld);
}

void SetArray(INDEX iSlot, const void *pv, GfxUsageType, INDEX ct, SLONG) {
  if (iSlot != GFU_SSI_POS) return;
  g_pvPositions = static_cast<const Vector3f *>(pv);
  g_ctPositions = ct;
}
void DisableAllArrays(void) { g_pvPositions = nullptr; }
void DrawArrays(GfxPrimitive, INDEX ct, INDEX) { Record(ct); }
void DrawElements(GfxPrimitive, INDEX ct, INDEX, INDEX) { Record(ct); }
void EnableBlend(void) { g_bBlend = TRUE; }
void DisableBlend(void) { g_bBlend = FALSE; }
}  // namespace

ScopedRecordingGfxLayer::ScopedRecordingGfxLayer(void)
    : rgl_ftSaved(gfx_ftAPI), rgl_gsSaved(gfx_gsStatus), rgl_mModel(gfx_mModel) {
  g_aDraws.clear();
  g_pvPositions = nullptr;
  g_ctPositions = 0;
  g_bBlend = FALSE;
  GfxFunctionTable &ft = gfx_ftAPI;
  gfxFillNullTable(ft);
  ft.SetArray = &SetArray;
  ft.DisableAllArrays = &DisableAllArrays;
  ft.DrawArrays = &DrawArrays;
  ft.DrawElements = &DrawElements;
  ft.EnableBlend = &EnableBlend;
  ft.DisableBlend = &DisableBlend;
}

ScopedRecordingGfxLayer::~ScopedRecordingGfxLayer(void) {
  gfxResetState();
  gfx_ftAPI = rgl_ftSaved;
  gfx_gsStatus = rgl_gsSaved;
  gfxSetModelMatrix(rgl_mModel);
}

const std::vector<LayerDraw> &ScopedRecordingGfxLayer::Draws(void) const { return g_aDraws; }

Box3f ScopedRecordingGfxLayer::ModelBox(void) const {
  Box3f box = {3e38f, 3e38f, 3e38f, -3e38f, -3e38f, -3e38f};
  for (const LayerDraw &ld : g_aDraws) {
    for (const Vector3f &v : ld.ld_avPositions) {
      box.x0 = std::min(box.x0, v.x);
      box.y0 = std::min(box.y0, v.y);
      box.z0 = std::min(box.z0, v.z);
      box.x1 = std::max(box.x1, v.x);
      box.y1 = std::max(box.y1, v.y);
      box.z1 = std::max(box.z1, v.z);
    }
  }
  return box;
}
