// Module definitions ("*.scm") through the file handler that engine start-up
// registers: the source list, when the compiled module is read and when the
// sources are compiled, and saving the compiled module.

#include <filesystem>
#include <string>
#include <vector>

#include "core/errors/exception.h"
#include "core/files/stream.h"
#include "core/ident/ident.h"
#include "core/files/virtual_paths.h"
#include "core/memory/memory.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/files/meta_loader.h"
#include "core/meta/types/type_variable.h"
#include "core/resources/resource_file.h"
#include "engine/script/script_module.h"
#include "engine/script/script_module_file.h"
#include "engine/script/short_string.h"
#include "tests/engine/script/script_test_support.h"
#include "tests/support/temp_tree.h"

using QuorvelEngine::CException;

namespace {
// A tree of its own whose "Bin" folder holds the executable, so compiled
// modules go to "Bin/"; the settings are put back afterwards.
class ScriptModuleFile : public ::testing::Test {
protected:
  CTempTree smf_tt;
  BOOL smf_bAllow = FALSE, smf_bForce = FALSE, smf_bSave = TRUE, smf_bStats = FALSE;

  void SetUp() override {
    mdRegisterBuiltInTypes();
    // Without the registration resFindLoadFileType would not find the handler that Load expects.
    scrRegisterScriptModuleFile();
    smf_tt.MakeFolder("Bin");
    // Only the folder is made here, since the path of the executable serves to place "Bin/".
    filInitPathsForExecutable(smf_tt.Path("Bin/Setup").c_str());
    // These settings are globals that other tests read too, so TearDown must restore all four.
    smf_bAllow = scc_bAllowCompile;
    smf_bForce = scc_bForceCompile;
    smf_bSave = scc_bSaveBinary;
    // The statistics line shows that the compiled module was read.
    smf_bStats = md_bReportReadStats;
    md_bReportReadStats = TRUE;
  }
  void TearDown() override {
    scc_bAllowCompile = smf_bAllow;
    scc_bForceCompile = smf_bForce;
    scc_bSaveBinary = smf_bSave;
    md_bReportReadStats = smf_bStats;
    filInitPaths();
  }

  // The offset is added to the present time: -200 is older than -100, and 0 is newer than both.
  void SetAge(const char *strFile, int iSeconds) {
    const auto tm = std::filesystem::file_time_type::clock::now() + std::chrono::seconds(iSeconds);
    std::filesystem::last_write_time(smf_tt.Path(strFile), tm);
  }

  // A compiled module of the three sources, as compiling them leaves it.
  void WriteCompiledModule(void) {
    CScriptModule scm;
    for (const char *str : {"Scripts/A.ssc", "Scripts/B.ssc", "Scripts/C.ssc"}) scm.AddSourceFile(str);
    // Set by hand, as nothing is compiled here; the loading test expects a module read back from
    // this file to be marked as compiled.
    scm.scm_bCompiled = TRUE;
    CStream strm;
    strm.Open("Bin/Game.scb", "w");
    scm.WriteBinary(strm);
    // Closed before the caller sets the file's time, which a later write would change again.
    strm.Close();
  }

  // Loads the definition through the handler that its name selects.
  CScriptModuleFile *Load(const char *strDefinition) {
    CStream strm;
    strm.Open(strDefinition);
    CResourceFileType *prft = resFindLoadFileType(strm);
    EXPECT_NE(dynamic_cast<CScriptModuleFileType *>(prft), nullptr);
    if (prft == nullptr) return nullptr;
    // The caller owns the result and frees it with memDeleteObject. It is null if the handler
    // returned another kind of object.
    return dynamic_cast<CScriptModuleFile *>(prft->Load(strm));
  }
};

// The handler's own lines (its messages and those about the compiled
// module), without what a compilation reports; whether each starts with the
// expected text, in order.
void ExpectLinesStartWith(const std::vector<std::string> &astrAll, const std::vector<std::string> &astrStarts) {
  std::vector<std::string> astr;
  for (const std::string &str : astrAll) {
    // Searching backwards from position 0 can match only at the start of the line. The file name
    // is looked for anywhere, since a path or other text may stand before it.
    if (str.rfind("Script module", 0) == 0 || str.rfind("Compiling script module", 0) == 0 ||
        str.find("Game.scb") != std::string::npos) {
      astr.push_back(str);
    }
  }
  // On a mismatch all lines are printed, including those filtered out. The assertion leaves only
  // this helper, and the calling test goes on.
  ASSERT_EQ(astr.size(), astrStarts.size()) << ::testing::PrintToString(astrAll);
  // An empty expected start matches any line, so a table can ask for a line without fixing its
  // text.
  for (size_t i = 0; i < astr.size(); i++) EXPECT_EQ(astr[i].rfind(astrStarts[i], 0), 0u) << astr[i];
}
}  // namespace

TEST_F(ScriptModuleFile, DefinitionLinesGiveTheSources) {
  smf_tt.WriteFile("Scripts/Lib/a.ssc", "");
  smf_tt.WriteFile("Scripts/Lib/B.SSC", "");
  smf_tt.WriteFile("Scripts/Lib/notes.txt", "");
  smf_tt.WriteFile("Scripts/Lib/Deeper/c.ssc", "");
  // Covers a comment, lines too short to name a source, spaces around a name, a file of another
  // kind, a folder, and a last line without a line end.
  smf_tt.WriteFile("Scripts/Game.scm",
                   "// Scripts/Commented.ssc\r\n"
                   "ab\r\n"
                   "x\r\n"
                   "   Scripts/Doors.ssc   \r\n"
                   "Scripts/readme.txt\r\n"
                   "Scripts/Lib\r\n"
                   "Scripts/Lifts.Ssc");
  CStream strm;
  strm.Open("Scripts/Game.scm");
  const CStaticStackArray<CString> astr = scrReadModuleDefinition(strm);
  std::vector<std::string> astrGot;
  for (INDEX i = 0; i < astr.Count(); i++) astrGot.push_back(astr[i].Text());
  // The folder gives its own sources whatever the case of their extension, but neither the text
  // file nor the subfolder's source. Doors and Lifts are listed although no such files were
  // written.
  EXPECT_EQ(astrGot, (std::vector<std::string>{"Scripts/Doors.ssc", "Scripts/Lib/a.ssc", "Scripts/Lib/B.SSC",
                                               "Scripts/Lifts.Ssc"}));
}

TEST_F(ScriptModuleFile, NamesOfTheCompiledModuleAndTheDependencyList) {
  // The definition's folder is dropped for the compiled module, which goes beside the executable,
  // while the dependency list stays beside the definition.
  EXPECT_STREQ(scrGetCompiledModuleName("Scripts/Levels/Game.scm").Text(), "Bin/Game.scb");
  EXPECT_STREQ(scrGetDependencyListName("Scripts/Levels/Game.scm").Text(), "Scripts/Levels/Game_dep.lst");
}

TEST_F(ScriptModuleFile, ReadingOrCompilingByTheSettingsAndFileTimes) {
  // Says which files get a time later than the compiled module's.
  enum Newer { NONE, DEFINITION, SOURCES };
  struct Case {
    const char *strWhat;
    BOOL bAllow, bForce;
    bool bBinary;
    Newer eNewer;
    std::vector<std::string> astrLog;  // starts of the lines logged
    bool bModule;                      // the file holds a module
  };
  // Start of the statistics line that SetUp turned on; its presence shows that the compiled module
  // was read and not compiled anew.
  const std::string strRead = "Bin/Game.scb: ";
  // File times count only when compiling is allowed; otherwise an outdated compiled module is
  // still read. Forcing has no effect without allowing. With two newer sources the message names
  // the first in the list, B. The empty text in the first case stands for the error line, which a
  // test of its own looks at.
  const std::vector<Case> acs = {
      {"defaults, no compiled module",
       FALSE,
       FALSE,
       false,
       NONE,
       {"Script module binary does not exist.", "", "Script module failed to load."},
       false},
      {"defaults, older compiled module",
       FALSE,
       FALSE,
       true,
       DEFINITION,
       {strRead, "Script module successfully loaded."},
       true},
      {"allowed, two newer sources",
       TRUE,
       FALSE,
       true,
       SOURCES,
       {"Compiling script module because a source file has been modified (\"Scripts/B.ssc\")."},
       true},
      {"allowed, newer definition",
       TRUE,
       FALSE,
       true,
       DEFINITION,
       {"Compiling script module because the module definition file has been modified."},
       true},
      {"allowed, current compiled module",
       TRUE,
       FALSE,
       true,
       NONE,
       {strRead, "Script module successfully loaded."},
       true},
      {"allowed, no compiled module", TRUE, FALSE, false, NONE, {"Script module binary does not exist."}, true},
      {"forced only, newer definition",
       FALSE,
       TRUE,
       true,
       DEFINITION,
       {strRead, "Script module successfully loaded."},
       true},
      {"forced and allowed", TRUE, TRUE, true, DEFINITION, {}, true},
  };
  for (const Case &c : acs) {
    SCOPED_TRACE(c.strWhat);
    smf_tt.WriteFile("Scripts/A.ssc", "");
    smf_tt.WriteFile("Scripts/B.ssc", "");
    smf_tt.WriteFile("Scripts/C.ssc", "");
    smf_tt.WriteFile("Scripts/Game.scm", "Scripts/A.ssc\nScripts/B.ssc\nScripts/C.ssc\n");
    // An earlier case may have left a compiled module. Removing a file that is not there is no
    // error.
    std::filesystem::remove(smf_tt.Path("Bin/Game.scb"));
    // Writing has just set the times to now, so they are set explicitly: sources and definition at
    // -200, the compiled module at -100. Setting a file to 0 then makes it newer without waiting.
    SetAge("Scripts/A.ssc", -200);
    SetAge("Scripts/B.ssc", -200);
    SetAge("Scripts/C.ssc", -200);
    SetAge("Scripts/Game.scm", -200);
    if (c.bBinary) {
      WriteCompiledModule();
      SetAge("Bin/Game.scb", -100);
    }
    if (c.eNewer == DEFINITION) SetAge("Scripts/Game.scm", 0);
    if (c.eNewer == SOURCES) {
      SetAge("Scripts/B.ssc", 0);
      SetAge("Scripts/C.ssc", 0);
    }
    scc_bAllowCompile = c.bAllow;
    scc_bForceCompile = c.bForce;

    // Made just before loading, so that the lines compared are those of this case.
    CLogMark lm;
    CScriptModuleFile *psmf = Load("Scripts/Game.scm");
    ASSERT_NE(psmf, nullptr);
    ExpectLinesStartWith(lm.Lines(), c.astrLog);
    EXPECT_STREQ(psmf->rf_strFileName.Text(), "Scripts/Game.scm");
    // The file object is returned even when no module could be loaded; only its module pointer is
    // null then.
    ASSERT_EQ(psmf->smf_pscmModule != nullptr, c.bModule);
    if (c.bModule) {
      // A module read is compiled; one compiled without the compiler's
      // service is not.
      const CScriptModule &scm = *psmf->smf_pscmModule;
      EXPECT_STREQ(scm.scm_strDefinitionFile.Text(), "Scripts/Game.scm");
      ASSERT_EQ(scm.scm_astrSourceFiles.Count(), 3);
      EXPECT_STREQ(scm.scm_astrSourceFiles[1].Text(), "Scripts/B.ssc");
      // Derived from the expected log: only the cases that read the module have the success
      // message as the second of two lines. The size is tested first because some logs have fewer
      // than two entries.
      EXPECT_EQ(scm.scm_bCompiled, c.astrLog.size() == 2 && c.astrLog[1] == "Script module successfully loaded.");
      EXPECT_FALSE(scm.scm_bCompiling);
    }
    memDeleteObject(psmf);
  }
}

TEST_F(ScriptModuleFile, TheMissingCompiledModulesErrorNamesIt) {
  smf_tt.WriteFile("Scripts/Game.scm", "Scripts/A.ssc\n");
  CLogMark lm;
  CScriptModuleFile *psmf = Load("Scripts/Game.scm");
  ASSERT_NE(psmf, nullptr);
  // No compiled module was written and the settings are left as found, which gives the same three
  // lines as the first case of the table above. The middle one is the error.
  const std::vector<std::string> astr = lm.Lines();
  ASSERT_EQ(astr.size(), 3u);
  EXPECT_NE(astr[1].find("Game.scb"), std::string::npos) << astr[1];
  memDeleteObject(psmf);
}

TEST_F(ScriptModuleFile, SavingWritesTheCompiledModuleWholeOrNotAtAll) {
  smf_tt.WriteFile("Scripts/Game.scm", "Scripts/A.ssc\n");
  // There is no compiled module to read, so without this the load would give no module to save.
  scc_bAllowCompile = TRUE;
  CScriptModuleFile *psmf = Load("Scripts/Game.scm");
  ASSERT_NE(psmf, nullptr);
  ASSERT_NE(psmf->smf_pscmModule, nullptr);
  // Here the handler is chosen by the object to be saved, whereas loading chooses it from the
  // stream.
  CResourceFileType *prft = resFindSaveFileType(psmf);
  ASSERT_NE(dynamic_cast<CScriptModuleFileType *>(prft), nullptr);

  // The compiled module is written whole, and read back.
  prft->Save(psmf);
  const std::string strWritten = smf_tt.ReadFile("Bin/Game.scb");
  EXPECT_EQ(strWritten.substr(0, 8), "SCB_HASH");
  // A save that fails (a string no short string holds) leaves the old file
  // whole and nothing beside it.
  psmf->smf_pscmModule->scm_astrStrings.Push() = CString(std::string(size_t(STR_SHORT_STRING_MAX) + 1, 'x').c_str());
  // The string just added is one character over the limit, so the failure comes while the module
  // is being written.
  EXPECT_THROW(prft->Save(psmf), CException);
  EXPECT_EQ(smf_tt.ReadFile("Bin/Game.scb"), strWritten);
  // Counts the files in "Bin": the compiled module alone gives 1, and a partly written file left
  // beside it would give 2.
  size_t ctFiles = 0;
  for (const auto &de : std::filesystem::directory_iterator(smf_tt.Path("Bin"))) ctFiles += de.is_regular_file();
  EXPECT_EQ(ctFiles, 1u);

  // An object of the base class is not a module file, so CanSave declines it and Save throws when
  // called regardless.
  CResourceFile *prfPlain = new (mdGetType<CResourceFile>()) CResourceFile;
  EXPECT_FALSE(prft->CanSave(prfPlain));
  EXPECT_THROW(prft->Save(prfPlain), CException);
  memDeleteObject(prfPlain);
  memDeleteObject(psmf);
}

TEST(ShortString, LengthThenTextAndTooLongTextsRefused) {
  CStream strm;
  strm.OpenMemory();
  strWriteShortString(strm, "abc");
  strWriteShortString(strm, "");
  const std::string strMax(size_t(STR_SHORT_STRING_MAX), 'x');
  strWriteShortString(strm, strMax.c_str());
  // Each text takes two bytes more than its length: 2 + 3 for "abc", 2 for the empty text and 2 +
  // STR_SHORT_STRING_MAX for the longest.
  EXPECT_EQ(strm.GetSize(), 5 + 2 + 2 + STR_SHORT_STRING_MAX);
  strm.SetPos(0);
  UBYTE aub[7];
  strm.Read(aub, 7);
  // The literal is split because "abc" would otherwise be read as further digits of \x00. The
  // count 7 is given because a zero byte would end the text early.
  EXPECT_EQ(std::string(reinterpret_cast<char *>(aub), 7), std::string("\x03\x00"
                                                                       "abc\x00\x00",
                                                                       7));
  UBYTE aubMax[2];
  strm.Read(aubMax, 2);
  // Both length bytes are full, so the longest text has 65535 characters.
  EXPECT_EQ(aubMax[0], 0xFF);
  EXPECT_EQ(aubMax[1], 0xFF);

  const SLONG slSize = strm.GetSize();
  const std::string strLong(size_t(STR_SHORT_STRING_MAX) + 1, 'y');
  EXPECT_THROW(strWriteShortString(strm, strLong.c_str()), CException);
  // The length is checked before anything is written, so a refused text leaves no stray length in
  // the stream.
  EXPECT_EQ(strm.GetSize(), slSize);
}

TEST(ShortString, ReadsBackWhatWasWritten) {
  CStream strm;
  strm.OpenMemory();
  // Lengths from nothing to the longest, through both bytes of the length.
  std::vector<SLONG> aslLengths;
  // Every length up to 1024 takes in the step from 255 to 256, where the second length byte comes
  // into use.
  for (SLONG sl = 0; sl <= 1024; sl++) aslLengths.push_back(sl);
  // A step of 251 is smaller than 256, so no value of the high byte is skipped on the way up.
  for (SLONG sl = 1025; sl < STR_SHORT_STRING_MAX - 16; sl += 251) aslLengths.push_back(sl);
  for (SLONG sl = STR_SHORT_STRING_MAX - 16; sl <= STR_SHORT_STRING_MAX; sl++) aslLengths.push_back(sl);
  std::string strAll(size_t(STR_SHORT_STRING_MAX), 'a');
  // A repeating alphabet shows characters that were shifted or lost, which a text of equal letters
  // would hide.
  for (size_t i = 0; i < strAll.size(); i++) strAll[i] = char('a' + i % 26);
  for (SLONG sl : aslLengths) {
    const std::string strText = strAll.substr(0, size_t(sl));
    strm.SetPos(0);
    strWriteShortString(strm, strText.c_str());
    strm.SetPos(0);
    // Starts with a text so that reading length 0 has to replace it with an empty one.
    CString strRead = "old";
    strReadShortString(strm, strRead);
    ASSERT_EQ(std::string(strRead.Text()), strText) << sl;
    // The reader must stop right behind the text, after two length bytes and sl characters.
    ASSERT_EQ(strm.GetPos(), 2 + sl);
  }
}

TEST(ShortString, ReadsBackAsTheIdentifierOfItsText) {
  // Short texts pass through the stack and long ones through the heap; both
  // sides of the bound.
  for (const SLONG sl : {0, 1, 254, 255, 256, 257, 1000}) {
    std::string strText(size_t(sl), 'i');
    for (size_t i = 0; i < strText.size(); i++) strText[i] = char('A' + i % 23);
    CStream strm;
    strm.OpenMemory();
    strWriteShortString(strm, strText.c_str());
    // A second text shows that the first read took exactly its own bytes; if it took one too many
    // or too few, this one would come out wrong.
    strWriteShortString(strm, "after");
    strm.SetPos(0);
    EXPECT_EQ(strReadShortIdent(strm), IDENT::FromText(strText.c_str())) << sl;
    EXPECT_EQ(strReadShortIdent(strm), IDENT::FromText("after")) << sl;
    EXPECT_EQ(strm.GetPos(), strm.GetSize());
  }
  // A text past the stream's end is refused as the string reading does.
  CStream strm;
  strm.OpenMemory();
  strm.Write("\x05\x00"
             "abc",
             5);
  strm.SetPos(0);
  // The length announces five characters and only three follow.
  EXPECT_THROW(strReadShortIdent(strm), CException);
}

TEST(ShortString, ShortStreamsLeaveTheTextAlone) {
  // In order: no bytes at all, half a length, a length of 5 with three characters, and the
  // greatest length with one character.
  const struct {
    std::string strBytes;
  } aCases[] = {{std::string("", 0)},
                {std::string("\x05", 1)},
                {std::string("\x05\x00"
                             "abc",
                             5)},
                {std::string("\xFF\xFF"
                             "x",
                             3)}};
  for (const auto &c : aCases) {
    CStream strm;
    strm.OpenMemory();
    strm.Write(c.strBytes.data(), SLONG(c.strBytes.size()));
    strm.SetPos(0);
    CString str = "kept";
    EXPECT_THROW(strReadShortString(strm, str), CException) << c.strBytes.size();
    // The text may be replaced only once the whole string has been read, so a failed read leaves
    // the old value.
    EXPECT_STREQ(str.Text(), "kept");
  }
  // The empty string is two zero bytes.
  CStream strm;
  strm.OpenMemory();
  // The count is given because the bytes are zeros and a text length would come out as 0.
  strm.Write("\0\0", 2);
  strm.SetPos(0);
  CString str = "kept";
  strReadShortString(strm, str);
  EXPECT_STREQ(str.Text(), "");
}
