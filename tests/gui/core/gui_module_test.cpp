#include "gui/core/gui_module.h"

#include "core/meta/types/meta_global.h"
#include "core/modules/dynamic_module_symbols.h"
#include "core/modules/module.h"
#include "core/modules/service.h"
#include "tests/gui/core/gui_core_test_support.h"

namespace {
class GuiStartup : public GuiCoreTest {};
}  // namespace

TEST_F(GuiStartup, TheModuleRegistersItsClassesAndServices) {
  EXPECT_NE(CStaticSymbol::Find("DovuvaDuz_Startup_t"), nullptr);
  EXPECT_NE(CStaticSymbol::Find("DovuvaDuz_Cleanup"), nullptr);
  CModule *pmod = modFindModule("DovuvaDuz");
  ASSERT_NE(pmod, nullptr);
  EXPECT_NE(mdGetType<CGuiNode>(), nullptr);
  for (const char *strService : {"_svc_DovuvaDuz", "_svc_GuiObjectInterface", "_svc_GUILeeching", "_svc_GNodeMisc",
                                 "_svc_MetaFunctions", "_svc_SuperCommandRouter", "_svc_GlobalCommandRouter"}) {
    CMetaGlobal *pmg = mdFindMetaGlobal(strService);
    ASSERT_NE(pmg, nullptr) << strService;
    EXPECT_EQ(pmg->mg_pmodModule, pmod) << strService;
  }
}
