/*
 * Checks how a resource file numbers, names, exposes and saves its resources, and how the stock
 * finds, lists and loads files by name. Most tests build files in memory with NewResourceFile,
 * which also puts them in the stock, then add resources and read back IDs, lookups or error texts.
 * The stock is shared, so a test that makes files deletes them with memDeleteObject before it
 * ends; a file left behind could be found by a later lookup or counted in a later list. The last
 * two tests use a rooted folder tree to go through loading from disk and the replacement for a
 * missing file.
 */
#include "core/resources/stock.h"

#include "core/resources/meta_file_type.h"
#include "core/resources/resource_file_type.h"
#include "core/resources/text.h"
#include "core/resources/text_file_type.h"
#include "tests/core/resources/resource_test_support.h"

namespace {
class StockTest : public ResourceTest {};

// Saves by counting; accepts every file.
class CStockCountingFileType : public CResourceFileType {
public:
  INDEX cft_ctSaves = 0;
  // Registering in the constructor means that declaring a local object is enough to make the type
  // available to Save.
  CStockCountingFileType(void) { Register(); }
  INDEX GetLoadPriority(void) override { return 100; }
  INDEX GetSavePriority(void) override { return 100; }
  BOOL CanSave(CResourceFile *) override { return TRUE; }
  void Save(CResourceFile *) override { cft_ctSaves++; }
  // Neither the name nor the content is ever claimed, so the type serves saving only and Load can
  // be a stub.
  BOOL MatchesName(const CString &) override { return FALSE; }
  BOOL Recognise(CStream &) override { return FALSE; }
  CResourceFile *Load(CStream &) override { return nullptr; }
  void FinalizeFile(CResourceFile *, INDEX, const CString &) override {}
};
}  // namespace

TEST_F(StockTest, DesiredIDs) {
  const struct {
    INDEX iNextFree;  // the file's next free ID before the addition
    INDEX iDesired;
    INDEX iExpectedID;
    INDEX iExpectedNextFree;
    bool bWarns;
  } aCases[] = {
      {3, -1, 3, 4, false},  // the next free ID
      {3, 7, 7, 8, false},   // a higher ID raises the next free one past it
      {5, 2, 2, 5, false},   // a lower unused ID leaves the next free one
      {3, 1, 3, 4, true},    // ID 1 is taken by the first resource
  };
  for (const auto &c : aCases) {
    CResourceFile *prf = NewResourceFile("Temp/IDs.rsc");
    // Takes ID 1, which the last case then asks for again.
    prf->AddResource(NewTestResource(), -1);
    // Set after the first addition, because AddResource itself moves the next free ID on.
    prf->rf_iNextFreeID = c.iNextFree;
    CTestResource *pres = NewTestResource();
    prf->AddResource(pres, c.iDesired);
    EXPECT_EQ(pres->rs_iID, c.iExpectedID) << c.iDesired;
    EXPECT_EQ(prf->rf_iNextFreeID, c.iExpectedNextFree) << c.iDesired;
    EXPECT_EQ(pres->GetFile(), prf);
    // The one case that warns is last in the table, so its log line cannot be picked up by a case
    // that expects none.
    const bool bWarned = RecentLog(2).find("Can't assign desired ID '1'") != std::string::npos;
    EXPECT_EQ(bWarned, c.bWarns) << c.iDesired;
    memDeleteObject(prf);
  }
}

TEST_F(StockTest, NamedResourcesSetTheDefaultOnlyFirst) {
  CResourceFile *prf = NewResourceFile("Temp/Named.rsc");
  CTestResource *presA = NewTestResource();
  CTestResource *presB = NewTestResource();
  prf->AddNamedResource(5, "First", presA);
  prf->AddNamedResource(9, "Second", presB);
  // The first named resource became the default, and adding the second did not replace it.
  EXPECT_EQ(prf->rf_iDefaultID, 5);
  // AddNamedResource leaves the counter alone even for IDs 5 and 9, unlike AddResource, where a
  // desired 7 raises it to 8.
  EXPECT_EQ(prf->rf_iNextFreeID, 1);
  EXPECT_EQ(prf->GetDefaultResource().Get(), presA);
  EXPECT_EQ(prf->FindResourceByName("Second").Get(), presB);
  EXPECT_EQ(prf->FindResourceByName("second").Get(), nullptr);  // names are identifiers: case matters
  EXPECT_EQ(prf->FindResourceByID(9).Get(), presB);
  EXPECT_TRUE(presA->IsCurrentInFile());
  EXPECT_FALSE(presB->IsCurrentInFile());
  EXPECT_TRUE(presA->IsMainResource());
  EXPECT_FALSE(presB->IsMainResource());
  memDeleteObject(prf);
}

TEST_F(StockTest, AResourceInNoFileIsNoMainResource) {
  // No file holds this resource, so the Ptr is what keeps it alive and releases it.
  Ptr<CTestResource> pres = NewTestResource();
  EXPECT_FALSE(pres->IsMainResource());
}

TEST_F(StockTest, LookupIgnoresLetterCaseAndRenamesKeepTheTimeOnlyForCase) {
  CResourceFile *prf = NewResourceFile("Data/Maps/First.rsc");
  CString strReplaced;
  EXPECT_EQ(resFindFileInStock("data/maps/FIRST.RSC", strReplaced), prf);
  // The name comes back as the caller spelled it, not as the file has it.
  EXPECT_STREQ(strReplaced.Text(), "data/maps/FIRST.RSC");

  // A non-zero marker: it has to survive a rename that changes letter case only, and drop to 0 on
  // a rename to another name.
  prf->rf_sqFileTime = 77;
  prf->SetFileName("DATA/Maps/first.rsc");
  EXPECT_EQ(prf->rf_sqFileTime, 77);
  prf->SetFileName("Data/Other.rsc");
  EXPECT_EQ(prf->rf_sqFileTime, 0);
  EXPECT_EQ(resFindFileInStock("Data/Maps/First.rsc", strReplaced), nullptr);
  EXPECT_EQ(resFindFileInStock("data/other.RSC", strReplaced), prf);

  // A renamed file moves to the end of the stock list; a deleted one leaves it.
  CResourceFile *prfSecond = NewResourceFile("Data/Second.rsc");
  // Renamed after prfSecond was registered, so prf has to move behind it.
  prf->SetFileName("Data/Third.rsc");
  CDynamicContainer<CResourceFile> cprf;
  resListStockFiles(cprf);
  // The stock may hold other files, so positions are counted from the end; with fewer than two
  // entries the first index below would be negative.
  ASSERT_GE(cprf.Count(), 2);
  EXPECT_EQ(cprf[cprf.Count() - 2], prfSecond);
  EXPECT_EQ(cprf[cprf.Count() - 1], prf);
  memDeleteObject(prf);
  EXPECT_EQ(resFindFileInStock("Data/Third.rsc", strReplaced), nullptr);
  memDeleteObject(prfSecond);
}

TEST_F(StockTest, FilesThatWereNotProperlyLoadedCannotBeSaved) {
  // Since it accepts any file, a refused save that got through would show up in its counter.
  CStockCountingFileType cft;
  const struct {
    ULONG ulFlags;
    const char *strMessage;
  } aCases[] = {
      {RFF_REPLACEMENT, "Can't save 'Temp/R.rsc' file because it is was created as replacement for original file.\n"},
      {RFF_NOTLOADED, "Can't save 'Temp/R.rsc' file because it wasn't properly loaded.\n"},
  };
  for (const auto &c : aCases) {
    CResourceFile *prf = NewResourceFile("Temp/R.rsc");
    // Assigned rather than or-ed in, so that one flag alone is the reason for the refusal.
    prf->rf_ulFlags = c.ulFlags;
    EXPECT_EQ(ThrownMessage([&] { prf->Save(); }), c.strMessage);
    memDeleteObject(prf);
  }
  EXPECT_EQ(cft.cft_ctSaves, 0);

  // The same name without either flag saves normally, so the refusals above came from the flags.
  CResourceFile *prf = NewResourceFile("Temp/R.rsc");
  prf->Save();
  EXPECT_EQ(cft.cft_ctSaves, 1);
  memDeleteObject(prf);
}

TEST_F(StockTest, ExposedResourcesCountDownAndAreFoundByID) {
  CResourceFile *prf = NewResourceFile("Temp/Exposing.rsc");
  CResourceFile *prfOther = NewResourceFile("Temp/Other.rsc");
  Ptr<CTestResource> presA = NewTestResource();
  Ptr<CTestResource> presB = NewTestResource();
  prf->ExposeResource(presA);
  prf->ExposeResource(presB);
  // -1 is "not exposed": the first exposed resource gets -2.
  EXPECT_EQ(presA->rs_iExposeID, -2);
  // IDs of exposed resources run downwards, apart from the positive ones AddResource gives: -2,
  // then -3.
  EXPECT_EQ(presB->rs_iExposeID, -3);
  EXPECT_TRUE(presA->IsExposed());
  EXPECT_TRUE(presB->IsExposed());
  // Exposing does not put a resource in the file, yet GetOwnerFile and a lookup by its negative ID
  // both lead to the exposing file.
  EXPECT_FALSE(presB->IsInFile());
  EXPECT_EQ(presB->GetOwnerFile(), prf);
  EXPECT_EQ(prf->FindResourceByID(-3).Get(), presB.Get());

  // Misuse is refused and changes nothing.
  prf->ExposeResource(presA);
  // A resource exposed by one file cannot be exposed by another as well; presB stays with prf.
  prfOther->ExposeResource(presB);
  EXPECT_EQ(prf->rf_crsExposed.Count(), 2);
  EXPECT_EQ(prfOther->rf_crsExposed.Count(), 0);

  // Adding an exposed resource to a file unexposes it first.
  prfOther->AddResource(presA, -1);
  // Back to -1, the "not exposed" value, and prf is left with presB alone.
  EXPECT_EQ(presA->rs_iExposeID, -1);
  EXPECT_FALSE(presA->IsExposed());
  EXPECT_EQ(prf->rf_crsExposed.Count(), 1);

  prf->UnexposeAll();
  EXPECT_EQ(prf->rf_crsExposed.Count(), 0);
  EXPECT_FALSE(presB->IsExposed());
  // presA now belongs to prfOther, so the test lets go of its own reference before deleting that
  // file.
  presA.Reset();
  memDeleteObject(prf);
  memDeleteObject(prfOther);
}

TEST_F(StockTest, ListsOfResourcesByType) {
  CResourceFile *prf = NewResourceFile("Temp/Types.rsc");
  CTestResource *presNamed = NewTestResource();
  prf->AddResource(presNamed, -1);
  presNamed->SetName("Main");
  prf->AddResource(NewTestResource(), -1);  // unnamed and not the default: not listed

  CDynamicContainer<CResource> crs;
  resListStockResourcesOfType(mdGetType<CTestResource>(), crs);
  // The named resource was added first and so is also the file's default, which lists it twice;
  // callers have to expect duplicates. The exact count also relies on no other stocked file
  // holding a CTestResource.
  ASSERT_EQ(crs.Count(), 2);  // named, then again as the default
  EXPECT_EQ(crs[0], presNamed);
  EXPECT_EQ(crs[1], presNamed);

  CDynamicContainer<CDataType> cdt;
  resListStockDataTypes(cdt);
  EXPECT_GE(cdt.Find(mdGetType<CTestResource>()), 0);
  memDeleteObject(prf);
}

TEST_F(StockTest, ResourceReferences) {
  EXPECT_STREQ(resMakeResourceReference("Data/A.rsc", "Name").Text(), "Data/A.rsc|Name");
  // An empty name leaves the bar out, so the reference is just the file name.
  EXPECT_STREQ(resMakeResourceReference("Data/A.rsc", "").Text(), "Data/A.rsc");
  const struct {
    const char *strText;
    const char *strFirst;
    const char *strSecond;
  } aCases[] = {{"a|b", "a", "b"}, {"a", "a", ""}, {"a|b|c", "a", "b|c"}, {"|b", "", "b"}};
  for (const auto &c : aCases) {
    CString strFirst, strSecond;
    strSplitAtBar(c.strText, strFirst, strSecond);
    EXPECT_STREQ(strFirst.Text(), c.strFirst);
    EXPECT_STREQ(strSecond.Text(), c.strSecond);
  }
  CResourceFile *prf = NewResourceFile("Data/B.rsc");
  CTestResource *pres = NewTestResource();
  prf->AddResource(pres, -1);
  pres->SetName("Door");
  EXPECT_STREQ(resGetResourceReference(pres).Text(), "Data/B.rsc|Door");
  memDeleteObject(prf);
}

TEST_F(StockTest, ObtainingFilesFromDisk) {
  CRootedTree tt;
  tt.WriteFile("Docs/Readme.txt", "Hello\nworld\n");
  // The length counts 3 raw bytes, a space and 6 letters. The space also ends the \x90 escape,
  // which would otherwise take in the "b" as a hex digit.
  tt.WriteFile("Docs/Binary.bin", std::string("\x01\x80\x90 binary", 10));
  // Both file types have to exist before the first obtain, which picks a type to read the file
  // with.
  resCreateMetaFileType();
  txtCreateTextFileType();

  EXPECT_EQ(ThrownMessage([] { resObtainResourceFile(""); }), "Can't obtain resource file without provided file name.");
  EXPECT_NE(ThrownMessage([] { resObtainResourceFile("Docs/Binary.bin"); }).find("Unrecognized file type."),
            std::string::npos);

  CResourceFile *prf = resObtainResourceFile("Docs/Readme.txt");
  ASSERT_NE(prf, nullptr);
  EXPECT_STREQ(prf->rf_strFileName.Text(), "Docs/Readme.txt");
  EXPECT_EQ(resObtainResourceFile("DOCS/readme.TXT"), prf);  // found in the stock, not loaded again

  // An empty resource name asks for the file's default resource.
  EXPECT_EQ(resObtainResourceNow(mdGetType<CText>(), "Docs/Readme.txt", "").Get(), prf->GetDefaultResource().Get());
  EXPECT_EQ(ThrownMessage([] { resObtainResourceNow(mdGetType<CText>(), "Docs/Readme.txt", "Missing"); }),
            "No resource with name Missing in file Docs/Readme.txt.");
  // The empty name is put into the message as it is, hence the two spaces after "Resource".
  EXPECT_EQ(ThrownMessage([] { resObtainResourceNow(mdGetType<CTestResource>(), "Docs/Readme.txt", ""); }),
            "Resource  in file Docs/Readme.txt is CText, expected CTestResource.");
  // A type mismatch gives null here, where resObtainResourceNow throws.
  EXPECT_EQ(resFindResourceInFile(mdGetType<CTestResource>(), prf, nullptr), nullptr);
  EXPECT_EQ(resObtainAnyResource("Docs/Readme.txt", "").Get(), prf->GetDefaultResource().Get());
  EXPECT_EQ(resObtainLoadedFile("Docs/Readme.txt"), prf);

  CResourceFile *prfEmpty = NewResourceFile("Docs/Empty.rsc");
  // A null name asks for the default as well, and a file without resources has none to give.
  EXPECT_EQ(ThrownMessage([] { resObtainResourceNow(mdGetType<CText>(), "Docs/Empty.rsc", nullptr); }),
            "No default resource in file Docs/Empty.rsc.");
  memDeleteObject(prfEmpty);
  memDeleteObject(prf);
}

TEST_F(StockTest, AMissingReferencedFileBecomesAnEmptyReplacement) {
  // Nothing is written to the tree, so the requested file cannot be found on disk.
  CRootedTree tt;
  CResourceFile *prf = resObtainResourceFileOrReplacement("Missing/Gone.rsc");
  ASSERT_NE(prf, nullptr);
  EXPECT_EQ(prf->rf_ulFlags, ULONG(RFF_REPLACEMENT));
  EXPECT_EQ(prf->rf_crsShared.Count(), 0);
  CString strReplaced;
  EXPECT_EQ(resFindFileInStock("missing/gone.rsc", strReplaced), prf);
  EXPECT_NE(RecentLog(3).find(". Creating replacement file."), std::string::npos);
  // Asked again, the replacement is what the stock has.
  EXPECT_EQ(resObtainResourceFileOrReplacement("Missing/Gone.rsc"), prf);
  memDeleteObject(prf);
}
