// What a resource file lists decides what its release deletes: a file read
// from disk whose lists name an object twice, an object another one owns, or
// a resource that does not know the list it is in is refused with nothing
// left behind, and a release deletes each object once whatever the lists
// hold. What the file says about a type does not make an object a resource.

#include <string>

#include "core/meta/files/meta_binary_writer_file.h"
#include "core/meta/types/declare.h"
#include "core/resources/meta_file_type.h"
#include "core/resources/stock.h"
#include "tests/core/resources/resource_test_support.h"

namespace {
// A plain object, neither counted nor a resource.
class CListNote : public CObject {
public:
  MD_DECLARE_TYPE()
  INDEX ln_iValue = 0;
};

// A resource that owns another, and a note, through owning pointers.
class CListOwner : public CResource {
public:
  MD_DECLARE_TYPE()
  CTestResource *lo_presOwned = nullptr;  // owned
  CListNote *lo_pnNote = nullptr;         // owned
  ~CListOwner() override {
    memDeleteObject(lo_presOwned);
    memDeleteObject(lo_pnNote);
  }
};
}  // namespace

MD_DECLARATIONS(ResourceListTest) {
  MD_CLASS(CListNote, CObject, 1)
    MD_MEMBER(INDEX, ln_iValue, 1, 0)
  MD_END_CLASS()
  MD_CLASS(CListOwner, CResource, 1)
    MD_MEMBER(CTestResource *, lo_presOwned, 1, SMF_OWNED)
    MD_MEMBER(CListNote *, lo_pnNote, 2, SMF_OWNED)
  MD_END_CLASS()
}

namespace {
void RegisterListTypes(void) {
  RegisterResourceTestTypes();
  static bool bDone = false;
  if (bDone) return;
  bDone = true;
  mdProcessModuleDeclarations("ResourceListTest");
  mdUpdateDataTypes();
  resCreateMetaFileType();
}

INDEX StockFiles(void) {
  CDynamicContainer<CResourceFile> cprf;
  resListStockFiles(cprf);
  return cprf.Count();
}

SLONG LiveObjects(void) {
  return mdGetType<CTestResource>()->dt_mcMemory.dtm_ctLive + mdGetType<CListOwner>()->dt_mcMemory.dtm_ctLive +
         mdGetType<CListNote>()->dt_mcMemory.dtm_ctLive + mdGetType<CResourceFile>()->dt_mcMemory.dtm_ctLive;
}

// Shared: two plain resources (IDs 1 and 2), then an owner of a third
// resource and of a note (ID 3); exposed: a resource that the first holds by
// a counted pointer. Objects are numbered in the order the writer meets them:
// the file 0, the shared resources 1, 2 and 3 (the owner), the exposed one 4,
// the owned resource 5 and the note 6.
CResourceFile *NewListedFile(void) {
  CResourceFile *prf = NewResourceFile(nullptr);
  CTestResource *presFirst = NewTestResource();
  prf->AddResource(presFirst, -1);
  prf->AddResource(NewTestResource(), -1);
  CListOwner *plo = new (mdGetType<CListOwner>()) CListOwner;
  plo->lo_presOwned = NewTestResource();
  plo->lo_pnNote = new (mdGetType<CListNote>()) CListNote;
  prf->AddResource(plo, -1);
  presFirst->tr_presOther = NewTestResource();
  prf->ExposeResource(presFirst->tr_presOther);
  return prf;
}

std::string TextOf(CResourceFile *prf) {
  CStream strm;
  strm.OpenMemory();
  const BOOL bText = md_bSaveAsText;
  md_bSaveAsText = TRUE;
  mdWriteMetaFile(strm, CMetaPointer(mdGetType<CResourceFile>(), prf));
  md_bSaveAsText = bText;
  return MemoryBytes(strm);
}

// Reads the text through the metadata files' handler, as the stock does with
// a metadata file (the text documents' handler, which other tests register,
// would take a text file first); the message of what it threw.
std::string LoadError(const std::string &strText) {
  CRootedTree tt;
  tt.WriteFile("Lists/Damaged.rsc", strText);
  return ThrownMessage([] {
    CStream strm;
    strm.Open("Lists/Damaged.rsc", "r");
    memDeleteObject(resCreateMetaFileType()->Load(strm));
  });
}

class ResourceFileLists : public ::testing::Test {
protected:
  void SetUp() override { RegisterListTypes(); }
};
class ResourceFileRelease : public ResourceFileLists {};
class StoredTypeTrust : public ResourceFileLists {};

// The text with the first strOld after the ctAnchor-th strAnchor replaced.
std::string Replaced(std::string str, const std::string &strAnchor, INDEX ctAnchor, const std::string &strOld,
                     const std::string &strNew) {
  size_t i = 0;
  for (INDEX k = 0; k < ctAnchor && i != std::string::npos; k++) i = str.find(strAnchor, k == 0 ? 0 : i + 1);
  EXPECT_NE(i, std::string::npos) << strAnchor;
  if (i != std::string::npos) i = str.find(strOld, i);
  EXPECT_NE(i, std::string::npos) << strOld;
  if (i != std::string::npos) str.replace(i, strOld.size(), strNew);
  return str;
}
}  // namespace

TEST_F(ResourceFileLists, TheWritersFileReadsBackWhole) {
  CRootedTree tt;
  CResourceFile *prfSaved = NewListedFile();
  tt.WriteFile("Lists/Whole.rsc", TextOf(prfSaved));
  memDeleteObject(prfSaved);
  const SLONG ctLive = LiveObjects();
  CStream strm;
  strm.Open("Lists/Whole.rsc", "r");
  CResourceFile *prf = resCreateMetaFileType()->Load(strm);
  ASSERT_NE(prf, nullptr);
  EXPECT_EQ(prf->rf_crsShared.Count(), 3);
  EXPECT_EQ(prf->rf_crsExposed.Count(), 1);
  memDeleteObject(prf);
  EXPECT_EQ(LiveObjects(), ctLive);
}

TEST_F(ResourceFileLists, DamagedListsAreRefusedAndNothingIsLeft) {
  CResourceFile *prfSaved = NewListedFile();
  const std::string strWhole = TextOf(prfSaved);
  memDeleteObject(prfSaved);
  // The text form: the shared list is the file's container "4", the exposed
  // one "6"; a resource's members follow its "rs_iID" in object order.
  struct Case {
    const char *c_strName;
    std::string c_strText;
    const char *c_strError;
  };
  const Case aCases[] = {
      {"a resource listed twice", Replaced(strWhole, "Container 3 {", 1, "Ptr: 2", "Ptr: 1"),
       "Resource 1 listed by the file is listed twice."},
      {"a resource shared and exposed", Replaced(strWhole, "Container 1 {", 1, "Ptr: 4", "Ptr: 1"),
       "Resource 1 listed by the file is listed twice."},
      {"an owned resource listed", Replaced(strWhole, "Container 3 {", 1, "Ptr: 2", "Ptr: 5"),
       "Resource 5 listed by the file is owned by another object."},
      {"a shared resource without an ID", Replaced(strWhole, "rs_iID {", 2, ": 2", ": -1"),
       "Resource 2 listed by the file does not name the file as its own."},
      {"a shared resource of no file", Replaced(strWhole, "rs_prf {", 1, "Ptr: 0", "Ptr: -1"),
       "Resource 1 listed by the file does not name the file as its own."},
      {"an exposed resource without an expose ID", Replaced(strWhole, "rs_iExposeID {", 4, ": -2", ": -1"),
       "Resource 4 listed by the file is not exposed by the file."},
      {"an owned resource that names itself exposed", Replaced(strWhole, "rs_iExposeID {", 5, ": -1", ": -3"),
       "Resource 5 is not listed by the file, but names a list as its own."},
      {"an owned resource that names itself shared",
       Replaced(Replaced(strWhole, "rs_iID {", 5, ": -1", ": 7"), "rs_prf {", 5, "Ptr: -1", "Ptr: 0"),
       "Resource 5 is not listed by the file, but names a list as its own."},
  };
  for (const Case &c : aCases) {
    const SLONG ctLive = LiveObjects();
    const INDEX ctFiles = StockFiles();
    const std::string strError = LoadError(c.c_strText);
    EXPECT_NE(strError.find(c.c_strError), std::string::npos) << c.c_strName << ": " << strError;
    EXPECT_EQ(StockFiles(), ctFiles) << c.c_strName;
    EXPECT_EQ(LiveObjects(), ctLive) << c.c_strName;
  }
}

TEST_F(ResourceFileRelease, EachListedObjectIsDeletedOnceWhateverTheListsHold) {
  struct Case {
    const char *c_strName;
    void (*c_pfDamage)(CResourceFile *prf);
  };
  const Case aCases[] = {
      {"a resource listed twice", [](CResourceFile *prf) { prf->rf_crsShared.Add(prf->rf_crsShared[0]); }},
      {"a resource shared and exposed", [](CResourceFile *prf) { prf->rf_crsExposed.Add(prf->rf_crsShared[1]); }},
      {"an owned resource listed",
       [](CResourceFile *prf) { prf->rf_crsShared.Add(static_cast<CListOwner *>(prf->rf_crsShared[2])->lo_presOwned); }},
      // Released by the detaching of the first, it deletes itself, not being
      // in a file.
      {"an exposed resource that thinks itself in no list",
       [](CResourceFile *prf) { prf->rf_crsExposed[0]->rs_iExposeID = -1; }},
  };
  for (const Case &c : aCases) {
    const SLONG ctLive = LiveObjects();
    CResourceFile *prf = NewListedFile();
    c.c_pfDamage(prf);
    memDeleteObject(prf);
    EXPECT_EQ(LiveObjects(), ctLive) << c.c_strName;
  }
}

TEST_F(StoredTypeTrust, ADescriptionThatMakesAnObjectAResourceIsRefused) {
  CResourceFile *prfSaved = NewListedFile();
  const std::string strWhole = TextOf(prfSaved);
  memDeleteObject(prfSaved);
  // The note (object 6, a plain object) described as derived from
  // CTestResource (type 5) instead of CObject (type 7).
  const std::string strText = Replaced(strWhole, "Name: \"CListNote\"", 1, "Base: 7", "Base: 5");
  const SLONG ctLive = LiveObjects();
  EXPECT_NE(LoadError(strText).find("Object 6: the file describes type CListNote otherwise than it is"),
            std::string::npos);
  EXPECT_EQ(LiveObjects(), ctLive);
}
