#pragma once
// What the resource tests share: a resource class of their own and the
// registration of the resource types.

#include <gtest/gtest.h>

#include <string>

#include "core/memory/memory.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/type_variable.h"
#include "core/meta/types/declarations.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/type_linking.h"
#include "core/resources/resource_file.h"
#include "tests/core/files/files_test_util.h"

class CTestResource : public CResource {
public:
  MD_DECLARE_TYPE()
  INDEX tr_iValue = 0;
  Ptr<CTestResource> tr_presOther;
  INDEX tr_ctFinalized = 0;  // not declared
  void Finalize(INDEX, const CString &) override { tr_ctFinalized++; }
};

// A resource on the engine heap, charged to its type.
inline CTestResource *NewTestResource(void) { return new (mdGetType<CTestResource>()) CTestResource; }
inline CResourceFile *NewResourceFile(const char *strName) {
  CResourceFile *prf = new (mdGetType<CResourceFile>()) CResourceFile;
  if (strName != nullptr) prf->SetFileName(strName);
  return prf;
}

// Registers the built-in, core and test types once per process.
void RegisterResourceTestTypes(void);

class ResourceTest : public ::testing::Test {
protected:
  void SetUp() override { RegisterResourceTestTypes(); }
};
