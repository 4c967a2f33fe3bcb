#include "core/modules/module.h"

#include "core/meta/types/builtin_types.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/types/meta_pointer.h"
#include "core/meta/types/type_linking.h"
#include "core/meta/types/type_derivation.h"
#include "core/meta/types/type_registry.h"
#include "core/modules/dynamic_module.h"
#include "core/modules/module_loader.h"

#include <gtest/gtest.h>
#include "tests/support/fresh_process.h"

namespace {
// A module record of a derived class, as a module with data of its own has.
class CGlueTestModule : public CModule {
public:
  MD_DECLARE_TYPE()
  INDEX gtm_iExtra = 7;
};
}  // namespace

// The block's names come from its line: in a namespace of their own they
// cannot meet a block that another file of the same compile unit opens on
// the same line.
namespace ModuleGlueDeclarations {
// clang-format off
MD_DECLARATIONS(ModuleGlueTest) {
  MD_CLASS(CGlueTestModule, CModule, 1)
  MD_END_CLASS()
}  // clang-format on
}  // namespace ModuleGlueDeclarations

TEST(ModuleRegistry, CreatedModulesAreFoundAndReceiveRegistrations) {
  // The module list before anything else created a module.
  ExpectInFreshProcess([] {
    EXPECT_EQ(modGetRegistrationModule(), nullptr);
    CModule *pmodA = modCreateModule("ModA");
    EXPECT_EQ(mdGetRegistrationModule(), pmodA);
    CMetaGlobal mg("mod_iTest", nullptr, -1, CDataTypeRef("INDEX"), nullptr, 0, nullptr);
    EXPECT_EQ(mg.mg_pmodModule, pmodA);
    modEndRegistration();
    EXPECT_EQ(mdGetRegistrationModule(), nullptr);
    CModule *pmodB = modCreateModule("ModB");
    modEndRegistration();
    EXPECT_EQ(modFindModule("ModA"), pmodA);
    EXPECT_EQ(modFindModule("ModB"), pmodB);
    EXPECT_EQ(modFindModule("moda"), nullptr);  // names are identifiers: case counts
    EXPECT_EQ(modFindModule(""), nullptr);
    EXPECT_EQ(modGetModuleCount(), 2);
    EXPECT_EQ(modGetModule(1), pmodB);
    EXPECT_EQ(modGetModule(2), nullptr);
  });
}

TEST(ModuleGlue, ModulesLoadersAndBeaconsAreMadeByType) {
  // The "Core" declarations are read once per process, as the program does.
  ExpectInFreshProcess([] {
    mdRegisterBuiltInTypes();
    modCreateModuleFileType();
    mdProcessModuleDeclarations("Core");
    mdUpdateDataTypes();
    const struct {
      CDataType *pdt;
      const char *strName;
    } aCases[] = {
        {mdGetType<CModule>(), "CModule"},
        {mdGetType<CModuleLoader>(), "CModuleLoader"},
        {mdGetType<CModuleBeacon>(), "CModuleBeacon"},
    };
    for (const auto &c : aCases) {
      ASSERT_NE(c.pdt, nullptr) << c.strName;
      EXPECT_EQ(mdFindDataTypeByName(c.strName), c.pdt);
      const CMetaPointer mp = mdCreateObject(c.pdt);
      ASSERT_NE(mp.mp_pvObject, nullptr) << c.strName;
      EXPECT_EQ(mdGetDynamicPointer(mp.mp_pdtType, mp.mp_pvObject).mp_pdtType, c.pdt) << c.strName;
      mdDeleteObject(mp.mp_pdtType, mp.mp_pvObject);
    }
    // A module record made by type has no name yet; a beacon made by type is
    // in no file.
    CModule *pmod = static_cast<CModule *>(mdCreateObject(mdGetType<CModule>()).mp_pvObject);
    EXPECT_EQ(pmod->mod_idName, IDENT());
    mdDeleteObject(mdGetType<CModule>(), pmod);
    CModuleBeacon *pmb = static_cast<CModuleBeacon *>(mdCreateObject(mdGetType<CModuleBeacon>()).mp_pvObject);
    EXPECT_EQ(pmb->rs_iID, -1);
    mdDeleteObject(mdGetType<CModuleBeacon>(), pmb);
    // Module records are resources, and a record of a derived class names
    // its own class wherever it is reached through the module's type.
    EXPECT_EQ(mdGetBaseClass(mdGetType<CModule>()), mdGetType<CResource>());
    modCreateModule("ModuleGlueTest");
    mdProcessModuleDeclarations("ModuleGlueTest");
    modEndRegistration();
    mdUpdateDataTypes();
    const CMetaPointer mpDerived = mdCreateObject(mdGetType<CGlueTestModule>());
    ASSERT_NE(mpDerived.mp_pvObject, nullptr);
    CModule *pmodDerived = static_cast<CGlueTestModule *>(mpDerived.mp_pvObject);
    EXPECT_EQ(static_cast<CGlueTestModule *>(pmodDerived)->gtm_iExtra, 7);
    EXPECT_EQ(mdGetDynamicPointer(mdGetType<CModule>(), pmodDerived).mp_pdtType, mdGetType<CGlueTestModule>());
    mdDeleteObject(mdGetType<CModule>(), pmodDerived);
  });
}
