#include "gui/core/gui_module.h"

#include <cxxabi.h>

#include <cstdlib>
#include <string>

#include "core/meta/types/declared_type_notes.h"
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

namespace {
class GuiClassesRegistered : public GuiCoreTest {};

// The C++ name of a noted class, readable.
std::string ClassName(const CDeclaredTypeNote &dtn) {
  int iStatus = 0;
  char *strDemangled = abi::__cxa_demangle(dtn.dtn_ptiClass->name(), nullptr, nullptr, &iStatus);
  const std::string str = iStatus == 0 && strDemangled != nullptr ? strDemangled : dtn.dtn_ptiClass->name();
  std::free(strDemangled);
  return str;
}
}  // namespace

// Every class of the GUI that declares its type answers it once the module
// registered: none was left out of the declaration blocks. The classes note
// themselves, so a new one is checked without being listed here.
TEST_F(GuiClassesRegistered, EveryDeclaredClassAnswersItsDataType) {
  // The GUI's folder, beside the tests' own.
  const std::string strThis = __FILE__;
  const std::string strGui = strThis.substr(0, strThis.rfind("/tests/gui/")) + "/gui/";
  INDEX ctChecked = 0;
  BOOL bSawNode = FALSE;
  for (const CDeclaredTypeNote *pdtn = mdGetDeclaredTypeNotes(); pdtn != nullptr; pdtn = pdtn->dtn_pdtnNext) {
    if (std::string(pdtn->dtn_strFile).rfind(strGui, 0) != 0) continue;
    ctChecked++;
    EXPECT_NE(*pdtn->dtn_ppdtType, nullptr) << ClassName(*pdtn) << " in " << pdtn->dtn_strFile;
    if (pdtn->dtn_ppdtType == &md_pdtTypeOf<CGuiNode>) bSawNode = TRUE;
  }
  EXPECT_TRUE(bSawNode);
  EXPECT_GT(ctChecked, 100);
}
