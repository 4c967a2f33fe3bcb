/*
 * Checks the list of browsable file types: registering, looking up, unregistering and listing
 * entries. The fixture starts the list and registers CResource before CText, and the tests build
 * on that order. The last test uses no fixture, so it runs with the list never started.
 */
#include "core/resources/browse_info.h"

#include "core/resources/text.h"
#include "tests/core/resources/resource_test_support.h"

namespace {
class ResourceBrowseInfoTest : public ResourceTest {
protected:
  void SetUp() override {
    ResourceTest::SetUp();
    resStartBrowseInfo();
    resRegisterFileType("CResource", "Resource", "*.rsc", "CResource", "Resource");
    resRegisterFileType("CText", "Text", "*.txt;*.ssc", "CText", "Text");
  }
  void TearDown() override { resStopBrowseInfo(); }
};
}  // namespace

TEST_F(ResourceBrowseInfoTest, FindingByClassAndNearestBase) {
  CResourceBrowseInfo rbi;
  // Class names are compared without regard to case.
  EXPECT_TRUE(resFindFileType("ctext", rbi, FALSE));
  EXPECT_STREQ(rbi.rbi_strPatterns.Text(), "*.txt;*.ssc");

  rbi.rbi_strDisplayName = "kept";
  // An exact lookup that fails still fills the info with a catch-all for the class asked for, but
  // leaves the display name alone, hence the marker set before it.
  EXPECT_FALSE(resFindFileType("CTestResource", rbi, FALSE));
  EXPECT_STREQ(rbi.rbi_strClassName.Text(), "CTestResource");
  EXPECT_STREQ(rbi.rbi_strDescription.Text(), "All resources");
  EXPECT_STREQ(rbi.rbi_strPatterns.Text(), "*.*");
  EXPECT_STREQ(rbi.rbi_strCreatableClasses.Text(), "*");
  EXPECT_STREQ(rbi.rbi_strDisplayName.Text(), "kept");

  // Of several bases, the one registered last.
  EXPECT_TRUE(resFindFileType("CTestResource", rbi, TRUE));
  EXPECT_STREQ(rbi.rbi_strClassName.Text(), "CResource");
  // Both registered bases now fit CTestResource. The later entry wins although CResource is the
  // nearer base, so registration order decides.
  resRegisterFileType("CSmartObject", "Objects", "", "", "Object");
  EXPECT_TRUE(resFindFileType("CTestResource", rbi, TRUE));
  EXPECT_STREQ(rbi.rbi_strClassName.Text(), "CSmartObject");
  EXPECT_FALSE(resFindFileType("NoSuchClass", rbi, TRUE));
}

TEST_F(ResourceBrowseInfoTest, UnregisteringRemovesOnlyTheFirstEqualEntry) {
  resRegisterFileType("CText", "Text", "*.txt;*.ssc", "CText", "Text");
  resUnregisterFileType("CText", "Text", "*.txt", "CText", "Text");  // differs: nothing
  // All five fields must match, ignoring case. Of CResource, CText, CText, one CText goes and two
  // entries stay.
  resUnregisterFileType("ctext", "TEXT", "*.TXT;*.SSC", "ctext", "text");
  CStaticStackArray<CResourceBrowseInfo> arbi;
  resListFileTypes(arbi);
  ASSERT_EQ(arbi.Count(), 2);
  EXPECT_STREQ(arbi[0].rbi_strClassName.Text(), "CResource");
  EXPECT_STREQ(arbi[1].rbi_strClassName.Text(), "CText");
}

TEST_F(ResourceBrowseInfoTest, DerivedEntriesLeaveOutTheClassItself) {
  // An entry whose class has no known type must not end up in, or upset, the derived list.
  resRegisterFileType("NoSuchClass", "Unknown", "*.x", "", "Unknown");
  CStaticStackArray<CResourceBrowseInfo> arbi;
  resListDerivedFileTypes("CResource", arbi);
  ASSERT_EQ(arbi.Count(), 1);
  EXPECT_STREQ(arbi[0].rbi_strClassName.Text(), "CText");
}

TEST(ResourceBrowseInfo, WithoutTheRegistryNothingHappens) {
  CResourceBrowseInfo rbi;
  resRegisterFileType("CText", "Text", "", "", "Text");
  EXPECT_FALSE(resFindFileType("CText", rbi, TRUE));
  EXPECT_STREQ(rbi.rbi_strPatterns.Text(), "*.*");
}
