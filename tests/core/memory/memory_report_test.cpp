/*
 * Checks how types are marked by pattern for the memory report, how the report's rows are
 * collected and sorted, and what the dump functions write to files and to the console. The marks
 * are process-wide and kept as one text, each name with a blank before it and a comma behind it,
 * so the fixture clears them around its tests. Rows are collected from the type registry into an
 * array the test owns, then looked up by name or sorted in place. Tests that write files first
 * point the root directory at a temporary tree.
 */
#include "core/memory/memory_report.h"

#include <gtest/gtest.h>

#include <string>

#include "core/files/virtual_paths.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/types/type_registry.h"
#include "core/modules/module.h"
#include "tests/core/meta/meta_test_support.h"
#include "tests/support/temp_tree.h"
#include "tests/support/fresh_process.h"

namespace {
class MemoryReportMarks : public ::testing::Test {
protected:
  // Patterns are matched against the registered types, so the built-in ones have to exist before a
  // test marks anything. The marks are cleared here as well as in TearDown because a test outside
  // this fixture may have left some.
  void SetUp() override {
    mdRegisterBuiltInTypes();
    dbgClearMarkDataTypes();
  }
  void TearDown() override { dbgClearMarkDataTypes(); }
  static std::string Marks(void) { return dbg_strMarkedDataTypes.Text(); }
  static void RegisterSimpleType(const char *strName) {
    mdRegisterDataType(
        NewKeptTypeRecord<CDataType_Simple>(strName, 1, static_cast<CDataTypeFunctions *>(nullptr), 0UL, SLONG(4)));
  }
  // The result points into the array's own storage, so it holds only while the array is left
  // unchanged. Null means that the type has no row, which is a different failure from a row that
  // is not marked.
  static const DbgTypeReportRow *FindRow(const CStaticStackArray<DbgTypeReportRow> &atrr, const char *strName) {
    for (INDEX i = 0; i < atrr.Count(); i++) {
      if (atrr[i].trr_strName == strName) return &atrr[i];
    }
    return nullptr;
  }
};
}  // namespace

TEST_F(MemoryReportMarks, MarkingAgainAddsANameOnce) {
  EXPECT_TRUE(dbgMarkDataType("CString"));
  EXPECT_EQ(Marks(), " CString,");
  // The pattern meets CString, which is marked already, and CString&, which is not, so the count
  // goes from 1 to 2 and not to 3.
  EXPECT_TRUE(dbgMarkDataType("CStr*"));
  EXPECT_EQ(CountOccurrences(Marks(), " CString,"), 1u);
  EXPECT_NE(Marks().find(" CString&,"), std::string::npos);
  EXPECT_EQ(dbgGetMarkedDataTypeCount(), 2);
}

TEST_F(MemoryReportMarks, PatternsWithABlankAreRefused) {
  // A blank stands before each name in the mark text, so no pattern may contain one. The cases
  // have it inside, in front, behind and alone.
  const char *const astrPatterns[] = {"C String", " CString", "CString ", " "};
  // One mark set beforehand shows that a refused call also leaves the existing marks as they were.
  ASSERT_TRUE(dbgMarkDataType("SLONG"));
  for (const char *strPattern : astrPatterns) {
    EXPECT_FALSE(dbgMarkDataType(strPattern)) << strPattern;
    EXPECT_FALSE(dbgUnMarkDataType(strPattern)) << strPattern;
  }
  EXPECT_EQ(Marks(), " SLONG,");
  EXPECT_EQ(dbgGetMarkedDataTypeCount(), 1);
}

TEST_F(MemoryReportMarks, UnmarkingAndClearing) {
  // The question mark stands for one character: SLONG and ULONG are marked, and FLOAT makes three.
  ASSERT_TRUE(dbgMarkDataType("?LONG"));
  ASSERT_TRUE(dbgMarkDataType("FLOAT"));
  EXPECT_EQ(dbgGetMarkedDataTypeCount(), 3);
  // Case does not matter in a pattern, so this removes SLONG and leaves the other two in their
  // order.
  EXPECT_TRUE(dbgUnMarkDataType("slong"));
  EXPECT_EQ(Marks(), " ULONG, FLOAT,");
  // A well-formed pattern that meets no mark still counts as success; only a malformed one returns
  // FALSE.
  EXPECT_TRUE(dbgUnMarkDataType("NoSuchType"));
  EXPECT_EQ(dbgGetMarkedDataTypeCount(), 2);
  dbgClearMarkDataTypes();
  EXPECT_EQ(Marks(), "");
  EXPECT_EQ(dbgGetMarkedDataTypeCount(), 0);
}

TEST_F(MemoryReportMarks, NewTypesRebuildTheTableAndKeepTheMarks) {
  ASSERT_TRUE(dbgMarkDataType("CString"));
  // A registered type stays for the process: each run of the test brings a
  // type of a name not registered before.
  static INDEX _iRun = 0;
  const std::string strLate = "CLateReportType" + std::to_string(_iRun++);
  // A name marked before its type exists is marked once the type comes.
  dbg_strMarkedDataTypes += (" " + strLate + ",").c_str();
  RegisterSimpleType(strLate.c_str());
  CStaticStackArray<DbgTypeReportRow> atrr;
  // The late type never went through dbgMarkDataType, so its flag can only come from its name in
  // the text. Both rows are expected although a limit of 0 leaves out types that have not just
  // changed: a mark brings a type into the report whatever its age.
  dbgCollectTypeReport(atrr, Time(0));
  const DbgTypeReportRow *ptrrString = FindRow(atrr, "CString");
  const DbgTypeReportRow *ptrrLate = FindRow(atrr, strLate.c_str());
  ASSERT_NE(ptrrString, nullptr);
  ASSERT_NE(ptrrLate, nullptr);
  EXPECT_TRUE(ptrrString->trr_bMarked);
  EXPECT_TRUE(ptrrLate->trr_bMarked);
  EXPECT_EQ(dbgGetMarkedDataTypeCount(), 2);
  EXPECT_EQ(Marks(), " CString, " + strLate + ",");
}

TEST_F(MemoryReportMarks, MarkedNamesAreListedOnePerLine) {
  ASSERT_TRUE(dbgMarkDataType("UBYTE"));
  ASSERT_TRUE(dbgMarkDataType("SWORD"));
  dbgDumpMarkDataTypes();
  // UBYTE was marked first and is listed first, although SWORD comes before it by name. The text
  // is searched, not compared whole, because the console also holds other output.
  EXPECT_NE(ConsoleText().find("UBYTE,\nSWORD,\n"), std::string::npos);
}

TEST(MemoryReportRows, AllTypesWithoutLimitAndOnlyChangesWithIt) {
  mdRegisterBuiltInTypes();
  CStaticStackArray<DbgTypeReportRow> atrrAll;
  // A negative age means no limit, so there is one row for each registered type.
  dbgCollectTypeReport(atrrAll, Time(-1));
  EXPECT_EQ(atrrAll.Count(), mdGetDataTypeList().Count());
  // With a limit of 0 only types whose counters change at this very moment
  // come along; most types changed earlier or never.
  CStaticStackArray<DbgTypeReportRow> atrrRecent;
  dbgCollectTypeReport(atrrRecent, Time(0));
  EXPECT_LT(atrrRecent.Count(), atrrAll.Count());
}

TEST(MemoryReportRows, SortMarkedThenLargestThenName) {
  struct Input {
    const char *strName;
    SQUAD slBytes;
    SLONG ctLive;
    SLONG ctArrays;
    BOOL bMarked;
  };
  // F leads because it is marked, though it has just 1 byte, and E follows with 500. Among the
  // four with 100 bytes, C and D have 2 live objects and D's one array puts it ahead of C. A and B
  // tie in everything but the name, and B is entered first so that input order alone cannot give
  // the right result.
  const Input ainp[] = {
      {"B", 100, 1, 0, FALSE}, {"A", 100, 1, 0, FALSE}, {"C", 100, 2, 0, FALSE},
      {"D", 100, 2, 1, FALSE}, {"E", 500, 0, 0, FALSE}, {"F", 1, 0, 0, TRUE},
  };
  CStaticStackArray<DbgTypeReportRow> atrr;
  for (const Input &inp : ainp) {
    DbgTypeReportRow &trr = atrr.Push();
    trr.trr_strName = inp.strName;
    trr.trr_slBytes = inp.slBytes;
    trr.trr_ctLive = inp.ctLive;
    trr.trr_ctArrays = inp.ctArrays;
    trr.trr_bMarked = inp.bMarked;
  }
  dbgSortTypeReport(atrr);
  std::string strOrder;
  for (INDEX i = 0; i < atrr.Count(); i++) strOrder += atrr[i].trr_strName.Text();
  EXPECT_EQ(strOrder, "FEDCAB");
}

TEST(MemoryReportDumps, ReferencesGoToNumberedFiles) {
  // Only the objects and dump files this test makes.
  ExpectInFreshProcess([&] {
    CTempTree tt;
    filSetRootDirectory(tt.Root().c_str());
    mdRegisterBuiltInTypes();
    ASSERT_TRUE(dbgMarkDataType("FLOAT"));
    // The first call has to take number 0000 and the second 0001, without touching the first file.
    dbgDumpReferences();
    dbgDumpReferences();
    const std::string strFirst = tt.ReadFile("Temp/DebugInfo/dbgReferencesDump_0000.log");
    EXPECT_NE(tt.ReadFile("Temp/DebugInfo/dbgReferencesDump_0001.log"), "");
    EXPECT_FALSE(tt.Exists("Temp/DebugInfo/dbgReferencesDump_0002.log"));

    // Pads on the left to 12 columns, so "Age" gets nine blanks. The subtraction is unsigned, so
    // the text must not be longer than 12 characters.
    const auto Right = [](const std::string &str) { return std::string(12 - str.size(), ' ') + str; };
    const std::string strHeader = "DataType name" + std::string(21, ' ') + " " + Right("Age") + " " + Right("Refs") +
                                  " " + Right("ArrayRefs") + " Approx. bytes\n" + std::string(85, '-') + "\n";
    EXPECT_NE(strFirst.find(strHeader), std::string::npos) << strFirst;
    // The marked type leads.
    EXPECT_NE(strFirst.find(std::string(85, '-') + "\nFLOAT "), std::string::npos);
    const std::string strCount = "Number of datatypes:        " + std::to_string(mdGetDataTypeList().Count()) + "\n";
    EXPECT_NE(strFirst.find(strCount), std::string::npos);
    EXPECT_NE(strFirst.find("Memory used by application: "), std::string::npos);
    // The file gets no type prefixes.
    EXPECT_EQ(strFirst.find("INF:"), std::string::npos);
  });
}

TEST(MemoryReportDumps, MemoryInfoIsAppended) {
  CTempTree tt;
  filSetRootDirectory(tt.Root().c_str());
  dbgDumpMemoryInfo("Mem.log", "First");
  dbgDumpMemoryInfo("Mem.log", "Second");
  const std::string strFile = tt.ReadFile("Mem.log");
  const std::string strRule = "------------------------------\n";
  EXPECT_NE(strFile.find(strRule + "First\n" + strRule + "Free: "), std::string::npos) << strFile;
  EXPECT_NE(strFile.find(strRule + "Second\n"), std::string::npos);
  const char *const astrLines[] = {"Peak: ", "Used: ", "Alloc: ", "Extern: ", "Total: "};
  for (const char *strLine : astrLines) EXPECT_EQ(CountOccurrences(strFile, strLine), 2u) << strLine;
  // Each dump has six figures, Free and the five listed above, so two dumps give 12.
  EXPECT_EQ(CountOccurrences(strFile, " MB\n"), 12u);
  EXPECT_NE(strFile.find(" MB\n" + strRule + "\n\n"), std::string::npos);
}

TEST(MemoryReportDumps, UnopenableFileIsReportedAndTheSummaryStillPrinted) {
  CTempTree tt;
  filSetRootDirectory(tt.Root().c_str());
  // A plain file where the path needs a folder makes the open fail whatever rights the user has.
  tt.WriteFile("Blocker", "a file, not a folder");
  dbgDumpMemoryInfo("Blocker/Mem.log", "Caption");
  const std::string strConsole = ConsoleText();
  EXPECT_NE(strConsole.find("Cannot open the dump file \"Blocker/Mem.log\".\n"), std::string::npos);
  EXPECT_NE(strConsole.find("Caption\n"), std::string::npos);
  EXPECT_NE(strConsole.find("Total: "), std::string::npos);
}

TEST(MemoryReportTrackers, MissingTrackersSaySo) {
  struct Row {
    // A plain function pointer: calls that take an argument or return a value are wrapped in
    // lambdas without captures, which convert to it.
    void (*pf)(void);
    ULONG ulType;
    const char *strLine;
  };
  const char *strTracker = "Memory tracking is not enabled.\n";
  const char *strProfiler = "Memory profiler isn't enabled.\n";
  const Row arow[] = {
      {&mmtDumpDescriptions, CMT_INFO, strTracker},
      {&mmtDumpStackTrace, CMT_INFO, strTracker},
      {&mmtDumpDataType, CMT_INFO, strTracker},
      {&mmtSetTraceBeginAge, CMT_INFO, strTracker},
      {&mmtSetTraceEndAge, CMT_INFO, strTracker},
      {[] { mmtSetSpecificTraceBeginAge(5); }, CMT_INFO, strTracker},
      {[] { mmtSetSpecificTraceEndAge(5); }, CMT_INFO, strTracker},
      {[] { EXPECT_EQ(mmtGetAllocationAge(), 0); }, CMT_INFO, strTracker},
      {&mmpSetBeginTraceAge, CMT_ERROR, strProfiler},
      {&mmpSetEndTraceAge, CMT_ERROR, strProfiler},
      {&mmpDumpDescriptors, CMT_ERROR, strProfiler},
      {&mmpDumpStackTrace, CMT_ERROR, strProfiler},
      {&mmpDumpTracedDataTypes, CMT_ERROR, strProfiler},
      {&resDumpRefHolderStack, CMT_ERROR, "Reference count tracker isn't enabled.\n"},
  };
  for (const Row &row : arow) {
    // Puts a line of its own on top of the history. Without it, a call that prints nothing would
    // pass on the same message left by the row before.
    conLog("-\n");
    row.pf();
    ULONG ulType = 0;
    CString strText;
    // Index 0 is the newest line, so the expected message has to be the last thing the call
    // printed.
    conGetHistoryLine(0, ulType, strText);
    EXPECT_STREQ(strText.Text(), row.strLine);
    EXPECT_EQ(ulType, row.ulType) << row.strLine;
  }
}

TEST(MemoryReportVariables, RegisteredWithTheCore) {
  mdRegisterBuiltInTypes();
  // The variables can be found only after the module's declarations have been processed, so these
  // calls come before the lookups.
  modCreateModule("Core");
  mdProcessModuleDeclarations("Core");
  modEndRegistration();
  const char *const astrNames[] = {
      "dbg_strMarkedDataTypes", "dbg_bShowFreeMemory",       "dbg_bShowMemConsumption", "dbg_bShowReferences",
      "mmt_bTrackStrings",      "mmt_strTrackString",        "mmt_bSortOnlyBySize",     "mmt_slMinBlockSize",
      "mmp_slMinBlockSize",     "mmp_bIgnoreBlocksWithDesc", "mmp_strAcceptedDescs",    "mmp_strIgnoredDescs",
      "mmp_strAcceptedTypes",
  };
  for (const char *strName : astrNames) EXPECT_NE(mdFindMetaGlobal(strName), nullptr) << strName;
  // The entry has to lead to the live variable itself, or changes made through the metadata would
  // not reach the report.
  EXPECT_EQ(mdFindMetaGlobal("dbg_strMarkedDataTypes")->mg_pvAddress, &dbg_strMarkedDataTypes);
}
