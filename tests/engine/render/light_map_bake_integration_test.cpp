// A light map baked as Setup's program bakes it: the engine's own start-up
// with the software back end, a ground plane and a box above it as model
// renderables of a world, lights of that world, and the texture oven
// on the plane's model instance, whose light-map baker draws the models on
// the software rasterizer.

#include <gtest/gtest.h>

#include <cstring>

#include "core/color/color.h"
#include "core/memory/memory.h"
#include "core/meta/types/create_by_name.h"
#include "core/meta/types/create_by_type.h"
#include "engine/core/engine_startup.h"
#include "engine/model/mesh.h"
#include "engine/model/model_configuration.h"
#include "engine/model/model_instance.h"
#include "engine/model/render_mesh.h"
#include "engine/render/directional_light.h"
#include "engine/render/light_source.h"
#include "engine/render/model_renderable.h"
#include "engine/render/shader_modifier.h"
#include "engine/render/shader_preset.h"
#include "engine/render/texture_baker_light_map.h"
#include "engine/render/texture_oven.h"
#include "engine/world/world.h"
#include "platform/gfx/gfx_api.h"
#include "platform/gfx/vertex_buffers.h"
#include "platform/textures/base_texture.h"
#include "tests/support/fresh_process.h"

namespace {
constexpr PIX MAP_SIZE = 32;

// Element formats of the mesh format table.
constexpr UBYTE FMT_FLOAT2 = 4;
constexpr UBYTE FMT_FLOAT3 = 5;
constexpr UBYTE FMT_UWORD = 7;

QuatVect BakeAt(FLOAT x, FLOAT y, FLOAT z) { return {MTH_IDENTITYQUAT, {x, y, z}}; }

// A 4 x 4 m plane at z = 0 facing up, whose "Lighting" UV map spreads it
// over the whole light map: (-2, 2) at the top-left texel.
CMesh *NewGroundMesh(void) {
  struct {
    Vector3f avPositions[4] = {{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}};
    Vector3f avNormals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    FLOAT afUVs[8] = {0, 1, 1, 1, 1, 0, 0, 0};
  } vtx;
  const UWORD auwIndices[6] = {0, 1, 2, 0, 2, 3};

  CMesh *pmsh = new (mdGetType<CMesh>()) CMesh;
  CRenderMesh *prm = static_cast<CRenderMesh *>(mdCreateObject(mdGetType<CRenderMesh>()).mp_pvObject);
  pmsh->msh_prmRender = prm;
  prm->rm_fCullDistance = 3e38f;
  CVertexBuffer *pvbIndices = prm->GetIndexBuffer(prm->AddIndexBuffer(sizeof(auwIndices), GFX_INDEX16));
  CVertexBuffer *pvbVertices = prm->GetVertexBuffer(prm->AddVertexBuffer(sizeof(vtx)));
  std::memcpy(pvbIndices->vb_aubContent.sa_pArray, auwIndices, sizeof(auwIndices));
  std::memcpy(pvbVertices->vb_aubContent.sa_pArray, &vtx, sizeof(vtx));
  pvbIndices->Upload(0, 0);
  pvbVertices->Upload(0, 0);

  prm->rm_aMeshLODs.New(1);
  CRenderMeshLOD &rml = prm->rm_aMeshLODs[0];
  rml.rml_boxBoundingBox = {-2, -2, 0, 2, 2, 0};
  rml.rml_armsecSections.New(1);
  rml.rml_armsecSections[0].rmsec_amsrfSurfaces.New(1);
  CRenderMeshSurface &rms = rml.rml_armsecSections[0].rmsec_amsrfSurfaces[0];
  rms.rms_idName = IDENT::FromText("Ground");
  rms.SetShaderPreset(dynamic_cast<CShaderPreset *>(mdCreateObjectByTypeName(IDENT::FromText("CShaderPreset"))),
                      nullptr);
  rms.rms_ctTriangles = 2;
  rms.rms_ctVertices = 4;
  rms.rms_ctUVMaps = 1;
  rms.SetElementPath(RME_INDICES, mdlMakeElementPath(FMT_UWORD, 0, 0), 0, IDENT());
  rms.SetElementPath(RME_POSITIONS, mdlMakeElementPath(FMT_FLOAT3, 0, 0), 0, IDENT());
  rms.SetElementPath(RME_NORMALS, mdlMakeElementPath(FMT_FLOAT3, 0, 48), 0, IDENT());
  rms.SetElementPath(RME_UV_MAP, mdlMakeElementPath(FMT_FLOAT2, 0, 96), 0, IDENT::FromText("Lighting"));
  return pmsh;
}

// The scene: the ground plane with its light map baked by a texture oven,
// and a built-in cube standing above its centre, from z = 0.5 to 1.5, that
// casts into light maps.
struct Scene {
  Ptr<CWorld> sc_pwo;
  CModelRenderable *sc_pmrGround = nullptr;
  CModelRenderable *sc_pmrBox = nullptr;
  Ptr<CBaseTexture> sc_ptexLightMap;
  CTextureBakerLightMap *sc_ptbBaker = nullptr;  // the oven's

  Scene(void) {
    sc_pwo = new (mdGetType<CWorld>()) CWorld;
    wldSetCurrentWorld(sc_pwo);

    Ptr<CModelConfiguration> pmcGround = new (mdGetType<CModelConfiguration>()) CModelConfiguration;
    pmcGround->mc_amshMeshes.New(1);
    pmcGround->mc_amshMeshes[0].mshi_spMesh = NewGroundMesh();
    pmcGround->mc_boxBoundingBox = {-2, -2, -0.01f, 2, 2, 0.01f};
    sc_pmrGround = new (mdGetType<CModelRenderable>()) CModelRenderable;
    sc_pmrGround->mr_pmiModelInstance->mi_pmcConfiguration = pmcGround;

    sc_ptexLightMap = new (mdGetType<CBaseTexture>()) CBaseTexture;
    sc_ptexLightMap->Create(MAP_SIZE, MAP_SIZE, TXF_RGBA8, 0);
    CTextureOvenShaderModifier *psmOven = new (mdGetType<CTextureOvenShaderModifier>()) CTextureOvenShaderModifier;
    psmOven->sm_valTex.value = sc_ptexLightMap.Get();
    psmOven->sm_valMap.value = IDENT::FromText("Lighting");
    sc_ptbBaker = new (mdGetType<CTextureBakerLightMap>()) CTextureBakerLightMap;
    psmOven->sm_ptbBaker = sc_ptbBaker;
    CShaderModifierList *psml =
        static_cast<CShaderModifierList *>(mdCreateObject(mdGetType<CShaderModifierList>()).mp_pvObject);
    psml->sml_csmModifiers.Add(psmOven);
    sc_pmrGround->mr_pmiModelInstance->mi_psmlModifiers = psml;
    sc_pmrGround->as_qvRelPlacement = BakeAt(0, 0, 0);
    sc_pmrGround->Initialize();

    sc_pmrBox = new (mdGetType<CModelRenderable>()) CModelRenderable;
    sc_pmrBox->mr_pmiModelInstance->mi_pmcConfiguration =
        dynamic_cast<CModelConfiguration *>(mdCreateObjectByTypeName(IDENT::FromText("CModelConfiguration")));
    sc_pmrBox->SetFlags(ASF_STATICSHADOW);
    sc_pmrBox->as_qvRelPlacement = BakeAt(0, 0, 1);
    sc_pmrBox->Initialize();
  }
  ~Scene() {
    memDeleteObject(sc_pmrBox);
    memDeleteObject(sc_pmrGround);
    sc_ptexLightMap.Reset();
    wldSetCurrentWorld(nullptr);
    sc_pwo.Reset();
  }
  Scene(const Scene &) = delete;
  Scene &operator=(const Scene &) = delete;

  // Bakes the light map as the plane's renderable brings its modifiers up
  // to date; the map's texels, rows from the top.
  const ULONG *Bake(void) {
    sc_pmrGround->UpdateShaderModifiers();
    return sc_ptexLightMap->GetPixels(TRUE);
  }
};

COLOR Texel(const ULONG *pul, PIX x, PIX y) { return pul[y * MAP_SIZE + x]; }

void BakeWithEachLight(void) {
  gfxInitialize(GFX_API_SWR, 0, 0, 32, 0, 0);
  struct Case {
    const char *strName;
    COLOR colPoint;  // 0: no point light
    COLOR colSunDiffuse, colSunAmbient;
    BOOL bSun;
    BOOL bAmbientOcclusion;
    UBYTE ubMargin;  // by which every open texel is brighter
  };
  // The sky light alone is darkened only by the occlusion of the box over
  // the texel, blurred, which leaves a milder difference than a shadow. Two
  // lights of half strength reach the margin of 192 only together.
  // clang-format off
  const Case acase[] = {
    {"point light",                              0x00FFFFFF, 0,          0,          FALSE, FALSE, 128},
    {"directional light with ambient occlusion", 0,          0x00FFFFFF, 0x00404040, TRUE,  TRUE,  128},
    {"sky light of a directional light only",    0,          0,          0x00FFFFFF, TRUE,  TRUE,  16},
    {"both lights at half strength",             0x007F7F7F, 0x007F7F7F, 0,          TRUE,  TRUE,  192},
  };
  // clang-format on
  for (const Case &c : acase) {
    Scene sc;
    sc.sc_ptbBaker->tb_bAmbientOcclusion = c.bAmbientOcclusion;
    sc.sc_ptbBaker->mdPostChange(&sc.sc_ptbBaker->tb_bAmbientOcclusion);
    CPointLightSource *ppl = nullptr;
    CDirectionalLightSource *pdl = nullptr;
    if (c.colPoint != 0) {
      ppl = new (mdGetType<CPointLightSource>()) CPointLightSource;
      ppl->ls_colDiffuse = c.colPoint;
      ppl->ls_colAmbient = 0;
      ppl->ls_fHotSpot = 20.0f;
      ppl->ls_fFallOff = 30.0f;
      ppl->as_qvRelPlacement = BakeAt(0, 0, 5);
      ppl->Initialize();
    }
    if (c.bSun) {
      pdl = new (mdGetType<CDirectionalLightSource>()) CDirectionalLightSource;
      pdl->ls_colDiffuse = c.colSunDiffuse;
      pdl->ls_colAmbient = c.colSunAmbient;
      pdl->ls_boxInfluence = {-50, -50, -50, 50, 50, 0};
      pdl->as_qvRelPlacement = BakeAt(0, 0, 10);
      pdl->Initialize();
    }

    const ULONG *pul = sc.Bake();
    ASSERT_NE(pul, nullptr) << c.strName;
    EXPECT_TRUE(sc.sc_ptexLightMap->HasFlag(TXF_LIGHTMAP)) << c.strName;
    // Under the box's centre against the plane's four corners.
    const COLOR colShadowed = Texel(pul, MAP_SIZE / 2, MAP_SIZE / 2);
    const COLOR acolOpen[4] = {Texel(pul, 1, 1), Texel(pul, MAP_SIZE - 2, 1), Texel(pul, 1, MAP_SIZE - 2),
                               Texel(pul, MAP_SIZE - 2, MAP_SIZE - 2)};
    for (COLOR colOpen : acolOpen) {
      EXPECT_GT(colRed(colOpen), colRed(colShadowed) + c.ubMargin)
          << c.strName << std::hex << ": open " << colOpen << ", shadowed " << colShadowed;
    }
    if (pdl != nullptr) memDeleteObject(pdl);
    if (ppl != nullptr) memDeleteObject(ppl);
  }
  gfxShutdown();
}
}  // namespace

TEST(LightMapBakeIntegration, TexelsUnderTheBoxAreDarkerThanOpenOnes) {
  ExpectInFreshProcess([] { EXPECT_EQ(engRunApplication(&BakeWithEachLight, "", 0, "notimer nozips"), 0); });
}
