/*
 * Reads metadata files from memory and checks the object graph, the state of the types afterwards
 * and the number of live objects. Most files are made by RdWriteBagFile, where an RdBagFile
 * selects the form, the version and the oddities of the file; the last tests use the golden files
 * and the writer itself. A successful read hands its root to the test, which has to delete it.
 * Comparing the live counts before and after shows whether a read left anything behind. The
 * switches for edit data and text form are global, so the tests that change them set them back.
 */
#include <gtest/gtest.h>

#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/files/meta_binary_writer_file.h"
#include "core/meta/files/meta_loader.h"
#include "core/meta/files/meta_loader_file.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/files/meta_loader_resources.h"
#include "core/meta/files/object_files.h"
#include "core/meta/types/type_linking.h"
#include "core/meta/types/type_registry.h"
#include "tests/core/meta/files/meta_golden.h"
#include "tests/core/meta/files/meta_reader_fixture.h"
#include "tests/core/meta/meta_test_support.h"
#include "tests/support/console_capture.h"
#include "tests/support/scoped_hook.h"

namespace {
// The bag types are registered before each test; the tests that need the golden types add them on
// their own.
class MetaLoader : public ::testing::Test {
protected:
  void SetUp() override { RdRegisterTypes(); }

  // Reads the file; the root when it is a bag.
  static CRdBag *ReadBag(const std::string &strBytes) {
    CStream strm;
    RdFillStream(strm, strBytes);
    // An error in the file leaves this function as an exception, which RdThrown turns into text
    // for the tests that expect one. Otherwise the caller owns the result. The type is checked
    // because the pointer is untyped and the cast can't tell.
    const CMetaPointer mp = mdReadMetaFile(strm);
    EXPECT_EQ(mp.mp_pdtType, mdGetType<CRdBag>());
    return static_cast<CRdBag *>(mp.mp_pvObject);
  }

  static void ExpectBag(const CRdBag &bag) {
    // A failed ASSERT leaves only this function, not the test that called it. It is needed before
    // the items are indexed.
    ASSERT_EQ(bag.rb_criItems.Count(), 2);
    const CRdItem &ri1 = *bag.rb_criItems[0];
    const CRdItem &ri2 = *bag.rb_criItems[1];
    EXPECT_STREQ(ri1.ri_strName.Text(), "first");
    EXPECT_STREQ(ri2.ri_strName.Text(), "second\nline");
    EXPECT_EQ(ri1.ri_iCount, 5);
    EXPECT_EQ(ri2.ri_iCount, 6);
    // Compares addresses: the link has to lead to the very object in the bag, not to a second copy
    // with equal values.
    EXPECT_EQ(ri1.ri_priNext, &ri2);
    EXPECT_EQ(ri2.ri_priNext, nullptr);
    EXPECT_EQ(ri2.ri_afWeights[2], 6.0f);
    ASSERT_EQ(bag.rb_aslValues.Count(), 3);
    EXPECT_EQ(bag.rb_aslValues[1], -20);
    EXPECT_STREQ(bag.rb_idTag.GetText(), "tagged");
    EXPECT_STREQ(bag.rb_tsTitle.ts_strHeader.Text(), "0000ABCD");
    EXPECT_STREQ(bag.rb_tsTitle.ts_strValue.Text(), "Title \"quoted\" \\ back");
    EXPECT_EQ(bag.rb_eShape, RSH_SQUARE);
    EXPECT_EQ(bag.rb_bFlag, TRUE);
    EXPECT_EQ(bag.rb_priOwned, nullptr);
    EXPECT_EQ(bag.rb_iScratch, 99);
  }
};
}  // namespace

// Every format version in both forms reads the same graph.
TEST_F(MetaLoader, ReadsEveryVersionInBothForms) {
  for (BOOL bText : {FALSE, TRUE}) {
    for (SLONG slVersion = 1; slVersion <= 9; slVersion++) {
      // Names the form and version in each failure message, as the same checks run for 2 * 9 = 18
      // files.
      SCOPED_TRACE(testing::Message() << (bText ? "text" : "binary") << " version " << slVersion);
      RdBagFile bf;
      bf.bf_bText = bText;
      bf.bf_slVersion = slVersion;
      CRdBag *pbag = ReadBag(RdWriteBagFile(bf));
      ASSERT_NE(pbag, nullptr);
      ExpectBag(*pbag);
      memDeleteObject(pbag);
    }
  }
}

TEST_F(MetaLoader, ObjectFilesLoadOnTheCallingThreadWhileNoLoaderRuns) {
  CStream strm;
  RdFillStream(strm, RdWriteBagFile(RdBagFile()));
  // The result is checked straight after the call, with no waiting, so the load must be finished
  // when it returns.
  const CMetaPointer mp = mdLoadObjectFromStream(strm);
  ASSERT_EQ(mp.mp_pdtType, mdGetType<CRdBag>());
  ExpectBag(*static_cast<CRdBag *>(mp.mp_pvObject));
  memDeleteObject(static_cast<CRdBag *>(mp.mp_pvObject));
}

// The stored types are gone after a read, and the current types are their
// own twins again, whether the read succeeded or not.
TEST_F(MetaLoader, StoredTypesEndWithTheRead) {
  CDataType *pdtItem = mdGetType<CRdItem>();
  // Taken before the read, as a baseline. Struct types created for the file raise this count, and
  // it has to be back at the same number once the read is over.
  const SLONG ctLive = mdGetType<CDataType_Struct>()->dt_mcMemory.dtm_ctLive;
  memDeleteObject(ReadBag(RdWriteBagFile(RdBagFile())));
  EXPECT_EQ(pdtItem->dt_pdtTwin, pdtItem);
  EXPECT_EQ(pdtItem->dt_slFileReadIndex, -1);
  EXPECT_EQ(mdGetType<CDataType_Struct>()->dt_mcMemory.dtm_ctLive, ctLive);

  // A refused file leaves no object behind either.
  const SLONG ctItems = pdtItem->dt_mcMemory.dtm_ctLive;
  const SLONG ctBags = mdGetType<CRdBag>()->dt_mcMemory.dtm_ctLive;
  RdBagFile bf;
  // The file has three objects, the bag and its two items, so 77 is out of range. The message
  // gives the index and the count, as "(77/3)".
  bf.bf_slLastNext = 77;
  EXPECT_EQ(RdThrown([&] { ReadBag(RdWriteBagFile(bf)); }), "<memory stream>: Object index out of bounds. (77/3)");
  EXPECT_EQ(pdtItem->dt_pdtTwin, pdtItem);
  EXPECT_EQ(mdGetType<CDataType_Struct>()->dt_mcMemory.dtm_ctLive, ctLive);
  // The bag and its items must be gone too, although the read threw and no caller received a
  // pointer to delete.
  EXPECT_EQ(pdtItem->dt_mcMemory.dtm_ctLive, ctItems);
  EXPECT_EQ(mdGetType<CRdBag>()->dt_mcMemory.dtm_ctLive, ctBags);
}

TEST_F(MetaLoader, UnusedObjectsAreDeletedAndReported) {
  const SLONG ctItems = mdGetType<CRdItem>()->dt_mcMemory.dtm_ctLive;
  RdBagFile bf;
  bf.bf_ctUnusedItems = 2;
  // The objects are deleted with either setting; only the messages depend on it. With 0 nothing is
  // logged, with 2 there is a line for each object and one for the whole file.
  for (INDEX iReport : {0, 2}) {
    CScopedHook shReport(md_iReportUnusedObjects, iReport);
    // The console's history is bounded: once full it no longer grows by
    // what a read logs.
    CConsoleCapture cc;
    memDeleteObject(ReadBag(RdWriteBagFile(bf)));
    EXPECT_EQ(mdGetType<CRdItem>()->dt_mcMemory.dtm_ctLive, ctItems);
    const std::string strLog = cc.Text();
    EXPECT_EQ(CountOccurrences(strLog, "will be deleted because it isn't used."), iReport == 2 ? 2u : 0u) << strLog;
    // The bag and its two items are objects 0 to 2, so the unused ones are 3 and 4. This looks for
    // the second of them.
    EXPECT_EQ(CountOccurrences(strLog, "Object 4 type 'CRdItem' from '<memory stream>' will be deleted"),
              iReport == 2 ? 1u : 0u);
    EXPECT_EQ(CountOccurrences(strLog, "Meta loader deleted 2 unused objects from '<memory stream>' file."),
              iReport == 2 ? 1u : 0u);
  }
}

// An owning pointer deletes what the constructor gave it before it takes the
// object of the file.
TEST_F(MetaLoader, OwningPointerReplacesTheConstructorsObject) {
  const SLONG ctItems = mdGetType<CRdItem>()->dt_mcMemory.dtm_ctLive;
  RdBagFile bf;
  bf.bf_ctUnusedItems = 1;
  // Object 3 is the extra item, following the bag and its two items. As the owning pointer refers
  // to it, it is no longer unused and survives the read.
  bf.bf_slOwned = 3;
  CRdBag *pbag = ReadBag(RdWriteBagFile(bf));
  ASSERT_NE(pbag->rb_priOwned, nullptr);
  EXPECT_STREQ(pbag->rb_priOwned->ri_strName.Text(), "unused");
  // Two items in the list and the owned one make three. A fourth would be the constructor's
  // object, left alive after being replaced.
  EXPECT_EQ(mdGetType<CRdItem>()->dt_mcMemory.dtm_ctLive, ctItems + 3);
  memDeleteObject(pbag);
  EXPECT_EQ(mdGetType<CRdItem>()->dt_mcMemory.dtm_ctLive, ctItems);
}

// Without edit data the edit objects are passed over and the rest of the
// file is not read; with it they are read and the end marker is checked.
TEST_F(MetaLoader, EditObjectsFollowTheSwitch) {
  const SLONG ctItems = mdGetType<CRdItem>()->dt_mcMemory.dtm_ctLive;
  RdBagFile bf;
  bf.bf_ctEditItems = 2;
  std::string strFile = RdWriteBagFile(bf);
  // Overwrites the last four bytes, which hold the end marker "END ". The rest of the file stays
  // intact, so only a reader that gets to the end can notice.
  const std::string strDamaged = strFile.substr(0, strFile.size() - 4) + "XXXX";
  for (BOOL bKeep : {FALSE, TRUE}) {
    md_bKeepEditData = bKeep;
    memDeleteObject(ReadBag(strFile));
    EXPECT_EQ(mdGetType<CRdItem>()->dt_mcMemory.dtm_ctLive, ctItems);
    const std::string strError = RdThrown([&] { memDeleteObject(ReadBag(strDamaged)); });
    // An empty text means that nothing was thrown: without edit data the reader stops before the
    // damaged marker.
    EXPECT_EQ(strError, bKeep ? "<memory stream>: Expected \"END \" but found \"XXXX\"." : "");
    EXPECT_EQ(mdGetType<CRdItem>()->dt_mcMemory.dtm_ctLive, ctItems);
  }
  md_bKeepEditData = FALSE;
}

// The writer's golden files, both forms, read back into the graph they were
// written from; members that are not saved keep their constructors' values.
TEST_F(MetaLoader, ReadsTheWritersGoldenFiles) {
  GoldenRegisterTypes();
  // The expected graph is built anew for each form. Pointers are compared within the graph that
  // was read, since its objects have other addresses than the expected ones.
  for (const std::string &strFile : {GoldenBinaryFile(), GoldenTextFile()}) {
    CStream strm;
    RdFillStream(strm, strFile);
    const CMetaPointer mp = mdReadMetaFile(strm);
    ASSERT_EQ(mp.mp_pdtType, mdGetType<CGoldenRoot>());
    CGoldenRoot *pgr = static_cast<CGoldenRoot *>(mp.mp_pvObject);
    CGoldenRoot *pgrExpected = GoldenMakeGraph();
    EXPECT_STREQ(pgr->gr_strTitle.Text(), pgrExpected->gr_strTitle.Text());
    EXPECT_EQ(pgr->gr_idKind, pgrExpected->gr_idKind);
    EXPECT_EQ(pgr->gr_eState, GST_BUSY);
    for (INDEX i = 0; i < 3; i++) EXPECT_EQ(pgr->gr_aslFixed[i], pgrExpected->gr_aslFixed[i]);
    ASSERT_EQ(pgr->gr_aubBytes.Count(), 3);
    EXPECT_EQ(pgr->gr_aubBytes[1], 0xFF);
    ASSERT_EQ(pgr->gr_astrTags.Count(), 2);
    EXPECT_STREQ(pgr->gr_astrTags[0].Text(), "x");
    ASSERT_EQ(pgr->gr_cItems.Count(), 2);
    const CGoldenItem &giA = *pgr->gr_cItems[0];
    const CGoldenItem &giB = *pgr->gr_cItems[1];
    EXPECT_EQ(pgr->gr_pgiFirst, &giA);
    EXPECT_EQ(giA.gi_pgiNext, &giB);
    EXPECT_EQ(giB.gi_pgiNext, nullptr);
    EXPECT_STREQ(giA.gi_strName.Text(), "A");
    EXPECT_EQ(giA.gi_uwCode, 0x1234);
    EXPECT_EQ(giB.gi_iValue, -1);
    // GoldenMakeGraph sets these members to 99, 77, "hidden" and 88, but the files don't contain
    // them, so the defaults of the new objects must remain.
    EXPECT_EQ(giA.gi_iCache, 0);
    EXPECT_EQ(pgr->gr_iTemporary, 0);
    EXPECT_STREQ(pgr->gr_strHidden.Text(), "");
    EXPECT_EQ(pgr->gr_iEditOnly, 0);
    GoldenFreeGraph(pgrExpected);
    GoldenFreeGraph(pgr);
  }
}

TEST_F(MetaLoader, ReportsReadStatistics) {
  std::string strLog;
  {
    CScopedHook shStats(md_bReportReadStats, TRUE);
    CConsoleCapture cc;
    memDeleteObject(ReadBag(RdWriteBagFile(RdBagFile())));
    // The text is copied out here because the capture ends with this block.
    strLog = cc.Text();
  }
  // The seconds depend on the machine's load; the shape of the line does not.
  const size_t iLine = strLog.find("<memory stream>: ");
  ASSERT_NE(iLine, std::string::npos) << strLog;
  const size_t iSeconds = strLog.find(" seconds, 0.0MB, ", iLine);
  ASSERT_NE(iSeconds, std::string::npos) << strLog;
  // The first line feed after the start must be the one that closes "MB/s disk speed)". That text
  // is 16 characters long, hence the offset, and the check proves that the report is a single
  // line.
  EXPECT_EQ(strLog.find('\n', iLine), strLog.find("MB/s disk speed)\n", iLine) + 16) << strLog;
}

// What the writer writes of the golden graph, in either form, reads back
// into the same graph.
TEST_F(MetaLoader, ReadsWhatTheWriterWrites) {
  GoldenRegisterTypes();
  // One source graph serves both passes, so writing it must not change it.
  CGoldenRoot *pgrSource = GoldenMakeGraph();
  for (BOOL bText : {FALSE, TRUE}) {
    md_bSaveAsText = bText;
    CStream strm;
    strm.OpenMemory();
    mdWriteMetaFile(strm, CMetaPointer(mdGetType<CGoldenRoot>(), pgrSource));
    // The stream stands behind the last written byte, so it has to go back to the start for
    // reading.
    strm.SetPos(0);
    const CMetaPointer mp = mdReadMetaFile(strm);
    ASSERT_EQ(mp.mp_pdtType, mdGetType<CGoldenRoot>());
    CGoldenRoot *pgr = static_cast<CGoldenRoot *>(mp.mp_pvObject);
    EXPECT_STREQ(pgr->gr_strTitle.Text(), pgrSource->gr_strTitle.Text());
    EXPECT_EQ(pgr->gr_idKind, pgrSource->gr_idKind);
    EXPECT_EQ(pgr->gr_aslFixed[2], pgrSource->gr_aslFixed[2]);
    ASSERT_EQ(pgr->gr_cItems.Count(), 2);
    EXPECT_EQ(pgr->gr_cItems[0]->gi_pgiNext, pgr->gr_cItems[1]);
    EXPECT_EQ(pgr->gr_pgiFirst, pgr->gr_cItems[0]);
    EXPECT_EQ(pgr->gr_cItems[0]->gi_uwCode, 0x1234);
    GoldenFreeGraph(pgr);
  }
  // The switch is global and would otherwise make later tests write text.
  md_bSaveAsText = FALSE;
  GoldenFreeGraph(pgrSource);
}
