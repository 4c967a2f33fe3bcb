/*
 * Declares the test resource's members and registers the types the resource tests use.
 */
#include "tests/core/resources/resource_test_support.h"

#include "core/meta/types/declare.h"

MD_DECLARATIONS(ResourceTest) {
  MD_CLASS(CTestResource, CResource, 1)
    MD_MEMBER(INDEX, tr_iValue, 1, 0)
    MD_MEMBER(Ptr<CTestResource>, tr_presOther, 2, 0)
  MD_END_CLASS()
}

void RegisterResourceTestTypes(void) {
  static bool bDone = false;
  if (bDone) return;
  bDone = true;
  // Built-in types go first, and the update follows once both modules are declared.
  mdRegisterBuiltInTypes();
  mdProcessModuleDeclarations("Core");
  mdProcessModuleDeclarations("ResourceTest");
  mdUpdateDataTypes();
}
