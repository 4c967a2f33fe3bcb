/*
 * Checks that a meta container deletes its elements, last added first, both when it is cleared and
 * when it is itself deleted. Each element writes its name to the list behind Deleted() from its
 * destructor, and the tests compare that list.
 */
#include <string>
#include <vector>

#include "core/meta/types/create_by_type.h"
#include "core/meta/types/declare.h"
#include "gui/augments/commands/meta_container.h"
#include "tests/gui/augments/augment_fixture.h"

namespace {
// One list shared by the destructors and the tests; SetUp empties it.
std::vector<std::string> &Deleted(void) {
  static std::vector<std::string> astr;
  return astr;
}
}  // namespace

// An element that notes its deletion.
class CContainedRecord : public CObject {
public:
  MD_DECLARE_TYPE()
  std::string cr_strName;
  ~CContainedRecord(void) override { Deleted().push_back(cr_strName); }
};

MD_DECLARATIONS(GuiAugmentsTest) {
  MD_CLASS(CContainedRecord, CObject, 1)
  MD_END_CLASS()
}

namespace {
class MetaContainer : public ::testing::Test {
protected:
  void SetUp(void) override {
    // Comes first, as the tests look types up by class and by name.
    AugmentRegisterTestMetadata();
    Deleted().clear();
  }
  static void AddRecord(CMetaContainer &mc, const char *strName) {
    // Creation by type takes no name, so the name is set afterwards.
    CMetaPointer mp = mdCreateObject(mdGetType<CContainedRecord>());
    static_cast<CContainedRecord *>(mp.mp_pvObject)->cr_strName = strName;
    mc.Add(mp);
  }
};
}  // namespace

TEST_F(MetaContainer, ClearingDeletesTheElementsLastFirst) {
  CMetaContainer *pmc = new (mdGetType<CMetaContainer>()) CMetaContainer;
  for (const char *str : {"first", "second", "third"}) AddRecord(*pmc, str);
  pmc->Clear();
  EXPECT_EQ(Deleted(), (std::vector<std::string>{"third", "second", "first"}));
  EXPECT_EQ(pmc->Count(), 0);
  AddRecord(*pmc, "again");
  EXPECT_EQ(pmc->Count(), 1);
  // Deleted while it still holds an element, which must go with it.
  memDeleteObject(pmc);
  EXPECT_EQ(Deleted().back(), "again");
}

TEST_F(MetaContainer, ADragPayloadIsMadeAndDeletedByTypeName) {
  // The null object is enough here, since only the type is wanted from the name.
  const CMetaPointer mp = CMetaPointer::FromTypeName("CMetaContainer", nullptr);
  ASSERT_EQ(mp.mp_pdtType, mdGetType<CMetaContainer>());
  const CMetaPointer mpNew = mdCreateObject(mp.mp_pdtType);
  ASSERT_NE(mpNew.mp_pvObject, nullptr);
  CMetaContainer *pmc = static_cast<CMetaContainer *>(mpNew.mp_pvObject);
  AddRecord(*pmc, "path");
  AddRecord(*pmc, "other");
  mdDeleteObject(mpNew.mp_pdtType, pmc);
  EXPECT_EQ(Deleted(), (std::vector<std::string>{"other", "path"}));
}
