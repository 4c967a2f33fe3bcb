// A compiled module whose bytes are not the ones its writer wrote is refused
// before any of its code runs, and compiled again from its sources when
// compiling is allowed.

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/files/memory_stream.h"
#include "core/files/stream.h"
#include "core/files/virtual_paths.h"
#include "core/memory/memory.h"
#include "core/resources/resource_file_type.h"
#include "tests/engine/script/compiler/compiled_module_support.h"
#include "tests/support/console_capture.h"

namespace {
class CompiledModuleDamage : public CompiledModuleTest {
protected:
  // Where each instruction of the module's code lies in its file.
  struct CodeInFile {
    std::vector<CInstruction> cf_ain;
    std::vector<size_t> cf_aiAt;
  };
  CodeInFile LocateCode(const std::string &strFile) {
    CodeInFile cf;
    cf.cf_ain = Decode(ct_scm, 0, ct_scm.GetCodeSize());
    size_t iAt = strFile.find("CODE", strFile.find("USDT")) + 8;
    for (const CInstruction &in : cf.cf_ain) {
      cf.cf_aiAt.push_back(iAt);
      iAt += 4;
      for (const INDEX iKind : in.in_aiKinds) iAt += size_t(VM_KIND_SIZES_TEST[iKind]);
    }
    return cf;
  }
};
}  // namespace

// Every byte of the file, set to 0, to 0xFF or with one bit flipped, makes
// the file one that is refused with its reason, and nothing of it is
// registered or run. The first module has an object in a frame, the second
// classes, a state and a latent.
TEST_F(CompiledModuleDamage, EveryChangedByteIsRefusedBeforeAnythingRuns) {
  for (const char *strSource : {CMO_SOURCE, CM_SOURCE}) {
    FreshModule({});
    ASSERT_EQ(Compile(strSource), std::vector<std::string>{});
    const std::string strRun = RunFunction("Main");
    const std::vector<std::string> astrSources = Sources();
    const std::string strFile = Written();
    FreshModule(astrSources);
    INDEX ctCases = 0;
    {
      // One copy of the file, changed in place and put back, case by case.
      CStream strm;
      CMemoryStreamImp *pmsi = strm.OpenMemory();
      strm.Write(strFile.data(), SLONG(strFile.size()));
      CConsoleCapture cc;
      for (size_t iByte = 0; iByte < strFile.size(); iByte++) {
        const UBYTE ubWas = UBYTE(strFile[iByte]);
        UBYTE aubValues[10] = {0x00, 0xFF};
        for (INDEX iBit = 0; iBit < 8; iBit++) aubValues[2 + iBit] = UBYTE(ubWas ^ (1 << iBit));
        for (const UBYTE ub : aubValues) {
          if (ub == ubWas) continue;
          pmsi->msi_pubData[iByte] = ub;
          strm.SetPos(0);
          cc.Clear();
          ASSERT_FALSE(ct_scm.ReadBinary(strm)) << "byte " << iByte << " set to " << INDEX(ub);
          ASSERT_EQ(cc.Lines().size(), 1u);
          ASSERT_NE(cc.Lines().back().cl_str.find("compiled script module refused"), std::string::npos)
              << cc.Lines().back().cl_str;
          ASSERT_EQ(mdFindMetaGlobal("Main"), nullptr) << iByte;
          ASSERT_EQ(mdFindDataTypeByName("CCmDoor"), nullptr) << iByte;
          ctCases++;
        }
        pmsi->msi_pubData[iByte] = ubWas;
      }
    }
    EXPECT_GT(ctCases, INDEX(strFile.size()) * 8);
    FreshModule(astrSources);
    ASSERT_EQ(Read(strFile), 1) << LoggedLines().back();
    EXPECT_EQ(RunFunction("Main"), strRun);
    FreshModule({});
  }
}

// Changes of one byte that the code's own check cannot tell from sound code,
// or that once got past it: each is refused by the check value, and the two
// that break the frame's objects are refused by the code's check as well
// when the check value is made to match.
TEST_F(CompiledModuleDamage, KnownHarmfulChangesAreRefused) {
  ASSERT_EQ(Compile("function void Main() {\n"
                    "  var SLONG a = 7;\n"
                    "  var SLONG b = 9;\n"
                    "  var CString s = \"str\";\n"
                    "  var CString t = \"two\";\n"
                    "  conLog(a, b, s, t);\n"
                    "}\n"),
            std::vector<std::string>{});
  ASSERT_EQ(RunFunction("Main"), "79strtwo");
  const std::vector<std::string> astrSources = Sources();
  const std::string strFile = Written();
  const CodeInFile cf = LocateCode(strFile);
  std::vector<size_t> aiDestructs, aiMoves;
  for (size_t i = 0; i < cf.cf_ain.size(); i++) {
    if (cf.cf_ain[i].in_uwOpcode == OP_DESTRUCT_EXTERN) aiDestructs.push_back(i);
    if (cf.cf_ain[i].in_uwOpcode == OP_MOV_L2L) aiMoves.push_back(i);
  }
  ASSERT_GE(aiDestructs.size(), 2u);
  ASSERT_FALSE(aiMoves.empty());
  ASSERT_EQ(cf.cf_ain[aiDestructs[0]].in_aiKinds[0], 1);
  ASSERT_EQ(cf.cf_ain[aiDestructs[1]].in_aiKinds[0], 1);
  ASSERT_EQ(cf.cf_ain[aiMoves[0]].in_aiKinds[0], 1);
  const size_t iFirstDestruct = cf.cf_aiAt[aiDestructs[0]], iSecondDestruct = cf.cf_aiAt[aiDestructs[1]];
  const SBYTE sbString = SBYTE(strFile[iFirstDestruct + 4]);
  ASSERT_NE(SBYTE(strFile[iSecondDestruct + 4]), sbString);

  // The module with classes, for a byte of its constant pool.
  FreshModule({});
  ASSERT_EQ(Compile(CM_SOURCE), std::vector<std::string>{});
  const std::vector<std::string> astrClassSources = Sources();
  const std::string strClassFile = Written();
  const size_t iPool = strClassFile.find("CNST", strClassFile.find("USDT")) + 8;
  const size_t iZero = strClassFile.find('\0', iPool);
  ASSERT_LT(iZero, strClassFile.find("CSTR", iPool));

  const struct {
    const char *strName;
    const std::string *pstrFile;
    const std::vector<std::string> *pastrSources;
    size_t iAt;
    UBYTE ubValue;
    const char *strCodeFault;  // the code's check, when it sees the change
  } aCases[] = {
      {"a destruction with the kind of a pointer operand", &strFile, &astrSources, iFirstDestruct + 2,
       UBYTE((UBYTE(strFile[iFirstDestruct + 2]) & 0xF0) | 8), "object operation with operand kind 8"},
      {"an integer move onto the string's cell", &strFile, &astrSources, cf.cf_aiAt[aiMoves[0]] + 4,
       UBYTE(sbString), nullptr},
      {"the second destruction on the first one's cell", &strFile, &astrSources, iSecondDestruct + 4,
       UBYTE(sbString), "object destroyed in a cell"},
      {"a byte of the constant pool", &strClassFile, &astrClassSources, iZero, 0xFB, nullptr},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strName);
    std::string str = *c.pstrFile;
    str[c.iAt] = char(c.ubValue);
    FreshModule(*c.pastrSources);
    EXPECT_EQ(Read(str), 0);
    EXPECT_NE(LoggedLines().back().find("check value does not match"), std::string::npos) << LoggedLines().back();
    EXPECT_EQ(mdFindMetaGlobal("Main"), nullptr);
    if (c.strCodeFault != nullptr) ExpectCodeRefused(str, *c.pastrSources, c.strCodeFault);
  }
  FreshModule(astrClassSources);
  ASSERT_EQ(Read(strClassFile), 1) << LoggedLines().back();
}

// Sealed changes of one byte that make code the compiler never writes: each
// is refused by the code's check.
TEST_F(CompiledModuleDamage, CodeTheCompilerNeverWritesIsRefused) {
  ASSERT_EQ(Compile("ver(1) class CDmDoor {\n"
                    "  var SLONG d_n;\n"
                    "  var CString d_str;\n"
                    "  function SLONG Value() { return d_n; }\n"
                    "};\n"
                    "function SLONG Twice(SLONG n) { return n * 2; }\n"
                    "function void Main() { var CDmDoor d; conLog(Twice(3), d.Value()); }\n"),
            std::vector<std::string>{});
  const SLONG slClass = Type("CDmDoor")->dt_slSize;
  const std::vector<std::string> astrSources = Sources();
  const std::string strFile = Written();
  const CodeInFile cf = LocateCode(strFile);
  // The place of the first operand of the kind (of an instruction with the
  // opcode, when given) in the file, and its value.
  const auto Operand = [&](INDEX iKind, UWORD uwOpcode, SLONG &slValue) -> size_t {
    for (size_t i = 0; i < cf.cf_ain.size(); i++) {
      if (uwOpcode != 0xFFFF && cf.cf_ain[i].in_uwOpcode != uwOpcode) continue;
      size_t iAt = cf.cf_aiAt[i] + 4;
      for (size_t j = 0; j < cf.cf_ain[i].in_aiKinds.size(); j++) {
        if (cf.cf_ain[i].in_aiKinds[j] == iKind && (iKind != 1 || cf.cf_ain[i].in_aslOperands[j] < 0)) {
          slValue = cf.cf_ain[i].in_aslOperands[j];
          return iAt;
        }
        iAt += size_t(VM_KIND_SIZES_TEST[cf.cf_ain[i].in_aiKinds[j]]);
      }
    }
    return std::string::npos;
  };
  SLONG slArgument = 0, slMember = 0, slMade = 0, slMove = 0;
  const size_t iArgument = Operand(1, 0xFFFF, slArgument);
  const size_t iMember = Operand(7, 0xFFFF, slMember);
  const size_t iMade = Operand(7, OP_CONSTRUCT_EXTERN, slMade);
  const size_t iMove = Operand(1, OP_MOV_L2L, slMove);
  for (const size_t i : {iArgument, iMember, iMade, iMove}) ASSERT_NE(i, std::string::npos);
  const auto Set = [](std::string &str, size_t iAt, auto value) { memcpy(&str[iAt], &value, sizeof(value)); };
  const struct {
    const char *strName;
    std::function<void(std::string &)> fDamage;
    const char *strCodeFault;
  } aCases[] = {
      {"an opcode that takes another number of operands",
       [&](std::string &str) { Set(str, iMove - 4, UWORD(OP_ADD_L)); }, "opcode 21 with 2 operands"},
      {"a cell below the function's arguments", [&](std::string &str) { Set(str, iArgument, SBYTE(-128)); },
       "operand 0 outside its function's frame"},
      {"a member past this's class", [&](std::string &str) { Set(str, iMember, SWORD(slClass)); },
       "operand 1 outside this's class"},
      {"an object of this reaching past its class",
       [&](std::string &str) { Set(str, iMade, SWORD(slClass - 1)); }, "objects reach past this's class"},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strName);
    std::string str = strFile;
    c.fDamage(str);
    ExpectCodeRefused(str, astrSources, c.strCodeFault);
  }
  FreshModule(astrSources);
  ASSERT_EQ(Read(strFile), 1) << LoggedLines().back();
}

// A sealed branch sent into another function's code: neither function's
// walk of its paths would see the jump, so it is refused, whatever it lands on.
TEST_F(CompiledModuleDamage, ABranchIntoAnotherFunctionIsRefused) {
  ASSERT_EQ(Compile("function void Other() { var CString s = \"x\"; conLog(s); }\n"
                    "function void Main() {\n"
                    "  var SLONG a = 7;\n"
                    "  var SLONG b = 9;\n"
                    "  if (a < b) { conLog(a, b); }\n"
                    "}\n"),
            std::vector<std::string>{});
  ASSERT_EQ(RunFunction("Main"), "79");
  const std::vector<std::string> astrSources = Sources();
  const std::string strFile = Written();
  const CodeInFile cf = LocateCode(strFile);
  size_t iBranch = cf.cf_ain.size(), iDestruct = cf.cf_ain.size();
  for (size_t i = 0; i < cf.cf_ain.size(); i++) {
    const UWORD uw = cf.cf_ain[i].in_uwOpcode;
    if ((uw == OP_BRA_EQ || uw == OP_BRA_NE) && iBranch == cf.cf_ain.size()) iBranch = i;
    if (uw == OP_DESTRUCT_EXTERN && iDestruct == cf.cf_ain.size()) iDestruct = i;
  }
  ASSERT_LT(iBranch + 1, cf.cf_ain.size());
  ASSERT_LT(iDestruct, cf.cf_ain.size());
  ASSERT_EQ(cf.cf_ain[iBranch].in_aiKinds.at(1), 4);
  // A displacement counts from the end of the branch, in the code's bytes.
  const auto CodeAt = [&cf](size_t i) { return SLONG(cf.cf_aiAt[i] - cf.cf_aiAt[0]); };
  const SLONG slDisplacement = CodeAt(iDestruct) - CodeAt(iBranch + 1);
  const size_t iPool = strFile.find("CNST", strFile.find("USDT")) + 8;
  std::string str = strFile;
  memcpy(&str[iPool + size_t(cf.cf_ain[iBranch].in_aslOperands[1])], &slDisplacement, sizeof(slDisplacement));
  ExpectCodeRefused(str, astrSources, "branch at");
  FreshModule(astrSources);
  ASSERT_EQ(Read(strFile), 1) << LoggedLines().back();
}

// The module file handler compiles a refused file's module again when
// compiling is allowed, and saves it whole; otherwise the module fails to
// load. A file written before the check value existed is refused the same.
TEST_F(CompiledModuleDamage, ARefusedFileIsCompiledAgainWhenAllowed) {
  WriteGameModule();
  scc_bAllowCompile = TRUE;
  CScriptModuleFile *psmf = LoadGameModule();
  ASSERT_NE(psmf, nullptr);
  memDeleteObject(psmf);
  const std::string strSaved = mt_tt.ReadFile("Bin/Game.scb");
  ASSERT_EQ(strSaved.substr(strSaved.size() - 12, 4), "CRC_");
  std::string strChanged = strSaved;
  strChanged[strSaved.size() / 2] ^= 0x10;
  // As the file was before the check value: its chunk taken out.
  const std::string strOlder = strSaved.substr(0, strSaved.size() - 12) + "END_";

  const struct {
    const char *strName;
    const std::string *pstrBytes;
    const char *strReason;
  } aCases[] = {
      {"one byte changed", &strChanged, "check value does not match"},
      {"written without a check value", &strOlder, "it has no check value"},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strName);
    for (const BOOL bAllow : {FALSE, TRUE}) {
      mt_tt.WriteFile("Bin/Game.scb", *c.pstrBytes);
      scc_bAllowCompile = bAllow;
      CConsoleCapture cc;
      psmf = LoadGameModule();
      ASSERT_NE(psmf, nullptr);
      EXPECT_EQ(cc.Count(c.strReason), 1u) << cc.Text();
      if (!bAllow) {
        EXPECT_EQ(psmf->smf_pscmModule, nullptr);
        EXPECT_EQ(cc.Count("Script module failed to load."), 1u) << cc.Text();
        EXPECT_EQ(mt_tt.ReadFile("Bin/Game.scb"), *c.pstrBytes);
      } else {
        ASSERT_NE(psmf->smf_pscmModule, nullptr);
        EXPECT_TRUE(psmf->smf_pscmModule->scm_bCompiled);
        EXPECT_EQ(mt_tt.ReadFile("Bin/Game.scb"), strSaved);
        _vm_pscmCurrent = psmf->smf_pscmModule;
        EXPECT_EQ(RunFunction("Main"), "42");
        _vm_pscmCurrent = &ct_scm;
      }
      memDeleteObject(psmf);
    }
  }
  filInitPaths();
}
