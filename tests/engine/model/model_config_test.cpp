/*
 * Checks CModelConfiguration: fade distances, material overrides, finalizing for a platform,
 * saving, loading and copying, statistics and the default model. The fixture's helpers assemble a
 * configuration in memory from meshes, children and modifiers, and the tests then compare the
 * results with values worked out by hand. Most of them turn on ComputeFadeDistances, which
 * combines the levels of all meshes and children into a fade start, a fade end and a maximum
 * distance. It is called directly here, while loading and copying must run it by themselves.
 */
#include "engine/model/model_configuration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/meta/types/create_by_name.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/data_type.h"
#include "core/resources/main_thread_queue.h"
#include "core/resources/resource_file.h"
#include "engine/model/anim_set.h"
#include "engine/model/render_mesh.h"
#include "engine/render/default_shader.h"
#include "engine/render/shader_preset.h"
#include "tests/engine/model/model_test_support.h"
#include "tests/support/console_capture.h"
#include "tests/support/temp_tree.h"

namespace {
// Stands for no distance limit. It is a finite float, below the largest one of about 3.4e38, and
// the tests compare it exactly, so it has to be the same value the engine uses.
constexpr FLOAT INF = 3.0e38f;

class ModelConfigTest : public ::testing::Test {
protected:
  // Shared by all materials a test makes; TearDown drops the fixture's reference.
  Ptr<CShader> mct_pshDefault;
  void SetUp() override {
    RegisterModelTestTypes();
    mct_pshDefault = new (mdGetType<CDefaultShader>()) CDefaultShader;
  }
  void TearDown() override { mct_pshDefault.Reset(); }

  // A material drawn by the default shader with one front fill: an alpha
  // between 0 and 255 blends it.
  CShaderPreset *NewMaterial(BOOL bBlended) {
    CShaderPreset *psp = new (mdGetType<CShaderPreset>()) CShaderPreset;
    psp->sc_ascShaderConfigs.New(1);
    CShaderConfig &sc = psp->sc_ascShaderConfigs[0];
    sc.sc_pshShader = mct_pshDefault;
    CDefaultShaderArgs *pdsa = new (mdGetType<CDefaultShaderArgs>()) CDefaultShaderArgs;
    // The two colours differ only in the top byte, the alpha: 0x80 is 128 and blends, 0xFF is 255
    // and is opaque.
    pdsa->dsa_savcFrontFill.value = bBlended ? 0x80FFFFFF : 0xFFFFFFFF;
    sc.sc_pspParams = pdsa;
    return psp;
  }

  // A mesh with one level per maximum distance, each with one surface
  // "Srf" whose own material blends when the level's flag says so (no
  // material without a flag). Levels are named "LOD0", "LOD1", ...
  CMesh *NewMesh(const std::vector<FLOAT> &afMax, const std::vector<BOOL> &abBlended, FLOAT fFadeLength) {
    CMesh *pmsh = new (mdGetType<CMesh>()) CMesh;
    CRenderMesh *prm = static_cast<CRenderMesh *>(mdCreateObject(mdGetType<CRenderMesh>()).mp_pvObject);
    pmsh->msh_prmRender = prm;
    prm->rm_fFadeLength = fFadeLength;
    prm->rm_aMeshLODs.New(INDEX(afMax.size()));
    for (size_t i = 0; i < afMax.size(); i++) {
      CRenderMeshLOD &rml = prm->rm_aMeshLODs[INDEX(i)];
      rml.rml_idName = IDENT::FromText(("LOD" + std::to_string(i)).c_str());
      rml.rml_fMaxDistance = afMax[i];
      rml.rml_armsecSections.New(1);
      rml.rml_armsecSections[0].rmsec_amsrfSurfaces.New(1);
      CRenderMeshSurface &rms = rml.rml_armsecSections[0].rmsec_amsrfSurfaces[0];
      rms.rms_idName = IDENT::FromText("Srf");
      // Levels beyond the end of abBlended get no material and count as not blending. Tests that
      // save to a file pass an empty list for this reason.
      if (i < abBlended.size()) rms.SetShaderPreset(NewMaterial(abBlended[i]), nullptr);
    }
    return pmsh;
  }

  static CModelConfiguration *NewConfig(void) { return new (mdGetType<CModelConfiguration>()) CModelConfiguration; }
  static void AddMesh(CModelConfiguration &mc, CMesh *pmsh) {
    // The mesh goes to the end of the array, so the order of the AddMesh calls gives the iMesh
    // that AddModifier and FindMaterial take.
    const INDEX ct = mc.mc_amshMeshes.Count();
    mc.mc_amshMeshes.Resize(ct + 1);
    mc.mc_amshMeshes[ct].mshi_spMesh = pmsh;
  }
  static CModelConfigChild *AddChild(CModelConfiguration &mc, CModelConfiguration *pmcChild) {
    CModelConfigChild *pmcc =
        static_cast<CModelConfigChild *>(mdCreateObject(mdGetType<CModelConfigChild>()).mp_pvObject);
    // A null configuration is allowed and makes a child that shows nothing.
    pmcc->mcc_miChild.mi_pmcConfiguration = pmcChild;
    mc.mc_cmiChildren.Add(pmcc);
    return pmcc;
  }
  static CMeshModifier &AddModifier(CModelConfiguration &mc, INDEX iMesh, const char *strLOD, const char *strSurface,
                                    CShaderPreset *psp, EPlatform ePlatforms = EPlatform(-1)) {
    // A reference to the pointer, so that a list made here is stored in the mesh's entry. The list
    // is made with the first modifier; a mesh without any keeps a null pointer.
    CMeshModifierList *&pmml = mc.mc_amshMeshes[iMesh].mshi_pmmlModifiers;
    if (pmml == nullptr) {
      pmml = static_cast<CMeshModifierList *>(mdCreateObject(mdGetType<CMeshModifierList>()).mp_pvObject);
    }
    CMeshModifier &mm = pmml->mml_ammModifiers.Push();
    mm.mm_idMeshLOD = IDENT::FromText(strLOD);
    mm.mm_idSurface = IDENT::FromText(strSurface);
    mm.mm_pmtrMaterial = psp;
    // The platforms are a bit mask. The default of -1 has every bit set, so such a modifier
    // applies on every platform.
    mm.mm_ulPlatforms = ePlatforms;
    return mm;
  }
  static std::vector<FLOAT> Fades(const CModelConfiguration &mc) {
    // Every expected triple in the tests follows this order: start, end, maximum.
    return {mc.mc_fFadeOutStart, mc.mc_fFadeOutEnd, mc.mc_fMaxDistance};
  }
};
}  // namespace

TEST_F(ModelConfigTest, DefaultsAndRegistration) {
  Ptr<CModelConfiguration> pmc = NewConfig();
  EXPECT_EQ(mdGetType<CModelConfiguration>()->dt_slVersion, 12);
  EXPECT_EQ(pmc->mc_boxBoundingBox, (Box3f{-0.55f, -0.55f, -0.55f, 0.55f, 0.55f, 0.55f}));
  EXPECT_EQ(Fades(*pmc), (std::vector<FLOAT>{INF, INF, INF}));
  ASSERT_NE(pmc->mc_pmahAnimHost, nullptr);
  // Each configuration makes its own animation host, and the host points back to it. Loading and
  // copying have to keep this link right, as a later test checks.
  EXPECT_EQ(pmc->mc_pmahAnimHost->GetOwner(), pmc.Get());
  // The host's notifications count loaded bytes of its configuration.
  pmc->mc_pmahAnimHost->Notify(1000);
  pmc->mc_pmahAnimHost->Notify(24);
  EXPECT_EQ(pmc->rs_sqLoadedBytes, 1024);

  CMeshModifier mm;
  EXPECT_EQ(mm.mm_ulPlatforms, EPlatform(-1));
  // An empty level or surface name is shown as "<any>", in line with FindMaterial, where an empty
  // name matches everything.
  EXPECT_STREQ(mm.mdGetName().Text(), "<any>:<any>");
  mm.mm_idMeshLOD = IDENT::FromText("Far");
  mm.mm_idSurface = IDENT::FromText("Body");
  EXPECT_STREQ(mm.mdGetName().Text(), "Far:Body");
  CModelConfigChild mcc;
  EXPECT_STREQ(mcc.mdGetName().Text(), "Unnamed");
  mcc.mcc_bHidden = TRUE;
  EXPECT_STREQ(mcc.mdGetName().Text(), "Unnamed (hidden)");
}

// With levels to 20, 60 and 150, a blending middle level covers 20 to 60 and a fade length of 10
// covers 140 to 150. Both together give 20 to 150, while without a fade length the end stays at
// 60. When nothing blends, the start is the maximum less the fade length: 150 - 10 = 140, and 150
// - 400 is raised to 0.
TEST_F(ModelConfigTest, FadeDistancesFromLevelsAndMaterials) {
  const struct {
    const char *strName;
    std::vector<FLOAT> afMax;
    std::vector<BOOL> abBlended;
    FLOAT fFadeLength;
    std::vector<FLOAT> afExpected;  // start, end, maximum
  } aCases[] = {
      {"only the middle level blends, fade length 10", {20, 60, 150}, {FALSE, TRUE, FALSE}, 10, {20, 150, 150}},
      {"nothing blends, no fade length", {20, 60, 150}, {FALSE, FALSE, FALSE}, 0, {150, 150, 150}},
      {"nothing blends, fade length 10", {20, 60, 150}, {FALSE, FALSE, FALSE}, 10, {140, 150, 150}},
      {"a fade longer than the distance starts at 0", {20, 60, 150}, {FALSE, FALSE, FALSE}, 400, {0, 150, 150}},
      {"levels in any order", {150, 20, 60}, {FALSE, FALSE, TRUE}, 0, {20, 60, 150}},
      {"a render mesh without levels", {}, {}, 10, {INF, INF, INF}},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strName);
    Ptr<CModelConfiguration> pmc = NewConfig();
    AddMesh(*pmc, NewMesh(c.afMax, c.abBlended, c.fFadeLength));
    pmc->ComputeFadeDistances();
    EXPECT_EQ(Fades(*pmc), c.afExpected);
    // The mesh keeps its own values for the renderer.
    CRenderMesh *prm = pmc->mc_amshMeshes[0].mshi_spMesh->msh_prmRender;
    // A render mesh without levels is checked through the configuration only.
    if (!c.afMax.empty()) {
      EXPECT_EQ((std::vector<FLOAT>{prm->rm_fFadeOutStart, prm->rm_fFadeOutEnd, prm->rm_fCullDistance}), c.afExpected);
    }
  }
}

TEST_F(ModelConfigTest, FadeDistancesWithoutMeshesOrWithChildren) {
  Ptr<CModelConfiguration> pmc = NewConfig();
  pmc->ComputeFadeDistances();
  // The start is the smallest and the end the greatest value found, so with nothing to measure
  // they stay at INF and 0. The end of a new configuration is INF, so the 0 also shows that the
  // computation ran.
  EXPECT_EQ(Fades(*pmc), (std::vector<FLOAT>{INF, 0, INF}));
  // A mesh without render mesh and a child without configuration count for
  // nothing.
  AddMesh(*pmc, new (mdGetType<CMesh>()) CMesh);
  AddChild(*pmc, nullptr);
  pmc->ComputeFadeDistances();
  EXPECT_EQ(Fades(*pmc), (std::vector<FLOAT>{INF, 0, INF}));

  // A child's farther cull distance raises the parent's maximum, and the
  // child's own values are recomputed on the way.
  Ptr<CModelConfiguration> pmcParent = NewConfig();
  AddMesh(*pmcParent, NewMesh({20, 60, 150}, {FALSE, TRUE, FALSE}, 10));
  CModelConfiguration *pmcChild = NewConfig();
  AddMesh(*pmcChild, NewMesh({500}, {FALSE}, 0));
  // A stale value that must not survive. Were it used as it stands, the child would not extend the
  // parent's maximum of 150.
  pmcChild->mc_fMaxDistance = 7.0f;
  AddChild(*pmcParent, pmcChild);
  pmcParent->ComputeFadeDistances();
  EXPECT_EQ(Fades(*pmcChild), (std::vector<FLOAT>{500, 500, 500}));
  // The parent's own mesh gives 20, 150, 150 and the child gives 500, 500, 500. The smaller start
  // and the greater end and maximum are taken.
  EXPECT_EQ(Fades(*pmcParent), (std::vector<FLOAT>{20, 500, 500}));
}

TEST_F(ModelConfigTest, AModelAttachedToItselfEndsTheComputation) {
  Ptr<CModelConfiguration> pmc = NewConfig();
  AddMesh(*pmc, NewMesh({80}, {FALSE}, 0));
  CModelConfigChild *pmcc = AddChild(*pmc, pmc);
  CConsoleCapture cc;
  // Following the child leads back to the same configuration, so a plain walk down the children
  // would never end. The loop has to be reported once, and the result is that of the mesh alone.
  pmc->ComputeFadeDistances();
  EXPECT_EQ(cc.Count("attached to itself"), 1u);
  EXPECT_EQ(Fades(*pmc), (std::vector<FLOAT>{80, 80, 80}));
  // The child holds its parent: let it go so the configuration can.
  pmcc->mcc_miChild.mi_pmcConfiguration = nullptr;
}

TEST_F(ModelConfigTest, FindMaterialTakesTheFirstMatch) {
  Ptr<CModelConfiguration> pmc = NewConfig();
  AddMesh(*pmc, NewMesh({20, 60}, {FALSE, FALSE}, 0));
  AddMesh(*pmc, NewMesh({20}, {FALSE}, 0));
  Ptr<CShaderPreset> pspA = NewMaterial(FALSE), pspB = NewMaterial(FALSE), pspC = NewMaterial(TRUE);
  // The order of these calls is what the test is about: FindMaterial returns the first modifier
  // that fits, not the most specific one, so the third is hidden behind the first.
  AddModifier(*pmc, 0, "LOD1", "", pspA);
  AddModifier(*pmc, 0, "", "", pspB);
  AddModifier(*pmc, 0, "LOD1", "Srf", pspC);
  const struct {
    INDEX iMesh;
    const char *strLOD;
    const char *strSurface;
    CShaderPreset *pspExpected;
  } aCases[] = {
      {0, "LOD1", "Srf", pspA},     // the level's own modifier comes first
      {0, "LOD1", "Other", pspA},   // an empty surface name matches every surface
      {0, "LOD0", "Srf", pspB},     // the catch-all wins over the later, more specific one
      {1, "LOD0", "Srf", nullptr},  // a mesh without modifiers
  };
  for (const auto &c : aCases) {
    EXPECT_EQ(pmc->FindMaterial(c.iMesh, IDENT::FromText(c.strLOD), IDENT::FromText(c.strSurface)), c.pspExpected)
        << c.iMesh << " " << c.strLOD << ":" << c.strSurface;
  }
  // An override takes the place of the surface's material in the fading: a
  // blending override of the near level starts the fade at 0.
  AddModifier(*pmc, 1, "", "", pspC);
  pmc->ComputeFadeDistances();
  // Mesh 1 has a single level from 0 to 20, and the override makes it blend over that whole range.
  EXPECT_EQ(pmc->mc_amshMeshes[1].mshi_spMesh->msh_prmRender->rm_fFadeOutStart, 0.0f);
  // Mesh 0 keeps opaque materials and gives 60, 60, 60, while mesh 1 gives 0, 20, 20. Together
  // they make 0, 60, 60.
  EXPECT_EQ(Fades(*pmc), (std::vector<FLOAT>{0, 60, 60}));
}

TEST_F(ModelConfigTest, FinalizingKeepsTheModifiersOfThePlatform) {
  Ptr<CModelConfiguration> pmc = NewConfig();
  AddMesh(*pmc, NewMesh({20}, {FALSE}, 0));
  AddMesh(*pmc, NewMesh({20}, {FALSE}, 0));
  Ptr<CShaderPreset> pspPC = NewMaterial(FALSE);
  AddModifier(*pmc, 0, "A", "", pspPC, PLA_PC);
  AddModifier(*pmc, 0, "B", "", nullptr, PLA_XBOX);
  AddModifier(*pmc, 0, "C", "", nullptr, EPlatform(-1));
  AddModifier(*pmc, 0, "D", "", pspPC, PLA_PC);
  AddModifier(*pmc, 1, "E", "", pspPC, PLA_PC);
  // B names this platform and C names all of them, so these two stay, in their old order. A, D and
  // E are for the PC only; E was the only modifier of mesh 1, whose list stays in place but empty.
  pmc->Finalize(PLA_XBOX, CString("model.mdl"));
  std::vector<std::string> astr;
  for (INDEX iMesh = 0; iMesh < 2; iMesh++) {
    CStaticStackArray<CMeshModifier> &amm = pmc->mc_amshMeshes[iMesh].mshi_pmmlModifiers->mml_ammModifiers;
    for (INDEX i = 0; i < amm.Count(); i++) astr.push_back(amm[i].mm_idMeshLOD.GetText());
    astr.push_back("|");
  }
  EXPECT_EQ(astr, (std::vector<std::string>{"B", "C", "|", "|"}));
  // The dropped modifiers let their material go.
  EXPECT_EQ(pspPC->GetRefCount(), 1);
}

TEST_F(ModelConfigTest, ReadingSchedulesAndCopyingRunsTheComputation) {
  CTempTree tt;
  const std::string strPath = tt.Path("model.mdl");
  {
    CModelConfiguration *pmc = NewConfig();
    // Materials of shaders outside files do not go into files.
    AddMesh(*pmc, NewMesh({20, 60, 150}, {}, 10));
    // The modifier has no material for the same reason, and serves only to show that the modifier
    // list is read back.
    AddModifier(*pmc, 0, "LOD2", "", nullptr);
    AddChild(*pmc, nullptr)->mcc_idName = IDENT::FromText("Gun");
    SaveResourceFile(strPath, pmc);
  }
  // Tests run on the main thread: the posted task runs at once.
  CResourceFile *prf = LoadResourceFile(strPath);
  ASSERT_NE(prf, nullptr);
  CModelConfiguration *pmcRead = dynamic_cast<CModelConfiguration *>(prf->rf_crsShared[0]);
  ASSERT_NE(pmcRead, nullptr);
  // Nothing may be left waiting in the queue, or the distances below would not be computed yet.
  EXPECT_EQ(resCountMainThreadTasks(), 0);
  // The configuration was saved without computing anything, so its distances were still INF. The
  // 140, which is 150 less the fade length of 10, can only come from the computation after
  // reading.
  EXPECT_EQ(Fades(*pmcRead), (std::vector<FLOAT>{140, 150, 150}));
  EXPECT_EQ(pmcRead->mc_pmahAnimHost->GetOwner(), pmcRead);
  ASSERT_EQ(pmcRead->mc_cmiChildren.Count(), 1);
  CModelInstance &miChild = pmcRead->mc_cmiChildren[0]->mcc_miChild;
  // The animation queue points back to the instance it is part of. This address differs for each
  // loaded or copied object, so it has to be set anew; a plain copy would point into the source.
  EXPECT_EQ(miChild.mi_aqAnimQueue.maq_pmiModel, &miChild);
  EXPECT_EQ(pmcRead->mc_amshMeshes[0].mshi_pmmlModifiers->mml_ammModifiers.Count(), 1);

  // A copy computes at once and owns its own host.
  pmcRead->mc_fFadeOutStart = -5.0f;
  Ptr<CResource> pCopy = resCloneResource(pmcRead);
  CModelConfiguration *pmcCopy = dynamic_cast<CModelConfiguration *>(pCopy.Get());
  ASSERT_NE(pmcCopy, nullptr);
  // The source's start was set to -5 just before cloning, so a copy that took over the values
  // without computing would show -5 here.
  EXPECT_EQ(Fades(*pmcCopy), (std::vector<FLOAT>{140, 150, 150}));
  ASSERT_NE(pmcCopy->mc_pmahAnimHost, pmcRead->mc_pmahAnimHost);
  EXPECT_EQ(pmcCopy->mc_pmahAnimHost->GetOwner(), pmcCopy);
  CModelInstance &miCopied = pmcCopy->mc_cmiChildren[0]->mcc_miChild;
  EXPECT_EQ(miCopied.mi_aqAnimQueue.maq_pmiModel, &miCopied);
  memDeleteObject(prf);
}

TEST_F(ModelConfigTest, StatisticsCountWhatTheFileHolds) {
  Ptr<CModelConfiguration> pmc = NewConfig();
  AddMesh(*pmc, NewMesh({20, 60}, {FALSE, FALSE}, 0));
  AddMesh(*pmc, NewMesh({30}, {FALSE}, 0));
  // A mesh of another file shows in the mesh count only.
  CResourceFile *prfOther = new (mdGetType<CResourceFile>()) CResourceFile;
  prfOther->SetFileName("Other.bmf");
  CMesh *pmshOther = NewMesh({10, 20, 30, 40}, {FALSE, FALSE, FALSE, FALSE}, 0);
  // Being a resource of another file is what keeps this mesh's four levels out of the level
  // columns.
  prfOther->AddResource(pmshOther, -1);
  AddMesh(*pmc, pmshOther);
  AddChild(*pmc, nullptr);
  CSkeleton *pskl = new (mdGetType<CSkeleton>()) CSkeleton;
  pskl->skl_aslodSkeletonLODs.New(2);
  pskl->skl_aslodSkeletonLODs[0].slod_fMaxDistance = 50.0f;
  pskl->skl_aslodSkeletonLODs[0].slod_asbBones.Push();
  pskl->skl_aslodSkeletonLODs[0].slod_asbBones.Push();
  pskl->skl_aslodSkeletonLODs[1].slod_fMaxDistance = 100.0f;
  pskl->skl_aslodSkeletonLODs[1].slod_asbBones.Push();
  pmc->mc_psklSkeletion = pskl;
  CAnimSet *pas = new (mdGetType<CAnimSet>()) CAnimSet;
  pmc->mc_pmahAnimHost->ah_aasiAnimSets.New(1);
  pmc->mc_pmahAnimHost->ah_aasiAnimSets[0].asi_pasAnimSet = pas;

  CResourceUsageInfo rui;
  // The level column joins the meshes, and the level number starts again at 0 for each: two levels
  // of the first mesh and one of the second give "[0:1][1:1][0:1]". The mesh count is 3, as it
  // includes the mesh of the other file. For the skeleton, "[0:(50m)-2]" reads as level 0, up to
  // 50 m, with 2 bones.
  pmc->GetUsageInfo(rui);
  EXPECT_STREQ(rui.rui_strCSVFile.Text(), "ModelRelated.csv");
  const std::vector<std::string> astr = Fields(rui.rui_strValues);
  ASSERT_EQ(astr.size(), 16u);
  // clang-format off
  const struct { size_t iField; const char *strValue; } aExpected[] = {
    {1, "1"}, {2, "3"}, {3, "1"}, {4, "[0:1][1:1][0:1]"}, {12, "2"}, {13, "[0:(50m)-2][1:(100m)-1]"}, {14, "1"}};
  // clang-format on
  for (const auto &e : aExpected) EXPECT_EQ(Trimmed(astr[e.iField]), e.strValue) << e.iField;
  EXPECT_GT(std::stod(astr[0]), 0.0);
  EXPECT_GT(std::stod(astr[15]), 0.0);

  // The source files: each mesh's source text with ".lwo", quoted.
  CString strSources;
  // The other file's mesh is listed here as well, hence three names. None of the meshes has edit
  // data, so each source text is empty and only the ending is left.
  pmc->GetSourceFileName(strSources);
  EXPECT_STREQ(strSources.Text(), "\".lwo\" \".lwo\" \".lwo\"");
  // The configuration refers to a mesh of prfOther, so it has to go before that file is deleted.
  pmc.Reset();
  memDeleteObject(prfOther);
}

TEST_F(ModelConfigTest, ByClassNameItShowsTheDefaultMesh) {
  // The default model gets its mesh by class name. The fixture does not register this callback, so
  // the test does so for just this one call.
  mdRegisterCreateCallback(IDENT::FromText("CMesh"), &mdlCreateDefaultMesh);
  Ptr<CResource> pres = mdlNewModelConfiguration(IDENT::FromText("CModelConfiguration"));
  mdUnregisterCreateCallback(IDENT::FromText("CMesh"), &mdlCreateDefaultMesh);
  CModelConfiguration *pmc = dynamic_cast<CModelConfiguration *>(pres.Get());
  ASSERT_NE(pmc, nullptr);
  ASSERT_EQ(pmc->mc_amshMeshes.Count(), 1);
  EXPECT_NE(CMesh::GetRenderMesh(pmc->mc_amshMeshes[0].mshi_spMesh), nullptr);
  EXPECT_EQ(pmc->mc_amshMeshes[0].mshi_pmmlModifiers, nullptr);
}

namespace {
// Adds nothing to the fixture; it gives the test below a suite name of its own while keeping the
// helpers.
class ConfigurationSharing : public ModelConfigTest {};
}  // namespace

// Forty levels, each showing the next one twice: the fade computation on
// loading measures every configuration once, not once for each of the 2^40
// paths down to the last.
TEST_F(ConfigurationSharing, ALatticeOfChildrenIsMeasuredOnceOnLoading) {
  CTempTree tt;
  const std::string strPath = tt.Path("lattice.mdl");
  {
    // Built from the bottom up: this is the only configuration with a mesh, and each pass wraps
    // the previous one in a new parent that names it twice.
    CModelConfiguration *pmcNext = NewConfig();
    AddMesh(*pmcNext, NewMesh({20, 60, 150}, {}, 10));
    for (INDEX i = 0; i < 40; i++) {
      CModelConfiguration *pmc = NewConfig();
      AddChild(*pmc, pmcNext);
      AddChild(*pmc, pmcNext);
      pmcNext = pmc;
    }
    SaveResourceFile(strPath, pmcNext);
  }
  CResourceFile *prf = LoadResourceFile(strPath);
  ASSERT_NE(prf, nullptr);
  CModelConfiguration *pmcRead = dynamic_cast<CModelConfiguration *>(prf->GetDefaultResource().Get());
  ASSERT_NE(pmcRead, nullptr);
  // The upper levels have no meshes, so the values of the lowest configuration come up through all
  // forty unchanged.
  EXPECT_EQ(Fades(*pmcRead), (std::vector<FLOAT>{140, 150, 150}));
  // Both children show the same configuration, which has its own values.
  ASSERT_EQ(pmcRead->mc_cmiChildren.Count(), 2);
  CModelConfiguration *pmcChild = pmcRead->mc_cmiChildren[0]->mcc_miChild.GetConfiguration();
  // The same pointer in both children shows that the file stored the shared configuration once and
  // did not split it into two copies on loading.
  EXPECT_EQ(pmcRead->mc_cmiChildren[1]->mcc_miChild.GetConfiguration(), pmcChild);
  EXPECT_EQ(Fades(*pmcChild), (std::vector<FLOAT>{140, 150, 150}));
  memDeleteObject(prf);
}
