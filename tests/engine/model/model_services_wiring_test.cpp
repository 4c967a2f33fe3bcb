// The model resource services as Setup starts them: the engine's own start-up,
// run in a process of its own (the core and the engine register once per
// process).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/meta/types/create_by_name.h"
#include "core/objects/ptr.h"
#include "core/resources/browse_info.h"
#include "engine/core/engine_startup.h"
#include "engine/model/mesh.h"
#include "engine/model/model_configuration.h"
#include "engine/model/render_mesh.h"

namespace {
std::vector<std::string> g_astrFailures;

void Check(bool bHolds, const std::string &strWhat) {
  if (!bHolds) g_astrFailures.push_back(strWhat);
}

// The five texts of a registered file type, or "" when none is registered.
std::string FileType(const char *strClass) {
  CResourceBrowseInfo rbi;
  if (!resFindFileType(strClass, rbi, FALSE)) return "";
  return std::string(rbi.rbi_strDescription.Text()) + "|" + rbi.rbi_strPatterns.Text() + "|" +
         rbi.rbi_strDisplayName.Text();
}

void ServicesWiringMain(void) {
  Check(FileType("CSkeleton") == "Skeleton|*.skl|Skeleton",
        "Service.Skeleton registered '" + FileType("CSkeleton") + "'");
  Check(FileType("CDestructionHolder") == "Destruction|*.dtn|Destruction",
        "Service.Destruction registered '" + FileType("CDestructionHolder") + "'");
  Check(FileType("CMesh") == "Meshes|*.bmf|Mesh", "Service.Mesh registered '" + FileType("CMesh") + "'");
  // A mesh asked for by class name is the cube, with the material service's
  // default material.
  Ptr<CResource> pres = mdCreateObjectByTypeName(IDENT::FromText("CMesh"));
  CMesh *pmsh = dynamic_cast<CMesh *>(pres.Get());
  Check(pmsh != nullptr && pmsh->msh_prmRender != nullptr, "\"CMesh\" by class name is a mesh");
  if (pmsh == nullptr || pmsh->msh_prmRender == nullptr) return;
  CRenderMeshSurface *prms = pmsh->msh_prmRender->GetLOD(0)->GetSection(0)->GetSurface(0);
  Check(prms->rms_ctTriangles == 12 && prms->GetShaderPreset() != nullptr, "the default mesh is the cube");
  // A configuration by class name shows that cube; its fade distances are
  // derived when it is copied.
  Check(FileType("CModelConfiguration") == "Models|*.mdl|Model",
        "Service.ModelConfig registered '" + FileType("CModelConfiguration") + "'");
  Ptr<CResource> presModel = mdCreateObjectByTypeName(IDENT::FromText("CModelConfiguration"));
  CModelConfiguration *pmc = dynamic_cast<CModelConfiguration *>(presModel.Get());
  Check(pmc != nullptr && pmc->mc_amshMeshes.Count() == 1 &&
            CMesh::GetRenderMesh(pmc->mc_amshMeshes[0].mshi_spMesh) != nullptr,
        "\"CModelConfiguration\" by class name shows the default mesh");
  if (pmc == nullptr) return;
  Ptr<CResource> presCopy = resCloneResource(pmc);
  CModelConfiguration *pmcCopy = dynamic_cast<CModelConfiguration *>(presCopy.Get());
  Check(pmcCopy != nullptr && pmcCopy->mc_fMaxDistance == 3.0e38f && pmcCopy->mc_fFadeOutStart == 3.0e38f,
        "the copied default model is never faded");
}

void RunSetupStartup(void) {
  Check(engRunApplication(&ServicesWiringMain, "", 0, "notimer nozips") == 0, "the application ran");
  Check(FileType("CSkeleton").empty(), "Service.Skeleton removed its file type");
  Check(FileType("CDestructionHolder").empty(), "Service.Destruction removed its file type");
  Check(FileType("CMesh").empty(), "Service.Mesh removed its file type");
  Check(FileType("CModelConfiguration").empty(), "Service.ModelConfig removed its file type");
  for (const std::string &str : g_astrFailures) std::fprintf(stderr, "failed: %s\n", str.c_str());
  std::exit(g_astrFailures.empty() ? 0 : 1);
}
}  // namespace

TEST(SkeletonWiring, TheApplicationGroupRegistersSkeletonAndDestructionFiles) {
  const std::string strStyle = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunSetupStartup(), ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, strStyle);
}
