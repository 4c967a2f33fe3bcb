/*
 * Compiles small modules and single commands through the driver and checks what each compile
 * leaves behind: the emitted code, the entry position, the machine's current module and stack
 * pointer, channel 2, the register of compiled files and the console text. Sources are files
 * written to a temporary tree and attached to a module by path. A module compile gives the
 * previous current module back when there was one, while a command compile leaves its own module
 * current. Much of this state is global, so the tests preset it before a compile and the fixture
 * cleans up after each one.
 */
#include "engine/script/compiler/compile_driver.h"
#include "engine/script/compiler/compile_error.h"

#include <string>
#include <vector>

#include "core/errors/exception.h"
#include "core/log/console.h"
#include "engine/script/compiled_files.h"
#include "engine/script/compiler_symbols.h"
#include "engine/script/opcodes.h"
#include "tests/support/console_capture.h"
#include "tests/engine/script/compiler/compiler_test_support.h"
#include "tests/support/temp_tree.h"

namespace {
// Adds a temporary source tree to the base fixture, which supplies the started compiler and the
// module ct_scm.
class CompilerDriver : public CompilerTest {
protected:
  CTempTree cd_tt;
  // The module's compiled-file entries are removed while ct_scm still exists, since an entry
  // points back to its module. Channel 2 is switched on again because one test turns it off. The
  // base class comes last, as it stops the compiler.
  void TearDown(void) override {
    scrRemoveCompiledFiles(&ct_scm);
    conEnableChannel(2);
    CompilerTest::TearDown();
  }
  // Writes the file and attaches it to ct_scm under its "$"-prefixed path. That same string is
  // what the tests later hand to scrFindCompiledFile, so both must be built alike.
  void AddSource(const char *strName, const char *strText) {
    cd_tt.WriteFile(strName, strText);
    ct_scm.AddSourceFile(CString(("$" + cd_tt.Path(strName)).c_str()));
  }
  // Reads the first word of every four bytes, so it fits only code made of instructions without
  // operand bytes, such as the bare ends of an empty module: 8 bytes give two entries. With
  // operands present, later entries would not fall on opcodes.
  std::vector<UWORD> Opcodes(void) {
    std::vector<UWORD> auw;
    for (INDEX i = 0; i + 4 <= ct_scm.GetCodeSize(); i += 4) {
      UWORD uw;
      // The word is copied out rather than read through a cast pointer, which keeps the read free
      // of alignment and aliasing rules.
      memcpy(&uw, ct_scm.GetCode() + i, 2);
      auw.push_back(uw);
    }
    return auw;
  }
  static std::string Message(const QuorvelEngine::CException &ex) { return ex.GetMessage(); }
};
}  // namespace

// The entry position and stack pointer get odd values first, so that finding 77 and 40 afterwards
// shows a module compile leaves both alone. Even with no sources the code holds two four-byte
// ends, 8 bytes in total. A null module is answered with FALSE, not an exception.
TEST_F(CompilerDriver, ModuleWithoutSourcesIsTwoEnds) {
  ct_scm.scm_slEntryPos = 77;
  _vm_slSP = 40;
  EXPECT_TRUE(sccCompileModule(&ct_scm));
  EXPECT_TRUE(ct_scm.scm_bCompiled);
  EXPECT_EQ(ct_scm.GetCodeSize(), 8);
  EXPECT_EQ(Opcodes(), (std::vector<UWORD>{OP_END, OP_END}));
  EXPECT_EQ(ct_scm.scm_slEntryPos, 77);
  EXPECT_EQ(_vm_slSP, 40);
  EXPECT_EQ(_vm_pscmCurrent, &ct_scm);
  EXPECT_EQ(sccGetCompiler()->sc_apnUnits.Count(), 0);
  EXPECT_FALSE(sccCompileModule(nullptr));
}

// Runs the compile with channel 2 on and off, with success and with an exception, and with and
// without a previous current module. The state must come back on the throwing path as well as on
// the normal one.
TEST_F(CompilerDriver, ChannelTwoAndTheCurrentModuleComeBack) {
  CScriptModule scmOther;
  const struct {
    BOOL bChannelOn;
    BOOL bMissingSource;
    CScriptModule *pscmBefore;
  } aCases[] = {
      {TRUE, FALSE, &scmOther}, {FALSE, FALSE, &scmOther}, {TRUE, TRUE, &scmOther},
      {FALSE, TRUE, &scmOther}, {TRUE, FALSE, nullptr},    {TRUE, TRUE, nullptr},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(testing::Message() << c.bChannelOn << c.bMissingSource << (c.pscmBefore != nullptr));
    // The module is shared by all cases, so a missing source added by an earlier case must not
    // linger in its list.
    ct_scm.scm_astrSourceFiles.Clear();
    if (c.bMissingSource) ct_scm.AddSourceFile(CString(("$" + cd_tt.Path("Missing.ssc")).c_str()));
    if (c.bChannelOn) {
      conEnableChannel(2);
    } else {
      conDisableChannel(2);
    }
    _vm_pscmCurrent = c.pscmBefore;
    _vm_slSP = 24;
    if (c.bMissingSource) {
      EXPECT_THROW(sccCompileModule(&ct_scm), QuorvelEngine::CException);
    } else {
      EXPECT_TRUE(sccCompileModule(&ct_scm));
    }
    EXPECT_EQ(conIsChannelEnabled(2), c.bChannelOn);
    // A previous module is put back, but when there was none the compiled module stays current
    // instead of the register returning to null.
    EXPECT_EQ(_vm_pscmCurrent, c.pscmBefore != nullptr ? c.pscmBefore : &ct_scm);
    EXPECT_EQ(_vm_slSP, 24);
    EXPECT_EQ(ct_scm.scm_bCompiled, !c.bMissingSource);
    EXPECT_EQ(sccGetCompiler()->sc_apnUnits.Count(), 0);
  }
}

TEST_F(CompilerDriver, MissingSourceIsACompileErrorWithoutAPosition) {
  const std::string strPath = "$" + cd_tt.Path("Absent.ssc");
  ct_scm.AddSourceFile(CString(strPath.c_str()));
  // This source exists and is empty, so it could be compiled; its absence from the register at the
  // end shows that the missing file before it stopped the whole compile.
  AddSource("Later.ssc", "");
  CScriptModule scmOther;
  _vm_pscmCurrent = &scmOther;
  // The capture has to be in place before the compile, because the error goes to the console as
  // well as into the exception.
  CConsoleCapture cc;
  std::string strMessage;
  try {
    sccCompileModule(&ct_scm);
  } catch (const QuorvelEngine::CException &ex) {
    strMessage = Message(ex);
  }
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // message begins with this text.
  EXPECT_EQ(strMessage.rfind("unknown file(0) : error : ", 0), 0u) << strMessage;
  EXPECT_NE(strMessage.find("Absent.ssc"), std::string::npos) << strMessage;
  EXPECT_EQ(cc.Count("Absent.ssc"), 1u);
  EXPECT_EQ(_vm_pscmCurrent, &scmOther);
  EXPECT_FALSE(ct_scm.scm_bCompiled);
  EXPECT_FALSE(sccGetState().cs_bSucceeded);
  EXPECT_EQ(sccGetCompiler()->sc_apnUnits.Count(), 0);
  // The later source was never read.
  EXPECT_EQ(scrFindCompiledFile(ct_scm.scm_astrSourceFiles[1]), nullptr);
}

// Covers two sources that hold no statements, then a module whose first source fails to parse.
// Unlike a missing file, a parse error does not throw: the compile returns FALSE after going on to
// the next source.
TEST_F(CompilerDriver, SourcesAreRegisteredAndParseErrorsSkipCodeGeneration) {
  AddSource("First.ssc", "");
  AddSource("Second.ssc", "  \n  // only a comment\n");
  EXPECT_TRUE(sccCompileModule(&ct_scm));
  ASSERT_NE(scrFindCompiledFile(ct_scm.scm_astrSourceFiles[1]), nullptr);
  // The index is the source's place in the module's list, counted from 0, so the second source has
  // 1.
  EXPECT_EQ(scrFindCompiledFile(ct_scm.scm_astrSourceFiles[1])->cfi_iIndex, 1);
  EXPECT_EQ(scrFindCompiledFile(ct_scm.scm_astrSourceFiles[0])->cfi_pscmModule, &ct_scm);

  // A source that does not parse is reported with its file and line; the
  // next source is still read and no pass runs.
  CScriptModule scmBroken;
  CScriptModule *pscmSaved = _vm_pscmCurrent;
  cd_tt.WriteFile("Broken.ssc", "\n\nbroken");
  scmBroken.AddSourceFile(CString(("$" + cd_tt.Path("Broken.ssc")).c_str()));
  scmBroken.AddSourceFile(ct_scm.scm_astrSourceFiles[0]);
  // Only this compilation's lines count.
  CConsoleCapture cc;
  EXPECT_FALSE(sccCompileModule(&scmBroken));
  EXPECT_FALSE(scmBroken.scm_bCompiled);
  EXPECT_EQ(cc.Count("Broken.ssc(3) : error : operator expected in expression."), 1u);
  EXPECT_EQ(cc.Count("Code generation skipped: errors in parsing"), 1u);
  EXPECT_EQ(scrFindCompiledFile(scmBroken.scm_astrSourceFiles[0]), nullptr);
  EXPECT_EQ(_vm_pscmCurrent, pscmSaved);
  // scmBroken is local to this test and the fixture cleans up only ct_scm, so its entries are
  // removed here before the module is destroyed.
  scrRemoveCompiledFiles(&scmBroken);
}

// A command's code begins with an end at offset 0 and its own instructions start at 4. An empty
// command therefore has just another end there, and the write position stops at 4 + 4 = 8.
TEST_F(CompilerDriver, CommandCompilesAtOffsetFourAndStaysCurrent) {
  CScriptModule scmCaller;
  _vm_pscmCurrent = &scmCaller;
  _vm_slSP = 12;
  EXPECT_TRUE(sccCompileCommand(&ct_scm, CString("")));
  EXPECT_TRUE(ct_scm.scm_bCompiled);
  EXPECT_EQ(ct_scm.scm_slEntryPos, 4);
  // Pass 2's end is written over the second end, which stays the code's end.
  EXPECT_EQ(_vm_slIP, 8);
  ASSERT_GE(Opcodes().size(), 2u);
  EXPECT_EQ(Opcodes()[0], OP_END);
  EXPECT_EQ(Opcodes()[1], OP_END);
  EXPECT_EQ(_vm_pscmCurrent, &ct_scm);
  EXPECT_EQ(_vm_slSP, 12);

  // The console appends ";" to every command.
  _vm_pscmCurrent = &scmCaller;
  EXPECT_TRUE(sccCompileCommand(&ct_scm, CString(";")));
  EXPECT_EQ(ct_scm.scm_slEntryPos, 4);
  UWORD uwAtEntry;
  memcpy(&uwAtEntry, ct_scm.GetCode() + 4, 2);
  EXPECT_EQ(uwAtEntry, OP_END);

  // A command that does not parse: FALSE, stored.
  _vm_pscmCurrent = &scmCaller;
  EXPECT_FALSE(sccCompileCommand(&ct_scm, CString("(;")));
  EXPECT_FALSE(ct_scm.scm_bCompiled);
  // The command's module stays current after a failed compile too, so a caller that needs its own
  // module back must restore it on both outcomes.
  EXPECT_EQ(_vm_pscmCurrent, &ct_scm);
  EXPECT_FALSE(sccCompileCommand(nullptr, CString("")));
}

TEST_F(CompilerDriver, ErrorsNameTheSourceAndLineOrNone) {
  ct_scm.AddSourceFile(CString("Scripts/Door.ssc"));
  CCompilationState &cs = sccGetState();
  const struct {
    INDEX iSource;
    INDEX iLine;
    const char *strExpected;
  } aCases[] = {
      {0, 12, "Scripts/Door.ssc(12) : error : bad 5\n"},
      {-1, 3, "(3) : error : bad 5\n"},
      {0, -1, "unknown file(0) : error : bad 5\n"},
  };
  for (const auto &c : aCases) {
    cs.cs_iSourceIndex = c.iSource;
    cs.cs_iLine = c.iLine;
    // Set to TRUE for each case so that the FALSE found afterwards comes from this call of
    // sccError.
    cs.cs_bSucceeded = TRUE;
    std::string strMessage;
    try {
      sccError("bad %1", 5);
    } catch (const QuorvelEngine::CException &ex) {
      strMessage = Message(ex);
    }
    EXPECT_EQ(strMessage, c.strExpected);
    EXPECT_FALSE(cs.cs_bSucceeded);
  }
  // A message is printed as it is, placeholders and all.
  cs.cs_iLine = -1;
  CConsoleCapture cc;
  EXPECT_THROW(sccReportError("50%1 done"), QuorvelEngine::CException);
  EXPECT_EQ(cc.Count("unknown file(0) : error : 50%1 done"), 1u);
}

// The flag is preset to TRUE before each attempt, so FALSE shows that a refused compile still
// clears it. TearDown stops the service a second time, so stopping must cope with a service that
// is already stopped.
TEST_F(CompilerDriver, NothingCompilesWhileTheServiceIsStopped) {
  sccStopCompilerService();
  ct_scm.scm_bCompiled = TRUE;
  EXPECT_FALSE(sccCompileModule(&ct_scm));
  EXPECT_FALSE(ct_scm.scm_bCompiled);
  ct_scm.scm_bCompiled = TRUE;
  EXPECT_FALSE(sccCompileCommand(&ct_scm, CString("")));
  EXPECT_FALSE(ct_scm.scm_bCompiled);
  EXPECT_EQ(_vm_pscmCurrent, &ct_scm);
}

// A module's own names (its globals, functions, classes) go with its
// compilation: a later module neither sees them nor reaches what the first
// module owned, and compiling many modules leaves the table as it was.
TEST_F(CompilerDriver, ModuleNamesGoWithTheirCompilation) {
  cd_tt.WriteFile("First.ssc",
                  "var SLONG g_slFirst;\n"
                  "function SLONG FirstOnly(SLONG a) { return a + g_slFirst; }\n"
                  "ver(1) class CFirstOnly { var SLONG fo_a; };\n");
  const CString strFirst(("$" + cd_tt.Path("First.ssc")).c_str());
  // The starting values are never compared: round 0 only records its counts, and rounds 1 and 2
  // are each checked against the round before.
  INDEX ctBindings = -1;
  INDEX ctSymbols = -1;
  for (INDEX iRound = 0; iRound < 3; iRound++) {
    CScriptModule *pscm = new (nullptr) CScriptModule();
    pscm->AddSourceFile(strFirst);
    EXPECT_TRUE(sccCompileModule(pscm));
    // The register's entries point to the module, so they go before the module is deleted.
    scrRemoveCompiledFiles(pscm);
    delete pscm;
    // The first round seeds the engine's names; later rounds add nothing.
    if (iRound > 0) {
      EXPECT_EQ(Table().GetBindingCount(), ctBindings);
      EXPECT_EQ(Table().GetSymbolCount(), ctSymbols);
    }
    ctBindings = Table().GetBindingCount();
    ctSymbols = Table().GetSymbolCount();
  }
  EXPECT_EQ(Table().FindName("FirstOnly"), -1);
  EXPECT_EQ(Table().FindName("g_slFirst"), -1);
  EXPECT_EQ(Table().FindName("CFirstOnly"), -1);

  const struct {
    const char *strSource;
    const char *strUnknown;
  } aCases[] = {
      {"function SLONG Second(void) { return FirstOnly(1); }\n", "FirstOnly"},
      {"function SLONG Third(void) { return g_slFirst; }\n", "g_slFirst"},
  };
  // Each source uses a name that only First.ssc declared, so it must fail with that name in the
  // console text.
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strSource);
    // Both cases write to the same path. Without clearing, the second case would list that file
    // twice.
    ct_scm.scm_astrSourceFiles.Clear();
    cd_tt.WriteFile("Second.ssc", c.strSource);
    ct_scm.AddSourceFile(CString(("$" + cd_tt.Path("Second.ssc")).c_str()));
    CConsoleCapture cc;
    EXPECT_FALSE(sccCompileModule(&ct_scm));
    EXPECT_GE(cc.Count(c.strUnknown), 1u) << cc.Text();
    scrRemoveCompiledFiles(&ct_scm);
  }
}
