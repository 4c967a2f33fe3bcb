/*
 * Tests model drawing at two depths. ModelRenderTest fills the precache tables by hand and calls
 * mdlRenderPrecachedModels; ModelRenderModelTest hands RenderModel an instance with a
 * configuration, so precaching runs as well. In both, materials draw with the recording shader,
 * and the tests read back what it noted: order, matrix, fade, skinning and front-face flips. Much
 * of the state involved is global (the pass, the fade factor, the override and default shaders,
 * the rendering flags), so the tests also check or restore it after the draw.
 */
#include <gtest/gtest.h>

#include "core/errors/exception.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/type_operations.h"
#include "engine/hooks.h"
#include "engine/model/destruction.h"
#include "engine/model/edit_data_handler.h"
#include "engine/model/mesh.h"
#include "engine/model/model_configuration.h"
#include "engine/model/model_mutator.h"
#include "engine/model/model_rendering.h"
#include "engine/model/model_surface.h"
#include "engine/model/skeleton.h"
#include "engine/model/skinning_settings.h"
#include "engine/render/default_shader_args.h"
#include "engine/render/modifier_stack.h"
#include "engine/render/view_settings.h"
#include "engine/render/model_renderable.h"
#include "platform/gfx/fade_factor.h"
#include "platform/gfx/geometry_buffers.h"
#include "platform/gfx/shader_execution.h"
#include "platform/gfx/shader_streams.h"
#include "platform/gfx/vertex_buffers.h"
#include "tests/engine/model/model_render_support.h"
#include "tests/engine/model/model_test_support.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/scoped_hook.h"

namespace {
class ModelRenderTest : public ::testing::Test {
protected:
  std::unique_ptr<ScopedModelRenderLayer> mrt_pLayer;
  std::vector<CModelInstance *> mrt_apmi;
  std::vector<CRenderMesh *> mrt_aprm;

  void SetUp(void) override {
    RegisterModelTestTypes();
    mrt_pLayer = std::make_unique<ScopedModelRenderLayer>();
    // Four weights per vertex, hardware skinning allowed, all elements readable. The tests count
    // on these values unless they set their own.
    mdl_mpsPass = {4, TRUE, SEM_ALL};
  }
  // Instances go before the meshes, and the meshes before the layer they were made under. The
  // globals are put back last, for the tests that follow.
  void TearDown(void) override {
    for (CModelInstance *pmi : mrt_apmi) mdlDeleteModelInstance(pmi);
    for (CRenderMesh *prm : mrt_aprm) DeleteRenderMesh(prm);
    mrt_pLayer.reset();
    mdl_mpsPass = ModelPassState();
    mdl_bAllowRendering = 1;
  }
  // The fixture keeps the instance and deletes it in TearDown, so a test can pass the pointer on
  // without freeing it.
  CModelInstance *NewInstance(void) {
    mrt_apmi.push_back(mdlNewModelInstance());
    return mrt_apmi.back();
  }
  CRenderMesh *NewMesh(INDEX ctSurfaces, INDEX ctWeightMaps, CShaderPreset *psp) {
    mrt_aprm.push_back(NewTriangleRenderMesh(ctSurfaces, ctWeightMaps, psp));
    return mrt_aprm.back();
  }
  static CModelMutator *NewMutator(CModelInstance *pmi, CShaderPreset *psp, BOOL bCombine, BOOL bNoHierarchy) {
    CModelMutator *pmm = static_cast<CModelMutator *>(mdCreateObject(mdGetType<CModelMutator>()).mp_pvObject);
    pmm->mm_pmtrMaterial = psp;
    pmm->mm_bCombineMaterials = bCombine;
    pmm->mm_bNoHierarchyMaterials = bNoHierarchy;
    pmi->mi_pmmMutator = pmm;
    return pmm;
  }
  // Tags in the order of drawing, so comparing with an expected list checks the sequence as well
  // as the count.
  static std::vector<INDEX> DrawnTags(void) {
    std::vector<INDEX> ai;
    for (const ModelDraw &md : RecordedModelDraws()) ai.push_back(md.md_iTag);
    return ai;
  }
};
}  // namespace

TEST_F(ModelRenderTest, SkinnedByTheGraphicsLayerWhenTheMaterialHasRoom) {
  // The bone-matrix limit has to exceed the number of weight maps: 3 maps under a limit of 4 go to
  // the graphics layer, while 4 maps at the same limit are skinned by the processor. Without
  // animation or bones neither of them skins.
  struct Case {
    const char *strName;
    INDEX ctMaps;
    BOOL bHardwareAllowed, bAnimated;
    INDEX ctBones;
    BOOL bGraphics, bProcessor;
  };
  // clang-format off
  const Case ac[] = {
    {"3 maps under a limit of 4",    3, TRUE,  TRUE,  1, TRUE,  FALSE},
    {"4 maps at a limit of 4",       4, TRUE,  TRUE,  1, FALSE, TRUE},
    {"hardware skinning off",        3, FALSE, TRUE,  1, FALSE, TRUE},
    {"not animated: not skinned",    3, TRUE,  FALSE, 1, FALSE, FALSE},
    {"no bones: not skinned",        3, TRUE,  TRUE,  0, FALSE, FALSE},
  };
  // clang-format on
  Ptr<CShaderPreset> psp = NewRecordingMaterial(1, 4);
  for (const Case &c : ac) {
    SCOPED_TRACE(c.strName);
    RecordedModelDraws().clear();
    CRenderMesh *prm = NewMesh(1, c.ctMaps, psp);
    {
      // The tables must be emptied before the checks below, which look at what is left once
      // drawing is over.
      ScopedPrecacheTables spt;
      const INDEX iModel = spt.AddModel(NewInstance(), c.bAnimated, c.ctBones);
      spt.AddMesh(iModel, prm);
      mdl_mpsPass.mps_bHardwareSkinning = c.bHardwareAllowed;
      mdlRenderPrecachedModels();
    }
    ASSERT_EQ(RecordedModelDraws().size(), 1u);
    const ModelDraw &md = RecordedModelDraws()[0];
    // The 4 is the weights per vertex that SetUp put in the pass, not the number of weight maps,
    // which is 3 in the case that expects it.
    EXPECT_EQ(md.md_ctWeightsPerVertex, c.bGraphics ? 4 : 0);
    const ULONG ulMeshBuffer = prm->rm_avbVertexBuffers[0].vbh_vb->vb_ulBuffer;
    // Processor skinning writes its positions to a buffer of its own, so the shader sees another
    // buffer than the mesh's.
    EXPECT_EQ(md.md_ulPositions != ulMeshBuffer, c.bProcessor);
    // After the draw the graphics layer skins nothing, and no temporary
    // buffer or lock is left.
    EXPECT_EQ(shaGetWeightsPerVertex(), 0);
    // A temporary buffer that is gone has length 0. The mesh's own buffer is still there with 3
    // vertices of 32 bytes each, 96 in all.
    EXPECT_EQ(gfxGetBufferLength(md.md_ulPositions), c.bProcessor ? 0 : 96);
  }
}

TEST_F(ModelRenderTest, MutatorMaterialsReplaceOrFollowTheSurfaces) {
  // The first model added acts as the root, and its mutator also reaches the child's surfaces. Tag
  // 1 is the surface's material, 2 the root's and 3 the child's. A combining mutator draws after
  // the surface's own material, giving 1, 2 for each model; the child's material replaces the
  // root's only when its mutator has bNoHierarchy set.
  struct Case {
    const char *strName;
    BOOL bRootMutator, bCombine, bChildMutator, bNoHierarchy;
    std::vector<INDEX> aiExpected;  // root's surface, then the child's
  };
  // clang-format off
  const Case ac[] = {
    {"no mutator",                          FALSE, FALSE, FALSE, FALSE, {1, 1}},
    {"root's replaces",                     TRUE,  FALSE, FALSE, FALSE, {2, 2}},
    {"root's combined draws twice",         TRUE,  TRUE,  FALSE, FALSE, {1, 2, 1, 2}},
    {"child's own, not counted",            TRUE,  FALSE, TRUE,  FALSE, {2, 2}},
    {"child's own with no hierarchy",       TRUE,  FALSE, TRUE,  TRUE,  {2, 3}},
  };
  // clang-format on
  Ptr<CShaderPreset> pspSurface = NewRecordingMaterial(1, 0);
  Ptr<CShaderPreset> pspRoot = NewRecordingMaterial(2, 0);
  Ptr<CShaderPreset> pspChild = NewRecordingMaterial(3, 0);
  CRenderMesh *prm = NewMesh(1, 0, pspSurface);
  for (const Case &c : ac) {
    SCOPED_TRACE(c.strName);
    RecordedModelDraws().clear();
    CModelInstance *pmiRoot = NewInstance(), *pmiChild = NewInstance();
    if (c.bRootMutator) NewMutator(pmiRoot, pspRoot, c.bCombine, FALSE);
    if (c.bChildMutator) NewMutator(pmiChild, pspChild, FALSE, c.bNoHierarchy);
    ScopedPrecacheTables spt;
    spt.AddMesh(spt.AddModel(pmiRoot, FALSE, 0), prm);
    spt.AddMesh(spt.AddModel(pmiChild, FALSE, 0), prm);
    mdlRenderPrecachedModels();
    EXPECT_EQ(DrawnTags(), c.aiExpected);
  }
}

TEST_F(ModelRenderTest, EachMeshDrawsInItsModelSpaceFadeAndModifierLevels) {
  Ptr<CShaderPreset> psp = NewRecordingMaterial(1, 0);
  CRenderMesh *prm = NewMesh(2, 0, psp);
  CModelInstance *pmi = NewInstance();
  CCountingShaderModifier *pcsm = new (mdGetType<CCountingShaderModifier>()) CCountingShaderModifier;
  pmi->mi_psmlModifiers =
      static_cast<CShaderModifierList *>(mdCreateObject(mdGetType<CShaderModifierList>()).mp_pvObject);
  pmi->mi_psmlModifiers->sml_csmModifiers.Add(pcsm);
  {
    ScopedPrecacheTables spt;
    const INDEX iModel = spt.AddModel(pmi, FALSE, 0);
    // The fourth column of the matrix is the translation, so m[3] in the recorded draw is the 5
    // along x.
    mdlGetPrecachedModel(iModel).pm_mPlacement = {{1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7}};
    spt.AddMesh(iModel, prm, 0.25f);
    mdlRenderPrecachedModels();
  }
  ASSERT_EQ(RecordedModelDraws().size(), 2u);  // one per surface
  for (const ModelDraw &md : RecordedModelDraws()) {
    EXPECT_EQ(md.md_mModel.m[3], 5.0f);
    EXPECT_EQ(md.md_fFade, 0.25f);
  }
  // The 0.25 fade and the instance's modifiers hold for the mesh's draws only; anything left
  // behind would leak into whatever is drawn next.
  EXPECT_EQ(gfxGetFadeFactor(), 1.0f);
  EXPECT_EQ(shaGetModifierStack().Count(), 0);
  EXPECT_TRUE(mrt_pLayer->LayerDraws().empty());

  // The renderable updates the instance's modifiers before drawing.
  CModelInstance::UpdateModifiers(pmi, MTH_IDENTITY34);
  CModelInstance::UpdateModifiers(nullptr, MTH_IDENTITY34);
  // Exactly one update: neither the two draws above nor the call with a null instance adds to the
  // count.
  EXPECT_EQ(pcsm->csm_ctUpdates, 1);
  EXPECT_EQ(pcsm->csm_pmiLast, pmi);
}

TEST_F(ModelRenderTest, AModelWithoutAnyRenderMeshDrawsTheGreenBox) {
  struct Case {
    const char *strName;
    BOOL bMissing, bMesh, bOverride;
    size_t ctBoxes;
  };
  // clang-format off
  const Case ac[] = {
    {"only a mesh without render mesh", TRUE,  FALSE, FALSE, 1},
    {"another mesh drawable",           TRUE,  TRUE,  FALSE, 0},
    {"an override shader is set",       TRUE,  FALSE, TRUE,  0},
    {"no meshes at all",                FALSE, FALSE, FALSE, 0},
  };
  // clang-format on
  Ptr<CShaderPreset> psp = NewRecordingMaterial(1, 0, nullptr);
  CRecordingModelShader *pshOverride = nullptr;
  Ptr<CShaderPreset> pspOverride = NewRecordingMaterial(9, 0, &pshOverride);
  CRenderMesh *prm = NewMesh(1, 0, psp);
  for (const Case &c : ac) {
    SCOPED_TRACE(c.strName);
    // The old layer has to go first. A plain assignment would build the new one before destroying
    // the old, whose destructor would then undo what the new one had just installed.
    mrt_pLayer.reset();
    mrt_pLayer = std::make_unique<ScopedModelRenderLayer>();
    ScopedPrecacheTables spt;
    const INDEX iModel = spt.AddModel(NewInstance(), FALSE, 0);
    if (c.bMesh) spt.AddMesh(iModel, prm);
    if (c.bMissing) spt.AddMissingRenderMesh();
    if (c.bOverride) shaSetOverrideShader(pshOverride, pshOverride->sh_psaDefault);
    mdlRenderPrecachedModels();
    // Cleared before the ASSERT below, which would otherwise leave the test with the override
    // still set.
    shaSetOverrideShader(nullptr, nullptr);
    ASSERT_EQ(mrt_pLayer->LayerDraws().size(), c.ctBoxes);
    if (c.ctBoxes > 0) {
      const Box3f box = mrt_pLayer->ModelBox();  // the unit box where the model stands
      EXPECT_EQ(box.x0, -0.5f);
      EXPECT_EQ(box.y1, 0.5f);
    }
  }
}

namespace {
// A configuration showing one triangle mesh, as precaching finds it.
class ModelRenderModelTest : public ModelRenderTest {
protected:
  Ptr<CModelConfiguration> mrmt_pmc;
  Ptr<CShaderPreset> mrmt_psp;
  CRecordingModelShader *mrmt_psh = nullptr;

  // The render mesh is made directly rather than with NewMesh, so it is not in the list that the
  // base TearDown deletes. Its cull distance of 1000 is far above the 10 the tests pass to
  // RenderModel, so the mesh is not culled.
  void SetUp(void) override {
    ModelRenderTest::SetUp();
    mrmt_psp = NewRecordingMaterial(1, 0, &mrmt_psh);
    mrmt_pmc = new (mdGetType<CModelConfiguration>()) CModelConfiguration;
    CMesh *pmsh = new (mdGetType<CMesh>()) CMesh;
    pmsh->msh_prmRender = NewTriangleRenderMesh(1, 0, mrmt_psp.Get());
    pmsh->msh_prmRender->rm_fCullDistance = 1000.0f;
    mrmt_pmc->mc_amshMeshes.New(1);
    mrmt_pmc->mc_amshMeshes[0].mshi_spMesh = pmsh;
  }
  // The base deletes the instances first, as they still refer to the configuration and its
  // material.
  void TearDown(void) override {
    ModelRenderTest::TearDown();
    mrmt_pmc.Reset();
    mrmt_psp.Reset();
  }
  CModelInstance *NewModel(const Vector3f &vStretch) {
    CModelInstance *pmi = NewInstance();
    pmi->mi_pmcConfiguration = mrmt_pmc;
    pmi->mi_vStretch = vStretch;
    return pmi;
  }
};

// Claims that every object is being edited, which makes drawing take the path for edited
// destruction data.
class EditingEverything : public IModelEditDataHandler {
public:
  BOOL IsBeingEdited(CObject *) override { return TRUE; }
  void Release(CObject *pobj) override { memDeleteObject(pobj); }
};
}  // namespace

TEST_F(ModelRenderModelTest, MirroringFlipsTheFrontFaceForTheDrawOnly) {
  // Only an odd number of negative axes turns the triangles inside out. A stretch of -1, -1, 1 has
  // a positive product and needs no flip, although m[0] is -1; 2, 2, -2 gives -8 and is flipped
  // once before the draw and once more after it, 2 in all.
  struct Case {
    Vector3f vStretch;
    INDEX ctFlipsAtDraw, ctFlipsAfter;
    FLOAT fModelXX;
  };
  // clang-format off
  const Case ac[] = {
    {{1, 1, 1},   0, 0, 1},
    {{-1, 1, 1},  1, 2, -1},
    {{-1, -1, 1}, 0, 0, -1},
    {{2, 2, -2},  1, 2, 2},
  };
  // clang-format on
  for (const Case &c : ac) {
    RecordedModelDraws().clear();
    FrontFaceFlips() = 0;
    RenderModel(NewModel(c.vStretch), MTH_IDENTITY34, 10.0f, FALSE);
    ASSERT_EQ(RecordedModelDraws().size(), 1u) << c.vStretch.x;
    EXPECT_EQ(RecordedModelDraws()[0].md_ctFrontFaceFlips, c.ctFlipsAtDraw) << c.vStretch.x;
    EXPECT_EQ(RecordedModelDraws()[0].md_mModel.m[0], c.fModelXX) << c.vStretch.x;
    EXPECT_EQ(FrontFaceFlips(), c.ctFlipsAfter) << c.vStretch.x;
    EXPECT_EQ(mdlGetPrecachedModelCount(), 0);
  }
}

TEST_F(ModelRenderModelTest, NothingIsDrawnWhenRenderingIsOffOrTheModelHasNoConfiguration) {
  mdl_bAllowRendering = 0;
  mdlSetFadeLength(3.0f);  // precaching would clear it
  RenderModel(NewModel({1, 1, 1}), MTH_IDENTITY34, 10.0f, TRUE);
  EXPECT_TRUE(RecordedModelDraws().empty());
  // The 3 is still there, so RenderModel returned before it got to precaching.
  EXPECT_EQ(mdlGetFadeLength(), 3.0f);
  mdlSetFadeLength(-1.0f);
  mdl_bAllowRendering = 1;

  CCodeGuardCounter cgc;
  CModelInstance *pmi = NewInstance();
  RenderModel(pmi, MTH_IDENTITY34, 10.0f, TRUE);
  RenderModel(pmi, MTH_IDENTITY34, 10.0f, TRUE);
  // Two draws of the same instance without a configuration raise only one report.
  EXPECT_EQ(cgc.Count(), 1);
  EXPECT_TRUE(RecordedModelDraws().empty());
}

TEST_F(ModelRenderModelTest, AnEditedDestructionHolderDrawsTranslucentGrey) {
  EditingEverything ee;
  CScopedHook<IModelEditDataHandler *> sh(mdl_pehDestructionEditData, &ee);
  Ptr<CDestructionHolder> pdh = new (mdGetType<CDestructionHolder>()) CDestructionHolder;
  pdh->dh_pedhEditData = new (mdGetType<CEdtDestructionHolder>()) CEdtDestructionHolder;
  mrmt_pmc->mc_pdhDestructions = pdh;
  CRecordingModelShader *pshDefault = nullptr;
  Ptr<CShaderPreset> pspDefault = NewRecordingMaterial(7, 0, &pshDefault);
  // Held in a Ptr so that the engine's default shader stays referenced while the test's stands in
  // its place.
  Ptr<CShader> pshSaved = sha_pshDefaultShader;
  sha_pshDefaultShader = pshDefault;
  RenderModel(NewModel({1, 1, 1}), MTH_IDENTITY34, 10.0f, TRUE);
  sha_pshDefaultShader = pshSaved;
  // The configuration outlives this function, but the hooked handler does not. With this reference
  // dropped, pdh goes at the end of the test, before sh and ee, since locals are destroyed in
  // reverse order.
  mrmt_pmc->mc_pdhDestructions.Reset();
  ASSERT_EQ(RecordedModelDraws().size(), 1u);
  EXPECT_EQ(RecordedModelDraws()[0].md_iTag, 7);
  // Half-transparent alpha 0x80 over 0x5F in each colour channel. The shader records a fill only
  // for default arguments, so this also shows that the mesh's own material was not used.
  EXPECT_EQ(RecordedModelDraws()[0].md_colFrontFill, 0x805F5F5Fu);
  EXPECT_EQ(shaGetOverrideShader(), nullptr);
}

TEST_F(ModelRenderModelTest, AFailingDrawStillRestoresThePassAndTheFrontFace) {
  // These values differ from those of SetUp, so the checks below can tell a pass that was restored
  // from one left at the fixture's settings.
  mdl_mpsPass = {3, FALSE, SEM_POSITIONS};
  mrmt_psh->rms_bThrow = TRUE;
  EXPECT_THROW(RenderModel(NewModel({-1, 1, 1}), MTH_IDENTITY34, 10.0f, FALSE), QuorvelEngine::CException);
  EXPECT_EQ(mdl_mpsPass.mps_ctWeightsPerVertex, 3);
  EXPECT_FALSE(mdl_mpsPass.mps_bHardwareSkinning);
  EXPECT_EQ(mdl_mpsPass.mps_ulElementMask, ULONG(SEM_POSITIONS));
  // Mirroring along x flips once before the draw, and the second flip has to come while the
  // exception unwinds.
  EXPECT_EQ(FrontFaceFlips(), 2);
  EXPECT_EQ(mdlGetPrecachedModelCount(), 0);
  EXPECT_EQ(gfxGetFadeFactor(), 1.0f);
}

TEST_F(ModelRenderModelTest, BonesAreDrawnOnRequestAsMarkersOfTheirLength) {
  Ptr<CSkeleton> pskl = new (mdGetType<CSkeleton>()) CSkeleton;
  pskl->skl_aslodSkeletonLODs.New(1);
  CSkeletonLOD &slod = pskl->skl_aslodSkeletonLODs[0];
  SkeletonBone &sbRoot = slod.slod_asbBones.Push();
  sbRoot.sb_idName = IDENT::FromText("root");
  sbRoot.sb_fLength = 2.0f;
  SkeletonBone &sbTip = slod.slod_asbBones.Push();
  sbTip.sb_idName = IDENT::FromText("tip");
  sbTip.sb_idParent = IDENT::FromText("root");
  sbTip.sb_fLength = 0.5f;
  // Comes after both bones are in, since the tip names its parent by identifier.
  pskl->RebuildLookupTables();
  mrmt_pmc->mc_psklSkeletion = pskl;
  const ULONG ulFlags = ren_rs.rs_ulFlags;
  for (const BOOL bSkeleton : {FALSE, TRUE}) {
    mrt_pLayer.reset();
    mrt_pLayer = std::make_unique<ScopedModelRenderLayer>();
    // The bit is forced off or on in each round, so the result does not depend on the settings the
    // test started with.
    ren_rs.rs_ulFlags = RenderingSettingsFlags(bSkeleton ? (ulFlags | RSF_SKELETON) : (ulFlags & ~RSF_SKELETON));
    RenderModel(NewModel({1, 1, 1}), MTH_IDENTITY34, 10.0f, FALSE);
    // Three axes per bone, once faint and once solid.
    EXPECT_EQ(mrt_pLayer->LayerDraws().size(), bSkeleton ? 2u * 2u * 3u : 0u);
  }
  ren_rs.rs_ulFlags = RenderingSettingsFlags(ulFlags);
  // The last round drew the skeleton, so the box comes from its markers. The 2 is the root's
  // length; the tip's is only 0.5.
  if (!mrt_pLayer->LayerDraws().empty()) {
    const Box3f box = mrt_pLayer->ModelBox();  // the root's axes reach 2 along each
    EXPECT_FLOAT_EQ(box.x1, 2.0f);
    EXPECT_FLOAT_EQ(box.z1, 2.0f);
  }
  mrmt_pmc->mc_psklSkeletion.Reset();
}
