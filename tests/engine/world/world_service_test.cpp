// The real start-up: the engine's own start registers the world file type
// through the "World" service.

#include "core/meta/types/meta_global.h"
#include "core/modules/service.h"
#include "core/resources/browse_info.h"
#include "engine/core/engine_startup.h"

#include <gtest/gtest.h>

namespace {
BOOL g_bWorldRunning = FALSE;
BOOL g_bFileTypeFound = FALSE;
CResourceBrowseInfo g_rbi;

void CheckingMain(void) {
  CService *psvc = svcFindService(IDENT::FromText("Service.World"));
  g_bWorldRunning = psvc != nullptr && (psvc->svc_ulFlags & SVCF_RUNNING) && psvc->svc_iRunLevel == 11 &&
                    psvc->svc_iPriority == 100 && psvc->svc_idGroup == IDENT::FromText("Group.Application");
  g_bFileTypeFound = resFindFileType("CWorld", g_rbi, FALSE);
}
}  // namespace

TEST(WorldService, StartupRegistersTheWorldFileType) {
  EXPECT_EQ(engRunApplication(&CheckingMain, "", 0, "notimer nozips"), 0);
  EXPECT_TRUE(g_bWorldRunning);
  ASSERT_TRUE(g_bFileTypeFound);
  EXPECT_STREQ(g_rbi.rbi_strDescription.Text(), "Worlds");
  EXPECT_STREQ(g_rbi.rbi_strPatterns.Text(), "*.wld");
  EXPECT_STREQ(g_rbi.rbi_strCreatableClasses.Text(), "CWorld");
  EXPECT_STREQ(g_rbi.rbi_strDisplayName.Text(), "World");
  EXPECT_NE(mdFindMetaGlobal("_svc_World"), nullptr);
  // Shut down, the service stopped and took the entry away.
  CResourceBrowseInfo rbi;
  EXPECT_FALSE(resFindFileType("CWorld", rbi, FALSE));
}
