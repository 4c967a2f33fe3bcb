/*
 * Checks how a resource path is split into a file name and a resource name, joined back into text
 * and compared. The path tests need no set-up, while the record tests call
 * AugmentRegisterTestMetadata first, because they look types up by name or create records through
 * their data type. The last test fills a shared object list with objects that count their own
 * release, then checks what the list offers and that deleting the record lets go of them.
 */
#include "gui/dialogs/resources/resource_path.h"

#include "core/meta/types/data_type.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/type_registry.h"
#include "gui/dialogs/resources/resource_records.h"
#include "tests/gui/augments/augment_fixture.h"

#include <gtest/gtest.h>

TEST(ResourcePathText, ParsesAtTheFirstBar) {
  const struct {
    const char *strText;
    const char *strFileName;
    const char *strName;
  } acase[] = {
      {"Models/Box.mdl|Lid|Hinge", "Models/Box.mdl", "Lid|Hinge"},  // the name keeps the second bar
      {"Models/Box.mdl", "Models/Box.mdl", "Kept"},                 // no bar: the name stays
      {"Models/Box.mdl|", "Models/Box.mdl", ""},
  };
  for (const auto &c : acase) {
    // Both parts start out filled, so a case can tell a name that was left alone from one that was
    // cleared: "Models/Box.mdl" keeps "Kept", while "Models/Box.mdl|" ends with an empty name.
    CResourcePath rp("Old.mdl", "Kept");
    rp.SetFromText(c.strText);
    EXPECT_STREQ(rp.rp_strFileName, c.strFileName) << c.strText;
    EXPECT_STREQ(rp.rp_strName, c.strName) << c.strText;
  }
  const CResourcePath rpParsed("Textures/Wall.tex|Mip");
  EXPECT_STREQ(rpParsed.rp_strFileName, "Textures/Wall.tex");
  EXPECT_STREQ(rpParsed.rp_strName, "Mip");
}

TEST(ResourcePathText, TextAndDescription) {
  const struct {
    const char *strFileName;
    const char *strName;
    const char *strText;
    const char *strDescription;
  } acase[] = {
      {"", "Lid", "", "Lid - "},  // no file: no text form, even with a name
      {"Models/Box.mdl", "", "Models/Box.mdl", "Models/Box.mdl"},
      {"Models/Box.mdl", "Lid", "Models/Box.mdl|Lid", "Lid - Models/Box.mdl"},
  };
  for (const auto &c : acase) {
    const CResourcePath rp(c.strFileName, c.strName);
    EXPECT_STREQ(rp.GetText(), c.strText);
    EXPECT_STREQ(rp.GetDescription(), c.strDescription);
  }
}

TEST(ResourcePathText, EqualityIgnoresCase) {
  const CResourcePath rp("Models/Box.mdl", "Lid");
  EXPECT_TRUE(rp.IsEqual(CResourcePath("MODELS/box.MDL", "lID")));
  EXPECT_FALSE(rp.IsEqual(CResourcePath("Models/Box.mdl", "Lids")));
  EXPECT_FALSE(rp.IsEqual(CResourcePath("Models/Box2.mdl", "Lid")));
}

TEST(ResourcePathRecords, MembersAreDescribed) {
  AugmentRegisterTestMetadata();
  CDataType *pdt = mdFindDataTypeByName("CResourcePath");
  ASSERT_NE(pdt, nullptr);
  CDataType_Struct *pdts = static_cast<CDataType_Struct *>(pdt);
  // The count is asserted before the members are read, since entries 0 and 1 below are taken
  // straight from the raw array.
  ASSERT_EQ(pdts->dts_asmMembers.sa_ctCount, 2);
  EXPECT_STREQ(pdts->dts_asmMembers.sa_pArray[0].GetCaption(), "Name");
  EXPECT_STREQ(pdts->dts_asmMembers.sa_pArray[1].GetCaption(), "File name");
}

namespace {
// A shared object that counts its releases to zero.
class CCountedObject : public CSmartObject {
public:
  MD_DECLARE_TYPE()
  INDEX *co_pctGone = nullptr;
  // Counts first, because the object and its pointer to the counter are gone after the delete. The
  // counter has to be set before the last reference goes, as the pointer starts out null.
  void OnUnreferenced(void) override {
    (*co_pctGone)++;
    delete this;
  }
  // Allows a plain new expression without the data type that the record in the test below is
  // given.
  static void *operator new(size_t size) { return ::operator new(size); }
  static void operator delete(void *pv) { ::operator delete(pv); }
};
}  // namespace

TEST(ResourcePathRecords, SharedObjectRootOffersItsObjectsOnly) {
  AugmentRegisterTestMetadata();
  INDEX ctGone = 0;
  {
    CResourceOBIData *pobi = new (mdGetType<CResourceOBIData>()) CResourceOBIData;
    CSharedObjectListRoot &solr = pobi->robi_solrObjects;
    solr.solr_apsoObjects.New(2);
    for (INDEX i = 0; i < 2; i++) {
      CCountedObject *pco = new CCountedObject;
      pco->co_pctGone = &ctGone;
      solr.solr_apsoObjects.sa_pArray[i] = pco;
    }
    EXPECT_EQ(solr.GetObjectCount(), 2);
    EXPECT_EQ(solr.GetObject(1).mp_pvObject, solr.solr_apsoObjects.sa_pArray[1].Get());
    // One step outside the valid range 0 to 1 on either side: both must give a pointer with
    // neither object nor type.
    for (INDEX i : {-1, 2}) {
      const CMetaPointer mp = solr.GetObject(i);
      EXPECT_EQ(mp.mp_pvObject, nullptr) << i;
      EXPECT_EQ(mp.mp_pdtType, nullptr) << i;
    }
    memDeleteObject(pobi);
  }
  EXPECT_EQ(ctGone, 2);  // the record released its objects
}
