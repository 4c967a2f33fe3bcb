#pragma once
// Compiled modules written to bytes and read back into the test's module.

#include <new>
#include <string>
#include <vector>

#include "core/files/stream.h"
#include "core/files/virtual_paths.h"
#include "core/resources/resource_file_type.h"
#include "core/files/zip_crc.h"
#include "engine/script/script_module_file.h"
#include "tests/engine/script/compiler/module_test_support.h"
#include "tests/support/script_sample_module.h"

inline constexpr const char *CM_SOURCE = SCRIPT_SAMPLE_MODULE;

// Two integers and a string in one function.
inline constexpr const char *CMO_SOURCE =
    "function void Main() {\n"
    "  var SLONG a = 7;\n"
    "  var SLONG b = 9;\n"
    "  var CString s = \"str\";\n"
    "  conLog(a, b, s);\n"
    "}\n";

class CompiledModuleTest : public ModuleTest {
protected:
  void TearDown(void) override {
    scc_bAllowCompile = FALSE;
    ModuleTest::TearDown();
  }
  // The module written as a compiled file.
  std::string Written(void) {
    CStream strm;
    strm.OpenMemory();
    ct_scm.WriteBinary(strm);
    std::string str(size_t(strm.GetSize()), '\0');
    strm.SetPos(0);
    if (!str.empty()) strm.Read(str.data(), SLONG(str.size()));
    return str;
  }
  // The bytes with their check value made to match them again, so that a
  // change reaches the checks behind it.
  static std::string Sealed(std::string str) {
    const size_t iTail = str.size() - 12;
    const ULONG ulCheck = zipCRC32(0, reinterpret_cast<const UBYTE *>(str.data()), iTail);
    for (size_t i = 0; i < 4; i++) str[iTail + 4 + i] = char(UBYTE(ulCheck >> (8 * i)));
    return str;
  }
  // A game module of one source ("Scripts/Game.scm") beside an executable in
  // "Bin", whose compiled file the handler keeps there.
  void WriteGameModule(void) {
    scrRegisterScriptModuleFile();
    mt_tt.MakeFolder("Bin");
    filInitPathsForExecutable(mt_tt.Path("Bin/Setup").c_str());
    mt_tt.WriteFile("Scripts/Game.ssc", "function void Main() { conLog(42); }\n");
    mt_tt.WriteFile("Scripts/Game.scm", "Scripts/Game.ssc\n");
  }
  // The game module as the file handler loads it; nullptr when it fails.
  static CScriptModuleFile *LoadGameModule(void) {
    CStream strm;
    strm.Open("Scripts/Game.scm");
    CResourceFileType *prft = resFindLoadFileType(strm);
    return prft != nullptr ? dynamic_cast<CScriptModuleFile *>(prft->Load(strm)) : nullptr;
  }
  // Reads the bytes, their check value made to match, into a new module of
  // the sources: the code's check refuses them with the fault, and nothing
  // of the module is registered.
  void ExpectCodeRefused(const std::string &strBytes, const std::vector<std::string> &astrSources,
                         const char *strFault) {
    FreshModule(astrSources);
    EXPECT_EQ(Read(Sealed(strBytes)), 0);
    EXPECT_NE(LoggedLines().back().find(std::string("damaged compiled script module (code: ") + strFault),
              std::string::npos)
        << LoggedLines().back();
    EXPECT_EQ(mdFindMetaGlobal("Main"), nullptr);
  }
  // A new module in place of the test's, with the source list given.
  void FreshModule(const std::vector<std::string> &astrSources) {
    ct_scm.~CScriptModule();
    ::new (&ct_scm) CScriptModule();
    for (const std::string &str : astrSources) ct_scm.AddSourceFile(CString(str.c_str()));
    _vm_pscmCurrent = &ct_scm;
  }
  // Reads the bytes into the test's module: 1 read, 0 refused, -1 thrown.
  INDEX Read(const std::string &strBytes) {
    CStream strm;
    strm.OpenMemory();
    if (!strBytes.empty()) strm.Write(strBytes.data(), SLONG(strBytes.size()));
    strm.SetPos(0);
    try {
      return ct_scm.ReadBinary(strm) ? 1 : 0;
    } catch (const QuorvelEngine::CException &) {
      return -1;
    }
  }
  std::vector<std::string> Sources(void) {
    std::vector<std::string> astr;
    for (INDEX i = 0; i < ct_scm.scm_astrSourceFiles.Count(); i++) astr.push_back(ct_scm.scm_astrSourceFiles[i].Text());
    return astr;
  }
};
