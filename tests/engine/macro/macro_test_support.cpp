/*
 * Implements the set-up, clean-up and listing helpers of the macro tests. Types are registered
 * once per process, and the listings turn markers and program trees into short strings that a test
 * can compare whole. The current lexer, source program and hinted class are global, so both the
 * parse helper's destructor and the fixture's TearDown set what they use back to null.
 */
#include "tests/engine/macro/macro_test_support.h"

#include <cstring>

#include "core/files/stream.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/type_linking.h"
#include "engine/core/engine_metadata.h"
#include "engine/macro/macro_context.h"
#include "engine/macro/macro_function.h"
#include "engine/macro/macro_markers.h"
#include "engine/macro/macro_parser.h"
#include "engine/macro/macro_simple_statements.h"
#include "engine/macro/macro_statement_block.h"
#include "engine/macro/macro_tokens.h"

void RegisterMacroTestTypes(void) {
  // SetUp runs for each test, but the registry outlives them all, so later calls return at once.
  static bool bDone = false;
  if (bDone) return;
  bDone = true;
  mdRegisterBuiltInTypes();
  mdRegisterCoreMetadata();
  mdRegisterEngineMetadata();
  // The tests' classes derive from core and engine classes, so their declarations follow those.
  // The types are updated last, when all the blocks are in.
  mdProcessModuleDeclarations("MacroTest");
  mdUpdateDataTypes();
}

Ptr<CMacroProgram> NewProgram(void) { return Ptr<CMacroProgram>(new (mdGetType<CMacroProgram>()) CMacroProgram); }

std::string MarkerListing(const CMacroSource &msrc) {
  std::string str;
  for (INDEX i = 0; i < msrc.msrc_cmsmMarkers.Count(); i++) {
    const CMacroSourceMarker &msm = *msrc.msrc_cmsmMarkers[i];
    // Drops the leading "C" and cuts from "SourceMarker" on: "CVarSourceMarker" becomes "Var".
    std::string strClass = std::string(msm.mdGetDataType()->GetName().GetText()).erase(0, 1);
    const size_t iSuffix = strClass.find("SourceMarker");
    if (iSuffix != std::string::npos) strClass.erase(iSuffix);
    if (!str.empty()) str += "; ";
    str += strClass + " " + std::to_string(msm.msm_iStartLine) + "," + std::to_string(msm.msm_iStartPos) + "-" +
           std::to_string(msm.msm_iEndLine) + "," + std::to_string(msm.msm_iEndPos);
  }
  return str;
}

std::string LineListing(CMacroProgram &mp) {
  std::string str;
  for (INDEX i = 0; i < mp.mp_cmfFunctions.Count(); i++) {
    CMacroFunction *pmf = mp.mp_cmfFunctions[i];
    if (!str.empty()) str += " ";
    // The exact class name is compared, so any other class, even one derived from these three, is
    // listed as a function.
    const std::string strType = pmf->mdGetDataType()->GetName().GetText();
    if (strType == "CMacroFunctionComment") {
      str += "C";
    } else if (strType == "CMacroFunctionNewLine") {
      str += "N";
    } else if (strType == "CMacroFunctionError") {
      str += "X";
    } else {
      str += std::string("F(") + pmf->mf_idName.GetText() + ")";
      CMacroStatement *pms = pmf->mf_pmsbStatementBlock;
      if (pms != nullptr && pms->IsError()) {
        str += std::string("E(") + static_cast<CMacroStatementError *>(pms)->ms_strRestOfLine.Text() + ")";
      } else if (pms != nullptr) {
        str += "{" + std::to_string(static_cast<CMacroStatementBlock *>(pms)->mp_cStatements.Count()) + "}";
      }
    }
  }
  return str;
}

std::string ErrorMessage(INDEX iError) {
  // Covers -1 and any other index outside the table, so a node without an error record can be
  // asked too.
  if (iError < 0 || iError >= mac_aParseErrors.Count()) return "<none>";
  return mac_aParseErrors[iError].mer_strErrorDescription.Text();
}

// The programs are locals of the tests and are gone by now; without this the globals could point
// at them in the next test.
void MacroTest::TearDown() {
  macSetCurrentLexer(nullptr);
  macSetCurrentSourceProgram(nullptr);
  mac_pmpCurrentProgram = nullptr;
  mac_pdtHintedThisClass = nullptr;
}

CTextParse::CTextParse(const char *strText, CMacroProgram *pmp) {
  macSetUpLexer(tp_lx);
  CStream strm;
  strm.OpenMemory();
  strm.Write(strText, SLONG(strlen(strText)));
  tp_lx.OpenStream(strm);
  macSetCurrentLexer(&tp_lx);
  macSetCurrentSourceProgram(pmp);
  // Reads through the current lexer, so the text must be open and the lexer installed before this
  // call.
  macNextToken();
}

// Sets null rather than the previous values, so a parse nested in another would leave the outer
// one uninstalled.
CTextParse::~CTextParse(void) {
  macSetCurrentLexer(nullptr);
  macSetCurrentSourceProgram(nullptr);
}
