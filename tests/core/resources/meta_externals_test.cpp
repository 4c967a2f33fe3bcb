#include "core/format/print.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/data_type.h"
#include "core/resources/meta_file_type.h"
#include "core/resources/resource_file.h"
#include "core/resources/stock.h"
#include "tests/core/resources/loader_test_support.h"
#include "tests/support/console_capture.h"
#include "tests/support/thrown_message.h"

#include <gtest/gtest.h>

// A resource of another type than the one a reference to it expects.
class COtherTestResource : public CResource {
public:
  MD_DECLARE_TYPE()
};

MD_DECLARATIONS(ResourceTest) {
  MD_CLASS(COtherTestResource, CResource, 1)
  MD_END_CLASS()
}

namespace {
class MetaLoaderExternals : public LoaderTest {
protected:
  // Saves "Ext/A.rsc", whose resource refers to a resource of "Ext/B.rsc";
  // returns that resource's ID in B.
  static INDEX SaveFileReferringToAnother(void) {
    CResourceFile *prfB = NewResourceFile("Ext/B.rsc");
    CTestResource *presB = NewTestResource();
    presB->tr_iValue = 7;
    prfB->AddResource(presB, -1);
    CResourceFile *prfA = NewResourceFile("Ext/A.rsc");
    CTestResource *presA = NewTestResource();
    presA->tr_presOther = presB;
    prfA->AddResource(presA, -1);
    prfB->Save();
    prfA->Save();
    const INDEX iID = presB->rs_iID;
    memDeleteObject(prfA);
    memDeleteObject(prfB);
    return iID;
  }
};
}  // namespace

// A resource of another file that is gone when the file is read again gets a
// new object of the expected type in its place, and the log says which.
TEST_F(MetaLoaderExternals, AMissingResourceOfAnotherFileIsStoodInForAndReported) {
  resCreateMetaFileType();
  const INDEX iID = SaveFileReferringToAnother();
  {
    CResourceFile *prfB = NewResourceFile("Ext/B.rsc");
    prfB->Save();
    memDeleteObject(prfB);
  }
  CConsoleCapture cc;
  Ptr<CResource> pres = resObtainResource(mdGetType<CTestResource>(), "Ext/A.rsc", "");
  ASSERT_NE(pres, nullptr);
  CTestResource *presOther = static_cast<CTestResource *>(pres.Get())->tr_presOther;
  ASSERT_NE(presOther, nullptr);
  EXPECT_EQ(presOther->tr_iValue, 0);
  EXPECT_STREQ(presOther->GetFileName().Text(), "Ext/B.rsc");
  const CString strLine = strPrintF("Resource Ext/B.rsc:%1 (CTestResource) not found.", iID);
  EXPECT_EQ(cc.Count(strLine.Text()), 1u);
}

// A resource of another file that has become something else refuses the read.
TEST_F(MetaLoaderExternals, AResourceOfAnotherFileOfTheWrongTypeRefusesTheRead) {
  resCreateMetaFileType();
  const INDEX iID = SaveFileReferringToAnother();
  {
    CResourceFile *prfB = NewResourceFile("Ext/B.rsc");
    COtherTestResource *pres = new (mdGetType<COtherTestResource>()) COtherTestResource;
    prfB->AddResource(pres, -1);
    ASSERT_EQ(pres->rs_iID, iID);
    prfB->Save();
    memDeleteObject(prfB);
  }
  const std::string strError = ThrownMessage([] { resObtainResource(mdGetType<CTestResource>(), "Ext/A.rsc", ""); });
  const CString strWant = strPrintF(
      "Wrong type of external object. Resource Ext/B.rsc:%1 (COtherTestResource) should have been CTestResource.", iID);
  EXPECT_NE(strError.find(strWant.Text()), std::string::npos) << strError;
}
