/*
 * Checks the life of a resource, its names and change count, and how its types are registered.
 * Whether a resource survives its last reference depends on its file: a shared one stays, an
 * exposed one leaves the list, and one in no file is deleted. The tests watch this through
 * handles, list counts and a deletion counter rather than by touching freed memory. The later
 * tests read the registered type descriptions and create an object by type name, which needs the
 * browse info and the resource service started in that order.
 */
#include "core/resources/resource.h"

#include "core/handles/handles.h"
#include "core/meta/types/create_by_name.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/type_registry.h"
#include "core/resources/resource_types.h"
#include "core/resources/browse_info.h"
#include "core/threads/thread_list.h"
#include "tests/core/resources/resource_test_support.h"

#include <cstring>

namespace {
INDEX res_ctCustomDeleted = 0;

// Counts its deletions; having no type declaration of its own, it reports that of CTestResource.
class CTestCustomData : public CResourceCustomData {
public:
  CDataType *mdGetDataType(void) const override { return mdGetType<CTestResource>(); }
  ~CTestCustomData() override { res_ctCustomDeleted++; }
};

// A handle can still be asked after its object is gone, where using the old pointer would read
// freed memory.
bool IsAlive(ULONG hObject) { return hdlHandleToPointer(hObject) != nullptr; }
}  // namespace

TEST_F(ResourceTest, AResourceInAFileOutlivesItsReferences) {
  CResourceFile *prf = NewResourceFile("Temp/Alive.rsc");
  CTestResource *pres = NewTestResource();
  const ULONG hRes = hdlPointerToHandle(pres);
  // With -1 the file picks the ID itself, from its next free one.
  prf->AddResource(pres, -1);
  { Ptr<CTestResource> p(pres); }
  EXPECT_TRUE(IsAlive(hRes));

  // Taken out of its file, the next release to zero deletes it.
  prf->rf_crsShared.Remove(pres);
  // Removing the resource from the list does not reset its own ID. Left as it was, the ID would
  // still mark the resource as belonging to a file, and the release below would not delete it.
  pres->rs_iID = -1;
  { Ptr<CTestResource> p(pres); }
  EXPECT_FALSE(IsAlive(hRes));
  memDeleteObject(prf);
}

TEST_F(ResourceTest, AnExposedResourceLeavesItsFileWhenUnreferenced) {
  CResourceFile *prf = NewResourceFile("Temp/Exposes.rsc");
  Ptr<CTestResource> pres = NewTestResource();
  prf->ExposeResource(pres);
  // This drops the last reference, and the resource must take itself off the exposed list, or the
  // file would be left with a pointer to a deleted object.
  pres.Reset();
  EXPECT_EQ(prf->rf_crsExposed.Count(), 0);
  memDeleteObject(prf);
}

TEST_F(ResourceTest, NamesChangeCountsAndFileNames) {
  CResourceFile *prf = NewResourceFile("Temp/Names.rsc");
  CTestResource *presA = NewTestResource();
  CTestResource *presB = NewTestResource();
  // Filled beforehand to show that a resource in no file leaves the argument as it was instead of
  // clearing it.
  CString strSource("unchanged");
  presA->GetSourceFileName(strSource);
  EXPECT_STREQ(strSource.Text(), "unchanged");
  EXPECT_STREQ(presA->GetFileName().Text(), "");

  prf->AddResource(presA, -1);
  prf->AddResource(presB, -1);
  presA->SetName("Door");
  // A name may occur once in a file: the second Door is logged and refused, and presB stays
  // unnamed until it gets a free name.
  presB->SetName("Door");
  EXPECT_STREQ(presB->GetName().Text(), "");
  EXPECT_NE(RecentLog(2).find("Resource named Door already exists in file Temp/Names.rsc.\n"), std::string::npos);
  presB->SetName("Window");
  EXPECT_STREQ(presB->GetName().Text(), "Window");

  presA->GetSourceFileName(strSource);
  EXPECT_STREQ(strSource.Text(), "Temp/Names.rsc");
  // The list form names no extra files unless the resource has some.
  CString strList, strExtras("\"kept\"");
  presA->GetSourceFileName(strList, strExtras);
  EXPECT_STREQ(strList.Text(), "Temp/Names.rsc");
  EXPECT_STREQ(strExtras.Text(), "\"kept\"");
  EXPECT_STREQ(presA->GetOwnerFileName().Text(), "Temp/Names.rsc");

  EXPECT_FALSE(presA->HasChanges());
  // The count is signed and any value but zero means changed: 0 - 1 gives -1, which counts as a
  // change, and adding 1 brings it back to 0.
  presA->AddChangeCount(-1);
  EXPECT_EQ(presA->GetChangeCount(), SQUAD(-1));
  EXPECT_TRUE(presA->HasChanges());
  presA->AddChangeCount(1);
  EXPECT_FALSE(presA->HasChanges());
  memDeleteObject(prf);
}

TEST_F(ResourceTest, CustomDataIsDeletedWithTheResource) {
  // The counter is global to the process, so it starts from zero here.
  res_ctCustomDeleted = 0;
  CTestResource *pres = NewTestResource();
  pres->rs_prcdCustomData = new (mdGetType<CTestResource>()) CTestCustomData;
  memDeleteObject(pres);
  EXPECT_EQ(res_ctCustomDeleted, 1);
}

TEST_F(ResourceTest, ResolvingOnTheMainThreadClearsTheResolveFlag) {
  thrSetMainThread();
  Ptr<CTestResource> pres = NewTestResource();
  pres->so_ulFlags |= RSF_RESOLVE;
  EXPECT_EQ(pres->Resolve(), pres.Get());
  EXPECT_EQ(pres->so_ulFlags & RSF_RESOLVE, 0u);
  EXPECT_TRUE(pres->IsLoaded());
}

TEST_F(ResourceTest, RegisteredTypes) {
  auto *pdts = static_cast<CDataType_Struct *>(mdGetType<CResource>());
  ASSERT_NE(pdts, nullptr);
  EXPECT_EQ(pdts->dt_slVersion, 4);
  EXPECT_EQ(pdts->dts_dtrBase.Resolve(), mdGetType<CSmartObject>());
  const char *astrMembers[] = {"rs_iID", "rs_iExposeID", "rs_idName", "rs_prf", "rs_prcdCustomData"};
  ASSERT_EQ(pdts->dts_asmMembers.Count(), 5);
  for (INDEX i = 0; i < 5; i++) EXPECT_STREQ(pdts->dts_asmMembers[i].sm_idName.GetText(), astrMembers[i]);
  // Member 4 is rs_prcdCustomData; SMF_OWNED states in the type what the custom data test checks
  // on deletion.
  EXPECT_EQ(pdts->dts_asmMembers[4].sm_ulFlags, ULONG(SMF_OWNED | SMF_EDIT));

  auto *pdtsFile = static_cast<CDataType_Struct *>(mdGetType<CResourceFile>());
  ASSERT_NE(pdtsFile, nullptr);
  EXPECT_EQ(pdtsFile->dt_slVersion, 3);
  ASSERT_EQ(pdtsFile->dts_asmMembers.Count(), 5);
  // The shared list is registered under the name "4", not under its C++ field name.
  EXPECT_STREQ(pdtsFile->dts_asmMembers[3].sm_idName.GetText(), "4");
  EXPECT_TRUE(CDataType::IsDerivedFrom(mdGetType<CTestResource>(), mdGetType<CResource>()));
}

TEST_F(ResourceTest, ThePlainResourceIsCreatedByNameWhileTheServiceRuns) {
  resStartBrowseInfo();
  resStartResourceService();
  CResource *pres = mdCreateObjectByTypeName(IDENT::FromText("CResource"));
  ASSERT_NE(pres, nullptr);
  // Asking for the plain CResource by name yields a CDummyResource.
  EXPECT_EQ(pres->mdGetDataType(), mdGetType<CDummyResource>());
  EXPECT_EQ(pres->rs_ulCreationMarker & RCM_CREATEDBYNAME, ULONG(RCM_CREATEDBYNAME));
  memDeleteObject(pres);
  CResourceBrowseInfo rbi;
  EXPECT_TRUE(resFindFileType("CResource", rbi, FALSE));
  resStopResourceService();
  // The browse info must still run here: the lookup shows that stopping the service alone withdrew
  // the type.
  EXPECT_FALSE(resFindFileType("CResource", rbi, FALSE));
  resStopBrowseInfo();
}

TEST_F(ResourceTest, IdentifierMembersAreIndexes) {
  const struct {
    const char *strClass, *strMember;
  } acases[] = {
      {"CResourceName", "rn_iID"},
      {"CResourceFile", "rf_iDefaultID"},
      {"CResourceFile", "rf_iNextFreeID"},
      {"CResourceFile", "rf_iNextExposeID"},
      {"CResource", "rs_iID"},
      {"CResource", "rs_iExposeID"},
  };
  for (const auto &c : acases) {
    const auto *pdts = static_cast<const CDataType_Struct *>(mdFindDataTypeByName(c.strClass));
    ASSERT_NE(pdts, nullptr) << c.strClass;
    const CDataType *pdtMember = nullptr;
    for (INDEX i = 0; i < pdts->dts_asmMembers.Count(); i++) {
      const CDataType_StructMember &sm = pdts->dts_asmMembers[i];
      // Without a match pdtMember stays null, so a renamed or missing member fails the assertion
      // below instead of being passed over.
      if (std::strcmp(sm.GetName(), c.strMember) == 0) pdtMember = sm.sm_dtrType.Resolve();
    }
    ASSERT_NE(pdtMember, nullptr) << c.strMember;
    EXPECT_STREQ(pdtMember->dt_idName.GetText(), "INDEX") << c.strMember;
  }
}
