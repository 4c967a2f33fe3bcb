#include "core/modules/module.h"

#include "core/meta/types/meta_global.h"

#include <gtest/gtest.h>
#include "tests/support/fresh_process.h"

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
