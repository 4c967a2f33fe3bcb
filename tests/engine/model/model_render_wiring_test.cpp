// Drawing model renderables as Setup would: the engine's own start-up, the
// software back end on an offscreen window, and the renderable's own model
// instance. The software back end has no programs, so materials draw
// nothing there; only the mark of a model without render meshes, drawn
// without programs, shows in the pixels.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/math/projection.h"
#include "core/meta/types/create_by_name.h"
#include "core/meta/types/type_operations.h"
#include "engine/core/engine_startup.h"
#include "engine/model/mesh.h"
#include "engine/model/model_configuration.h"
#include "engine/model/model_instance.h"
#include "engine/render/model_renderable.h"
#include "engine/render/object_culling.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/draw_port.h"
#include "platform/gfx/gfx_api.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/gfx_state.h"
#include "platform/window/window.h"
#include "tests/support/fresh_process.h"

namespace {
INDEX CountGreen(const CCanvas *pcv) {
  const ULONG *pul = pcv->cv_pcbBuffer->cb_pulPixels;
  return INDEX(std::count_if(pul, pul + pcv->cv_pixWidth * pcv->cv_pixHeight,
                             [](ULONG ul) { return (ul & 0xFFFFFF) == 0x00FF00; }));
}

// Draws the renderable once into a cleared frame; the green pixels.
INDEX DrawOnce(CCanvas *pcv, CModelRenderable *pmr) {
  gfxBeginDrawPort(pcv->cv_pdpDrawPort, FALSE);
  gfx_ftAPI.Clear(GFX_COLOR_BUFFER | GFX_DEPTH_BUFFER, 0xFF000000, 1.0f, 0);
  const Matrix44f mProjection = mthOrthoProjection(-2.0f, 2.0f, 1.5f, -1.5f, -10.0f, 10.0f);
  gfx_ftAPI.SetProjection(&mProjection);
  gfxSetViewMatrix(MTH_IDENTITY34);
  CRenderableRenCmd rc;
  rc.rrc_preRenderable = pmr;
  rc.rrc_qvPlacement = {MTH_IDENTITYQUAT, {0.0f, 0.0f, 0.0f}};
  rc.rrc_fLODDistance = 5.0f;
  pmr->Render(&rc);
  gfxEndDrawPort();
  return CountGreen(pcv);
}

void RenderWiringMain(void) {
  wndInitialize();
  COSWindow *pwnd = wndCreateWindow(nullptr, "Main", {0, 0, 64, 48}, WCF_APPWINDOW, WRM_CLIENT);
  wndSetMainWindow(pwnd);
  gfxInitialize(GFX_API_SWR, 0, 0, 32, 0, 0);
  CCanvas *pcv = gfxCreateCanvas(pwnd, GFX_DMAIN);
  ASSERT_NE(pcv, nullptr);

  // A new configuration shows the built-in cube; its material has no
  // program here, so the draw goes through and leaves no mark.
  CModelRenderable *pmrCube = new (mdGetType<CModelRenderable>()) CModelRenderable;
  pmrCube->mr_pmiModelInstance->mi_pmcConfiguration =
      dynamic_cast<CModelConfiguration *>(mdCreateObjectByTypeName(IDENT::FromText("CModelConfiguration")));
  ASSERT_NE(pmrCube->mr_pmiModelInstance->GetConfiguration(), nullptr);
  EXPECT_EQ(DrawOnce(pcv, pmrCube), 0);

  // A configuration whose only mesh has no render mesh marks its place.
  CModelRenderable *pmrEmpty = new (mdGetType<CModelRenderable>()) CModelRenderable;
  Ptr<CModelConfiguration> pmc = new (mdGetType<CModelConfiguration>()) CModelConfiguration;
  pmc->mc_amshMeshes.New(1);
  pmc->mc_amshMeshes[0].mshi_spMesh = new (mdGetType<CMesh>()) CMesh;
  pmrEmpty->mr_pmiModelInstance->mi_pmcConfiguration = pmc;
  EXPECT_GT(DrawOnce(pcv, pmrEmpty), 64 * 48 / 16);

  memDeleteObject(pmrCube);
  memDeleteObject(pmrEmpty);
  pmc.Reset();
  gfxDestroyCanvas(pcv);
  gfxShutdown();
  wndDestroyWindow(pwnd);
}
}  // namespace

TEST(ModelRenderWiring, AModelRenderableDrawsOnTheSoftwareBackEnd) {
  ExpectInFreshProcess([] { EXPECT_EQ(engRunApplication(&RenderWiringMain, "", 0, "notimer nozips"), 0); });
}
