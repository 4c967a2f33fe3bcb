// The compiled module's file: written, read back into a new module and run.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>

#include "core/files/stream.h"
#include "core/files/virtual_paths.h"
#include "core/resources/resource_file_type.h"
#include "core/meta/types/type_names.h"
#include "engine/script/script_module_file.h"
#include "os/os_process.h"
#include "tests/engine/script/compiler/compiled_module_support.h"
#include "tests/support/console_capture.h"
#include "tests/support/script_shapes.h"

namespace {
class CompiledModule : public CompiledModuleTest {
protected:
  // What a module holds, as text to compare.
  std::string Describe(void) {
    std::string str;
    str += std::string(reinterpret_cast<const char *>(ct_scm.GetCode()), size_t(ct_scm.GetCodeSize()));
    str += "|" + std::string(reinterpret_cast<const char *>(ct_scm.scm_aubConstants.ssa_saStorage.sa_pArray),
                             size_t(ct_scm.scm_aubConstants.Count()));
    for (INDEX i = 0; i < ct_scm.scm_astrStrings.Count(); i++)
      str += "|s:" + std::string(ct_scm.scm_astrStrings[i].Text());
    for (INDEX i = 0; i < ct_scm.scm_aidIdents.Count(); i++)
      str += "|i:" + std::string(ct_scm.scm_aidIdents[i].GetText());
    for (const char *strClass : {"CCmBase", "CCmDoor"}) {
      CDataType *pdt = mdFindDataTypeByName(strClass);
      if (pdt == nullptr || pdt->dt_slKind != DTT_STRUCT) {
        str += "|no class";
        continue;
      }
      const CDataType_Struct &dts = *static_cast<CDataType_Struct *>(pdt);
      str += "|" + std::to_string(dts.dt_slSize) + " v" + std::to_string(dts.dt_slVersion) + " " +
             dts.dts_idCaption.GetText() + " " + dts.GetHint("icon").Text();
      for (INDEX i = 0; i < dts.dts_asmMembers.Count(); i++) {
        const CDataType_StructMember &sm = dts.dts_asmMembers[i];
        str += "|m:" + std::string(sm.GetName()) + "@" + std::to_string(sm.sm_slOffset) + "/" +
               std::to_string(sm.sm_ulFlags) + "/" + sm.sm_idFourth.GetText() + "/" + sm.GetCaption() + "/" +
               std::to_string(sm.sm_ubSecond) + "/" + mdGetDataTypeName(sm.sm_dtrType.Resolve()).Text();
        for (INDEX j = 0; j < sm.sm_ahntHints.Count(); j++) {
          str += "/" + std::string(sm.sm_ahntHints[j].hnt_strKey.Text()) + "=" + sm.sm_ahntHints[j].hnt_strValue.Text();
        }
      }
      for (INDEX i = 0; i < dts.dts_acmpComponents.Count(); i++) {
        str += "|c:" + std::string(dts.dts_acmpComponents[i].cmp_strName.Text()) + "=" +
               dts.dts_acmpComponents[i].cmp_strFile.Text();
      }
      for (const CStaticArray<CMetaGlobal *> *papmg :
           {&dts.dts_apmgFunctionTable, &dts.dts_apmgStateTable, &dts.dts_apmgLatentTable}) {
        str += "|t";
        for (INDEX i = 0; i < papmg->Count(); i++) {
          const CMetaGlobal *pmg = (*papmg)[i];
          str += ":" + std::string(pmg != nullptr ? pmg->mg_idName.GetText() : "-") + "@" +
                 std::to_string(pmg != nullptr ? pmg->mg_slScriptCodePos : -2);
        }
      }
    }
    return str;
  }
};
}  // namespace

TEST_F(CompiledModule, WrittenModuleReadsBackAndRuns) {
  ASSERT_EQ(Compile(CM_SOURCE), std::vector<std::string>{});
  const std::string strRun = RunFunction("Main");
  EXPECT_EQ(strRun, "107text5|1");
  const std::string strBefore = Describe();
  const std::vector<std::string> astrSources = Sources();
  const std::string strFile = Written();
  EXPECT_EQ(strFile.substr(0, 8), "SCB_HASH");
  // The latent's record and its arguments.
  EXPECT_NE(strFile.find("LTNT"), std::string::npos);
  EXPECT_NE(strFile.find("LARG"), std::string::npos);
  // Writing twice gives the same file.
  EXPECT_EQ(Written(), strFile);

  FreshModule(astrSources);
  EXPECT_EQ(mdFindDataTypeByName("CCmDoor"), nullptr);
  ASSERT_EQ(Read(strFile), 1) << LoggedLines().back();
  EXPECT_TRUE(ct_scm.scm_bCompiled);
  EXPECT_EQ(Describe(), strBefore);
  EXPECT_EQ(RunFunction("Main"), strRun);
  // The enumeration and the state's variable came along.
  CDataType *pdtColour = mdFindDataTypeByName("ECmColour");
  ASSERT_NE(pdtColour, nullptr);
  EXPECT_STREQ(mdGetValueFieldName(pdtColour->GetName(), 5).Text(), "CMC_GREEN");
  // And it writes the same file again.
  EXPECT_EQ(Written(), strFile);
}

// Code entered at a state's labels rather than at a function's entry, with
// a latent called from it, reads back from its file.
TEST_F(CompiledModule, StateAndLatentCodeReadsBack) {
  const char *const astrSources[] = {
      "ver(1) class CCmLabels {\n"
      "  state Idle { {\n"
      "    var SLONG n = 1;\n"
      "    sleep(1.0);\n"
      "    n = 2;\n"
      "    Later:\n"
      "    n = 3;\n"
      "    yield;\n"
      "  } }\n"
      "};\n",
      "ver(1) class CCmSwing {\n"
      "  var SLONG d_n;\n"
      "  latent Swing(SLONG a) { Begin { d_n = d_n + a; } Run { conLog(d_n); } Abort { } }\n"
      "  state Idle { { conLog(1); Swing(10); conLog(3); sleep(0.5); conLog(4); } }\n"
      "};\n",
      "ver(1) class CCmHeld {\n"
      "  state Idle { { var CString s = \"held\"; conLog(s); sleep(0.5); var CString t = \"t\"; conLog(t); } }\n"
      "};\n",
  };
  for (const char *strSource : astrSources) {
    SCOPED_TRACE(strSource);
    FreshModule({});
    ASSERT_EQ(Compile(strSource), std::vector<std::string>{});
    const std::vector<std::string> astrFiles = Sources();
    const std::string strFile = Written();
    FreshModule(astrFiles);
    EXPECT_EQ(Read(strFile), 1) << LoggedLines().back();
  }
}

TEST_F(CompiledModule, EngineChangesRefuseTheFile) {
  // An engine class and a console variable of the test's, used by the module.
  CDataType_Struct *pdtsEngine = Registered<CDataType_Struct>("CCmEngine", 1, nullptr, 0UL, 4, CDataTypeRef());
  pdtsEngine->AddMember(CDataTypeRef("SLONG"), "e_a", "1", 0, 0);
  static SLONG _slKnob = 0;
  CMetaGlobal *pmgKnob = new CMetaGlobal("cm_slKnob", &_slKnob, -1, CDataTypeRef("SLONG"), nullptr, 0, nullptr);
  mdRegisterMetaGlobal(pmgKnob);
  cg_apmgRegistered.push_back(pmgKnob);
  ASSERT_EQ(Compile("function void Main() { var CCmEngine *p = NULL; cm_slKnob = 3; }\n"), std::vector<std::string>{});
  const std::vector<std::string> astrSources = Sources();
  const std::string strFile = Written();
  FreshModule(astrSources);
  ASSERT_EQ(Read(strFile), 1);

  // The engine class changes its members.
  mdUnregisterDataType(pdtsEngine);
  CDataType_Struct *pdtsChanged = Registered<CDataType_Struct>("CCmEngine", 1, nullptr, 0UL, 8, CDataTypeRef());
  pdtsChanged->AddMember(CDataTypeRef("SLONG"), "e_a", "1", 0, 0);
  pdtsChanged->AddMember(CDataTypeRef("SLONG"), "e_b", "2", 4, 0);
  FreshModule(astrSources);
  EXPECT_EQ(Read(strFile), 0);
  std::vector<std::string> astrLog = LoggedLines();
  ASSERT_FALSE(astrLog.empty());
  EXPECT_EQ(astrLog.back(), "Compiling scripts because the type CCmEngine has changed (CRC different).");
  mdUnregisterDataType(pdtsChanged);
  mdRegisterDataType(pdtsEngine);

  // The console variable is gone.
  mdUnregisterMetaGlobal(pmgKnob);
  FreshModule(astrSources);
  EXPECT_EQ(Read(strFile), 0);
  astrLog = LoggedLines();
  EXPECT_EQ(astrLog.back(), "Compiling because cm_slKnob data instance no longer exists.");
  mdRegisterMetaGlobal(pmgKnob);
}

TEST_F(CompiledModule, SourceListsFollowTheCompileSetting) {
  ASSERT_EQ(Compile("function void Main() { }\n"), std::vector<std::string>{});
  const std::string strFile = Written();
  const std::string strSource = Sources()[0];
  // Compiling not allowed: the file's list is taken.
  FreshModule({"$/elsewhere/One.ssc", "$/elsewhere/Two.ssc"});
  ASSERT_EQ(Read(strFile), 1);
  EXPECT_EQ(Sources(), std::vector<std::string>{strSource});
  // Compiling allowed: a list of another size or other names is refused.
  scc_bAllowCompile = TRUE;
  FreshModule({"$/elsewhere/One.ssc", "$/elsewhere/Two.ssc"});
  EXPECT_EQ(Read(strFile), 0);
  EXPECT_EQ(LoggedLines().back(), "Compiling scripts because source file lists are of different size.");
  FreshModule({"$/elsewhere/One.ssc"});
  EXPECT_EQ(Read(strFile), 0);
  EXPECT_EQ(LoggedLines().back(), "Compiling scripts because source file lists don't match.");
  EXPECT_EQ(Sources(), std::vector<std::string>{});
  FreshModule({strSource});
  EXPECT_EQ(Read(strFile), 1);
}

TEST_F(CompiledModule, DamagedFilesAreRefusedWithoutTrace) {
  ASSERT_EQ(Compile(CM_SOURCE), std::vector<std::string>{});
  const std::vector<std::string> astrSources = Sources();
  const std::string strFile = Written();
  FreshModule(astrSources);
  ULONG ulSeed = 12345;
  const auto Next = [&ulSeed](ULONG ulRange) {
    ulSeed = ulSeed * 1103515245u + 12345u;
    return ULONG((ulSeed >> 8) % ulRange);
  };
  INDEX ctRead = 0, ctRefused = 0, ctThrown = 0;
  for (INDEX iCase = 0; iCase < 1000; iCase++) {
    std::string str = strFile;
    switch (iCase % 4) {
      case 0: str.resize(Next(ULONG(str.size()))); break;  // cut short
      case 1:
        for (INDEX i = 0; i < 3; i++) str[Next(ULONG(str.size()))] ^= char(1 << Next(8));  // flipped bits
        break;
      case 2: {  // a count or number made huge
        const size_t iAt = Next(ULONG(str.size() - 4));
        const SLONG sl = Next(2) == 0 ? 0x7FFFFFFF : SLONG(0x80000000u | Next(0x7FFFFFFF));
        memcpy(&str[iAt], &sl, 4);
        break;
      }
      case 3: {  // a word set to a small wild number
        const size_t iAt = Next(ULONG(str.size() - 4));
        const SLONG sl = SLONG(Next(200)) - 100;
        memcpy(&str[iAt], &sl, 4);
        break;
      }
    }
    // Damage in place reaches past the check value to the checks behind it.
    const INDEX iResult = Read(iCase % 4 == 0 || str.size() < 12 ? str : Sealed(str));
    ctRead += iResult == 1;
    ctRefused += iResult == 0;
    ctThrown += iResult == -1;
    if (iResult != 1) {
      ASSERT_EQ(mdFindDataTypeByName("CCmDoor"), nullptr) << iCase;
      ASSERT_EQ(mdFindDataTypeByName("ECmColour"), nullptr) << iCase;
      ASSERT_EQ(mdFindMetaGlobal("CCmDoor::Value"), nullptr) << iCase;
    }
    FreshModule(astrSources);
  }
  EXPECT_GT(ctRefused + ctThrown, 500);
  // A pointer type made to point at itself is refused, not printed forever.
  const size_t iPointer = strFile.find("PNTR");
  ASSERT_NE(iPointer, std::string::npos);
  const size_t iRecord = strFile.rfind("DTTY", iPointer);
  ASSERT_NE(iRecord, std::string::npos);
  std::string strLoop = strFile;
  memcpy(&strLoop[iPointer + 4], &strFile[iRecord + 4], 4);
  EXPECT_EQ(Read(Sealed(strLoop)), 0);
  EXPECT_NE(LoggedLines().back().find("a type wraps itself"), std::string::npos) << LoggedLines().back();
  FreshModule(astrSources);
  // The untouched file still reads.
  EXPECT_EQ(Read(strFile), 1);
}

// The reader takes a file's bytes where its stream holds them, or else a copy
// read once: a file on disk reads as its bytes in memory do, and bytes that
// fail (ending early, a chunk not the one expected, a text running past the
// end) fail with the stream's own error.
TEST_F(CompiledModule, AFileOnDiskReadsAsItsBytesInMemory) {
  ASSERT_EQ(Compile(CM_SOURCE), std::vector<std::string>{});
  const std::vector<std::string> astrSources = Sources();
  const std::string strFile = Written();
  std::string strRenamed = strFile;
  strRenamed.replace(strRenamed.find("FNMS"), 4, "FNMX");
  const std::string strTail = "CRC_----END_";
  const std::string strLongText = "SCB_HASH" + std::string(16, 'h') + "FNMS" + std::string("\1\0\0\0\xFF\xFF", 6);
  const struct {
    const char *strCase;
    std::string strBytes;
    const char *strInMemory;  // what the outcome holds; empty: the module read
    const char *strOnDisk;
  } acs[] = {
      {"whole", strFile, "", ""},
      {"hash cut short", Sealed("SCB_HASH" + strTail), "EOF reached!", "Reading past the end of file."},
      {"chunk renamed", Sealed(strRenamed), "FNMX", "FNMX"},
      {"text past the end", Sealed(strLongText + strTail), "EOF reached!", "EOF reached!"},
  };
  for (const auto &c : acs) {
    for (const BOOL bOnDisk : {FALSE, TRUE}) {
      FreshModule(astrSources);
      CStream strm;
      if (bOnDisk) {
        mt_tt.WriteFile("Module.scb", c.strBytes);
        strm.Open(("$" + mt_tt.Path("Module.scb")).c_str(), "r");
      } else {
        strm.OpenMemory();
        strm.Write(c.strBytes.data(), SLONG(c.strBytes.size()));
        strm.SetPos(0);
      }
      std::string strOutcome;
      try {
        if (!ct_scm.ReadBinary(strm)) strOutcome = "refused: " + LoggedLines().back();
      } catch (const QuorvelEngine::CException &ex) {
        strOutcome = ex.GetMessage();
      }
      const std::string strExpected = bOnDisk ? c.strOnDisk : c.strInMemory;
      if (strExpected.empty()) {
        EXPECT_EQ(strOutcome, "") << c.strCase << (bOnDisk ? " on disk" : "");
        EXPECT_EQ(strm.GetPos(), strm.GetSize()) << c.strCase;
      } else {
        EXPECT_NE(strOutcome.find(strExpected), std::string::npos) << c.strCase << ": " << strOutcome;
      }
    }
  }
}

namespace {
// Runs this test again in a new process of this executable, with the variable
// set; the process's exit code, -1 when it could not start.
INDEX RunReadsTheFileWith(const char *strVariable, const std::string &strValue) {
  setenv(strVariable, strValue.c_str(), 1);
  const char *const apstrArgs[] = {"self", "--gtest_filter=CompiledModule.AnotherProcessReadsTheFile", nullptr};
  std::string strError;
  const SQUAD sqProcess = osStartProcess("/proc/self/exe", apstrArgs, strError);
  unsetenv(strVariable);
  if (sqProcess < 0) {
    ADD_FAILURE() << strError;
    return -1;
  }
  return osWaitForProcess(sqProcess);
}
}  // namespace

// The file names every engine type its writer had registered, and a reader
// needs each of them: as with two runs of the program, the writer is a new
// process too, not this one with whatever types earlier tests registered.
TEST_F(CompiledModule, AnotherProcessReadsTheFile) {
  const char *strWriteTo = getenv("QUORVEL_SCB_WRITE");
  if (strWriteTo != nullptr) {
    // The writer: compile and write the file where the parent asks.
    ASSERT_EQ(Compile(CM_SOURCE), std::vector<std::string>{});
    const std::string strBytes = Written();
    std::FILE *pf = std::fopen(strWriteTo, "wb");
    ASSERT_NE(pf, nullptr) << strWriteTo;
    EXPECT_EQ(std::fwrite(strBytes.data(), 1, strBytes.size(), pf), strBytes.size());
    EXPECT_EQ(std::fclose(pf), 0);
    return;
  }
  const char *strChild = getenv("QUORVEL_SCB_CHILD");
  if (strChild != nullptr) {
    // The reader: read the file the writer wrote, with its own addresses.
    CStream strm;
    strm.LoadFileToMemory(strChild);
    FreshModule({});
    ASSERT_TRUE(ct_scm.ReadBinary(strm)) << LoggedLines().back();
    EXPECT_EQ(RunFunction("Main"), "107text5|1");
    return;
  }
  const std::string strPath = mt_tt.Path("Module.scb");
  ASSERT_EQ(RunReadsTheFileWith("QUORVEL_SCB_WRITE", strPath), 0);
  EXPECT_EQ(RunReadsTheFileWith("QUORVEL_SCB_CHILD", "$" + strPath), 0);
}

TEST_F(CompiledModule, AnUnnumberedListPositionReadsBackEmpty) {
  ASSERT_EQ(Compile("function void Main() { }\n"), std::vector<std::string>{});
  const std::vector<std::string> astrSources = Sources();
  std::string strFile = Written();
  const INDEX ctListed = ct_scm.scm_apdtExternalTypes.Count();
  ASSERT_GT(ctListed, 1);
  // The first entry of the data-type list, as a type the module has no
  // number for.
  const size_t iList = strFile.find("DTLT");
  ASSERT_NE(iList, std::string::npos);
  const SLONG slNone = -1;
  memcpy(&strFile[iList + 8], &slNone, 4);
  FreshModule(astrSources);
  ASSERT_EQ(Read(Sealed(strFile)), 1);
  ASSERT_EQ(ct_scm.scm_apdtExternalTypes.Count(), ctListed);
  EXPECT_EQ(ct_scm.scm_apdtExternalTypes[0], nullptr);
  EXPECT_NE(ct_scm.scm_apdtExternalTypes[1], nullptr);
}

TEST_F(CompiledModule, TheFileHandlerCompilesSavesAndReadsAgain) {
  WriteGameModule();
  const BOOL bAllowWas = scc_bAllowCompile;
  // Compiled (and saved) when compiling is allowed.
  scc_bAllowCompile = TRUE;
  CScriptModuleFile *psmf = LoadGameModule();
  ASSERT_NE(psmf, nullptr);
  ASSERT_NE(psmf->smf_pscmModule, nullptr);
  EXPECT_TRUE(psmf->smf_pscmModule->scm_bCompiled);
  const std::string strSaved = mt_tt.ReadFile("Bin/Game.scb");
  EXPECT_EQ(strSaved.substr(0, 8), "SCB_HASH");
  memDeleteObject(psmf);
  // Read from the saved module by default, and run.
  scc_bAllowCompile = FALSE;
  psmf = LoadGameModule();
  ASSERT_NE(psmf, nullptr);
  ASSERT_NE(psmf->smf_pscmModule, nullptr);
  EXPECT_TRUE(psmf->smf_pscmModule->scm_bCompiled);
  EXPECT_EQ(LoggedLines().back(), "Script module successfully loaded.");
  _vm_pscmCurrent = psmf->smf_pscmModule;
  EXPECT_EQ(RunFunction("Main"), "42");
  _vm_pscmCurrent = &ct_scm;
  memDeleteObject(psmf);
  scc_bAllowCompile = bAllowWas;
  filInitPaths();
}

namespace {
// A module of the shape of large game scripts: many functions with loops,
// arithmetic and calls to each other, classes with members and functions,
// and, once, the declarations of every kind above.
std::string GeneratedModule(INDEX ctFunctions) {
  std::string str = CM_SOURCE;
  for (INDEX i = 0; i < ctFunctions; i++) {
    str += GameShapedFunction("GmF", i);
    if (i % 10 == 0) {
      str += "ver(1) class CGm" + std::to_string(i) +
             " {\n"
             "  var SLONG c_a;\n"
             "  var FLOAT c_b;\n"
             "  var CString c_str;\n"
             "  function SLONG Get(SLONG n) { return c_a + n + GmF" +
             std::to_string(i) +
             "(n, 2); }\n"
             "  function FLOAT Half() { c_str = \"half\"; return c_b * 0.5; }\n"
             "};\n";
    }
  }
  return str;
}

// 64-bit FNV-1a.
UQUAD HashOf(const std::string &str) {
  UQUAD uq = 0xCBF29CE484222325ull;
  for (const char ch : str) uq = (uq ^ UBYTE(ch)) * 0x100000001B3ull;
  return uq;
}
}  // namespace

// The compiled bytes of a large module are pinned: a change that makes the
// compiler faster must not change what it writes.
TEST_F(CompiledModule, LargeGeneratedModuleKeepsItsBytes) {
  const std::string strSource = GeneratedModule(300);
  ASSERT_EQ(Compile(strSource), std::vector<std::string>{});
  EXPECT_EQ(RunFunction("Main"), "107text5|1");
  // The source's place is the temporary folder's.
  ct_scm.scm_astrSourceFiles.Clear();
  ct_scm.AddSourceFile(CString("Module.ssc"));
  const std::string strFile = Written();
  // What the compiler made: the line table before the numbered types, and
  // the code, constants, strings, identifiers and used types after them.
  // The engine's lists in between hold what earlier compilations of the
  // process numbered.
  const size_t iTypes = strFile.find("USDT");
  const size_t iCode = strFile.find("CODE", iTypes);
  const size_t iEngineList = strFile.find("DTLT", iCode);
  ASSERT_NE(iEngineList, std::string::npos);
  const std::string strMade = strFile.substr(0, iTypes) + strFile.substr(iCode, iEngineList - iCode);
  EXPECT_EQ(strMade.size(), 157768u);
  EXPECT_EQ(HashOf(strMade), 10172460910425268488ull);
}

// Errors keep their texts and lines, however far into a large source.
TEST_F(CompiledModule, ErrorsInLargeModulesKeepTheirLines) {
  const std::string strBody = GeneratedModule(120);
  struct Case {
    const char *strInsert;
    std::vector<std::string> astrErrors;
  };
  const Case acs[] = {
      {"function SLONG Bad() { return nope + 1; }\n",
       {"672) : error : Unknown identifier: 'nope'.", "672) : error : error in expression"}},
      {"function SLONG Bad( { return 1; }\n", {"672) : error : identifier name expected in argument list."}},
      {"function SLONG Bad() { var SLONG a = \"x\" * 2; return a; }\n",
       {"672) : error : invalid type combination in an expression.", "672) : error : error in expression"}},
      {"function void Bad() { GmF3(1); }\n", {"672) : error : function GmF3 takes 2 argument(s), not 1."}},
      {"ver(1) class CGm10 { var SLONG x; };\n", {"672) : error : redeclaration of type CGm10."}},
      {"function void Bad() { var SLONG q = 0x; @ }\n",
       {"672) : error : constant, identifier, open bracket or prefix operator expected in expression."}},
      {"function SLONG Bad(SLONG a) {\n  var CString s = \"a\\q\";\n  return a +;\n}\n",
       {"673) : error : Unknown escape sequence \\q.",
        "674) : error : constant, identifier, open bracket or prefix operator expected in expression."}},
  };
  for (const Case &c : acs) {
    // In the middle, so that what follows is compiled too.
    const size_t iMiddle = strBody.find("function SLONG GmF60(");
    const std::string strSource = strBody.substr(0, iMiddle) + c.strInsert + strBody.substr(iMiddle);
    FreshModule({});
    CConsoleCapture cc;
    Compile(strSource);
    std::vector<std::string> astr;
    for (const CapturedLine &cl : cc.Lines()) {
      const size_t iError = cl.cl_str.find(" : error : ");
      const size_t iFile = cl.cl_str.find("Module.ssc(");
      // The line and the message.
      if (iError != std::string::npos && iFile != std::string::npos) astr.push_back(cl.cl_str.substr(iFile + 11));
    }
    EXPECT_EQ(astr, c.astrErrors) << c.strInsert;
  }
}

// The code's used count can run past its last instruction (room reserved and
// written later counts twice), and what lies there goes into the file: it
// must not be whatever an earlier module left in the memory.
TEST_F(CompiledModule, CodePastTheLastInstructionIsTheSameAfterAnyEarlierModule) {
  const std::vector<std::string> astrSources = Sources();
  std::vector<std::string> astrCode;
  for (const INDEX ctEarlier : {0, 40, 300}) {
    FreshModule(astrSources);
    ASSERT_EQ(Compile(GeneratedModule(ctEarlier)), std::vector<std::string>{});
    FreshModule(astrSources);
    ASSERT_EQ(Compile(CM_SOURCE), std::vector<std::string>{});
    const std::string strFile = Written();
    const size_t iCode = strFile.find("CODE", strFile.find("USDT"));
    const size_t iConstants = strFile.find("CNST", iCode);
    ASSERT_NE(iConstants, std::string::npos);
    astrCode.push_back(strFile.substr(iCode, iConstants - iCode));
  }
  EXPECT_EQ(astrCode[0], astrCode[1]);
}

// A deleted module leaves the storage of its large tables to the next one:
// what that module compiles there is what it compiles in fresh memory, and
// its room past the code reads as zeros.
TEST_F(CompiledModule, AModuleInTheRoomOfADeletedOneCompilesTheSame) {
  const std::vector<std::string> astrSources = Sources();
  const std::string strSource = GeneratedModule(200);
  std::vector<std::string> astrMade;
  std::vector<INDEX> actRoom;
  for (const INDEX ctEarlier : {0, 300}) {
    FreshModule(astrSources);
    ASSERT_EQ(Compile(GeneratedModule(ctEarlier)), std::vector<std::string>{});
    FreshModule(astrSources);
    if (ctEarlier == 0) CScriptModule::ReleaseKeptRoom();
    ASSERT_EQ(Compile(strSource), std::vector<std::string>{});
    const CStaticStackArray<UBYTE> &aubCode = ct_scm.scm_aubCode;
    actRoom.push_back(aubCode.ssa_saStorage.Count());
    EXPECT_EQ(std::count(aubCode.ssa_saStorage.sa_pArray + aubCode.Count(),
                         aubCode.ssa_saStorage.sa_pArray + aubCode.ssa_saStorage.Count(), 0),
              aubCode.ssa_saStorage.Count() - aubCode.Count());
    const std::string strFile = Written();
    const size_t iTypes = strFile.find("USDT");
    const size_t iCode = strFile.find("CODE", iTypes);
    const size_t iEngineList = strFile.find("DTLT", iCode);
    ASSERT_NE(iEngineList, std::string::npos);
    astrMade.push_back(strFile.substr(0, iTypes) + strFile.substr(iCode, iEngineList - iCode));
  }
  // The second module took the larger room the first one left.
  EXPECT_GT(actRoom[1], actRoom[0]);
  EXPECT_EQ(astrMade[0], astrMade[1]);
  CScriptModule::ReleaseKeptRoom();
}

namespace {
using CompiledModuleCode = CompiledModule;

constexpr const char *CMC_SOURCE =
    "ver(1) class CCmcLamp {\n"
    "  var SLONG l_n;\n"
    "  function SLONG Count() { var SLONG i = 0; while (i < l_n) { i++; } return i; }\n"
    "};\n"
    "function void Main() {\n"
    "  var CCmcLamp lamp;\n"
    "  lamp.l_n = 3;\n"
    "  var CString s = \"lit\";\n"
    "  conLog(s, lamp.Count());\n"
    "}\n";
}  // namespace

TEST_F(CompiledModuleCode, DamagedCodeIsRefusedBeforeAnythingRuns) {
  ASSERT_EQ(Compile(CMC_SOURCE), std::vector<std::string>{});
  EXPECT_EQ(RunFunction("Main"), "lit3");
  const std::vector<std::string> astrSources = Sources();
  const std::string strFile = Written();
  const size_t iCode = strFile.find("CODE", strFile.find("USDT")) + 8;
  const size_t iConstants = strFile.find("CNST", iCode) + 8;
  // The instructions, where each lies in the file.
  const std::vector<CInstruction> ain = Decode(ct_scm, 0, ct_scm.GetCodeSize());
  std::vector<size_t> aiAt;
  for (SLONG slPos = 0, i = 0; i < SLONG(ain.size()); i++) {
    aiAt.push_back(iCode + size_t(slPos));
    slPos += 4;
    for (const INDEX iKind : ain[size_t(i)].in_aiKinds) slPos += VM_KIND_SIZES_TEST[iKind];
  }
  // Where the first instruction with an operand of the kind lies, and the
  // operand's place in the file.
  const auto Operand = [&](INDEX iKind, UWORD uwOpcode = 0xFFFF) -> size_t {
    for (size_t i = 0; i < ain.size(); i++) {
      if (uwOpcode != 0xFFFF && ain[i].in_uwOpcode != uwOpcode) continue;
      size_t iAt = aiAt[i] + 4;
      for (const INDEX iOperandKind : ain[i].in_aiKinds) {
        if (iOperandKind == iKind) return iAt;
        iAt += size_t(VM_KIND_SIZES_TEST[iOperandKind]);
      }
    }
    return std::string::npos;
  };
  ASSERT_NE(Operand(9), std::string::npos);
  const size_t iJump = Operand(4, OP_JUMP);
  ASSERT_NE(iJump, std::string::npos);
  const auto Set = [](std::string &str, size_t iAt, auto value) { memcpy(&str[iAt], &value, sizeof(value)); };
  SLONG slDisplacement = 0;
  ULONG ulPoolOffset = 0;
  memcpy(&ulPoolOffset, &strFile[iJump], 4);
  memcpy(&slDisplacement, &strFile[iConstants + ulPoolOffset], 4);

  const struct {
    const char *strName;
    const char *strFault;  // how the refusal begins
    std::function<void(std::string &)> fDamage;
  } aCases[] = {
      {"unknown opcode", "unknown opcode 252", [&](std::string &str) { Set(str, aiAt[1], UWORD(252)); }},
      {"opcode past the table", "unknown opcode",
       [&](std::string &str) { Set(str, aiAt[2], UWORD(VM_OPCODE_COUNT)); }},
      {"invalid operand kind", "invalid operand kind",
       [&](std::string &str) { Set(str, aiAt[1] + 2, UWORD(0x00B1)); }},
      {"string past its table", "operand",
       [&](std::string &str) { Set(str, Operand(9), SWORD(ct_scm.scm_astrStrings.Count())); }},
      {"constant past the pool", "operand",
       [&](std::string &str) { Set(str, iJump, ULONG(ct_scm.scm_aubConstants.Count())); }},
      {"jump into an instruction", "branch to",
       [&](std::string &str) { Set(str, iConstants + ulPoolOffset, SLONG(slDisplacement + 2)); }},
      {"jump past the code", "branch to",
       [&](std::string &str) { Set(str, iConstants + ulPoolOffset, SLONG(ct_scm.GetCodeSize())); }},
      {"instruction cut short", "instruction cut short",
       [&](std::string &str) { Set(str, aiAt.back() + 2, UWORD(0x4444)); }},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strName);
    std::string str = strFile;
    c.fDamage(str);
    ExpectCodeRefused(str, astrSources, c.strFault);
    EXPECT_EQ(mdFindDataTypeByName("CCmcLamp"), nullptr);
  }
  FreshModule(astrSources);
  ASSERT_EQ(Read(strFile), 1) << LoggedLines().back();
  EXPECT_EQ(RunFunction("Main"), "lit3");
}

namespace {
using CompiledModuleOperands = CompiledModule;
}  // namespace

// A damaged frame operand of an object operation, or one past the frame,
// is refused when the file is read: nothing runs it.
TEST_F(CompiledModuleOperands, AnOperandOffItsFunctionsCellsIsRefused) {
  ASSERT_EQ(Compile(CMO_SOURCE), std::vector<std::string>{});
  EXPECT_EQ(RunFunction("Main"), "79str");
  const std::vector<std::string> astrSources = Sources();
  const std::string strFile = Written();
  const size_t iCode = strFile.find("CODE", strFile.find("USDT")) + 8;
  // Where operand i of the first instruction with the opcode lies in the
  // file, and its kind.
  const std::vector<CInstruction> ain = Decode(ct_scm, 0, ct_scm.GetCodeSize());
  const auto Operand = [&](UWORD uwOpcode, size_t iOperand, INDEX &iKind) -> size_t {
    size_t iAt = iCode;
    for (const CInstruction &in : ain) {
      iAt += 4;
      for (size_t i = 0; i < in.in_aiKinds.size(); i++) {
        if (in.in_uwOpcode == uwOpcode && i == iOperand) {
          iKind = in.in_aiKinds[i];
          return iAt;
        }
        iAt += size_t(VM_KIND_SIZES_TEST[in.in_aiKinds[i]]);
      }
    }
    return std::string::npos;
  };
  INDEX iDestructKind = 0, iConstructKind = 0, iMoveKind = 0;
  const size_t iDestruct = Operand(OP_DESTRUCT_EXTERN, 0, iDestructKind);
  const size_t iConstruct = Operand(OP_CONSTRUCT_EXTERN, 0, iConstructKind);
  ASSERT_NE(iDestruct, std::string::npos);
  ASSERT_NE(iConstruct, std::string::npos);
  // The string is the third local, after the two integers.
  ASSERT_EQ(iDestructKind, 1);
  ASSERT_EQ(iConstructKind, 1);
  ASSERT_EQ(SBYTE(strFile[iDestruct]), 8);
  ASSERT_EQ(SBYTE(strFile[iConstruct]), 8);
  // The first integer move writes the first local.
  SLONG slLocals = -1;
  for (const CInstruction &in : ain) {
    if (in.in_uwOpcode == OP_CALL_ENTER) {
      ASSERT_EQ(in.in_aiKinds[0], 4);
      memcpy(&slLocals, ct_scm.scm_aubConstants.ssa_saStorage.sa_pArray + in.in_aslOperands[0], 4);
      break;
    }
  }
  ASSERT_GT(slLocals, 8);
  ASSERT_LT(slLocals, 127);
  const size_t iMove = Operand(OP_MOV_L2L, 0, iMoveKind);
  ASSERT_NE(iMove, std::string::npos);
  ASSERT_EQ(iMoveKind, 1);

  const struct {
    const char *strName;
    size_t iAt;
    SBYTE sbValue;
    const char *strFault;  // how the refusal begins
  } aCases[] = {
      {"the string's destruction on the first integer", iDestruct, 0, "object destroyed in a cell"},
      {"the string's destruction on the second integer", iDestruct, 4, "object destroyed in a cell"},
      {"the string made on an integer", iConstruct, 4, "object destroyed in a cell"},
      {"the string's destruction past the frame", iDestruct, SBYTE(slLocals), "operand 0 outside its function's frame"},
      {"the string's destruction on the saved frame pointer", iDestruct, SBYTE(-8), "object operation on the frame's"},
      {"an integer move past the frame", iMove, SBYTE(slLocals), "operand 0 outside its function's frame"},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strName);
    std::string str = strFile;
    str[c.iAt] = char(c.sbValue);
    FreshModule(astrSources);
    EXPECT_EQ(Read(Sealed(str)), 0);
    EXPECT_NE(LoggedLines().back().find(std::string("damaged compiled script module (code: ") + c.strFault),
              std::string::npos)
        << LoggedLines().back();
    EXPECT_EQ(mdFindMetaGlobal("Main"), nullptr);
  }
  FreshModule(astrSources);
  ASSERT_EQ(Read(strFile), 1) << LoggedLines().back();
  EXPECT_EQ(RunFunction("Main"), "79str");
}
