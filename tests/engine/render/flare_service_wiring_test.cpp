// The flare configurations as Setup starts them: the engine's own start-up,
// run in a process of its own.

#include <gtest/gtest.h>

#include <string>

#include "core/memory/memory.h"
#include "core/meta/files/object_files.h"
#include "core/resources/browse_info.h"
#include "core/resources/resource_file.h"
#include "core/resources/stock.h"
#include "engine/core/engine_startup.h"
#include "engine/render/lens_flares.h"
#include "platform/textures/static_texture.h"
#include "tests/support/fresh_process.h"
#include "tests/support/temp_tree.h"

namespace {
// Passed to engRunApplication as the application's main routine, so it finds the type and file
// pattern that start-up registered and registers nothing itself. It returns void because a failing
// ASSERT macro returns from the function it stands in.
void FlareWiringMain(void) {
  CResourceBrowseInfo rbi;
  ASSERT_TRUE(resFindFileType("CFlareConfiguration", rbi, FALSE));
  EXPECT_EQ(rbi.rbi_strPatterns, "*.lfx");

  CTempTree tt;
  const std::string strPath = "$" + tt.Path("glare.lfx");
  {
    CResourceFile *prf = new (mdGetType<CResourceFile>()) CResourceFile;
    prf->SetFileName(strPath.c_str());
    CFlareConfiguration *pfc = new (mdGetType<CFlareConfiguration>()) CFlareConfiguration;
    pfc->fc_afpParts.New(2);
    // The two parts get different fields set, so a load that swaps them or loses one of these
    // values is noticed.
    pfc->fc_afpParts[0].fp_fOffset = 0.25f;
    pfc->fc_afpParts[1].fp_ulFlags = FlareFlags(FLF_FADEBYSIZE | FLF_FADEOFFCENTER);
    pfc->fc_afpParts[1].fp_colColor = 0x80402010;
    prf->AddResource(pfc, -1);
    mdSaveObjectToFile(strPath.c_str(), CMetaPointer(mdGetType<CResourceFile>(), prf));
    // The written object goes before the load, so the checks below read what came back from the
    // file.
    memDeleteObject(prf);
  }
  // The smart pointer has to outlive the raw pointer taken from it below.
  Ptr<CResource> pres = resObtainResourceNow(mdGetType<CFlareConfiguration>(), strPath.c_str(), "");
  CFlareConfiguration *pfc = dynamic_cast<CFlareConfiguration *>(pres.Get());
  ASSERT_NE(pfc, nullptr);
  ASSERT_EQ(pfc->fc_afpParts.Count(), 2);
  EXPECT_EQ(pfc->fc_afpParts[0].fp_fOffset, 0.25f);
  EXPECT_EQ(ULONG(pfc->fc_afpParts[1].fp_ulFlags), ULONG(FLF_FADEBYSIZE | FLF_FADEOFFCENTER));
  EXPECT_EQ(pfc->fc_afpParts[1].fp_colColor, 0x80402010u);
}
}  // namespace

TEST(FlareServiceWiring, ApplicationStartUpRegistersFlareFiles) {
  ExpectInFreshProcess([] {
    // By the time this returns the services have stopped, so the lookup that follows checks that
    // the registration was undone as well.
    EXPECT_EQ(engRunApplication(&FlareWiringMain, "", 0, "notimer nozips"), 0);
    CResourceBrowseInfo rbi;
    EXPECT_FALSE(resFindFileType("CFlareConfiguration", rbi, FALSE)) << "removed when the service stops";
  });
}
