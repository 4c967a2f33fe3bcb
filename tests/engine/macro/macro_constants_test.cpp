/*
 * Checks the reading of macro argument lists and the printing of constants against each other. One
 * half parses short texts, renders each argument as class, printed form and evaluated value, and
 * compares the result with a string. The other half prints string and float constants, wraps the
 * text in parentheses and parses it back to the same value. In both halves a CTextParse is made
 * first, macNextToken fetches the opening token, and macParseArgumentList fills a container that
 * its caller clears.
 */
#include "tests/engine/macro/macro_run_support.h"

#include "core/meta/variants/variant.h"
#include "engine/macro/macro_parse_errors.h"
#include "engine/macro/macro_tokens.h"
#include "engine/macro/macro_variant.h"

namespace {
using MacroArgList = MacroRunTest;
using MacroConstants = MacroRunTest;

// Each argument as "Class:print=value"; the value as "void", "i<n>", "f<x>",
// "s<text>", "h0" for a null handle, "h" for another handle.
std::string Describe(CDynamicContainer<CMacroVariant> &cmv) {
  std::string str;
  for (INDEX i = 0; i < cmv.Count(); i++) {
    CMacroSource msrc;
    cmv[i]->Print(msrc);
    CVariant vnt;
    cmv[i]->Evaluate(vnt);
    std::string strValue = "void";
    if (vnt.IsIndex()) strValue = "i" + std::to_string(vnt.GetIndex());
    if (vnt.IsFloat()) strValue = "f" + std::string(strPrintF("%1", vnt.GetFloat()).Text());
    if (vnt.IsString()) strValue = std::string("s") + vnt.GetString().Text();
    if (vnt.IsHandle()) strValue = vnt.GetHandle().mh_ulHandle == 0 ? "h0" : "h";
    if (!str.empty()) str += " ";
    // Cutting the common prefix leaves Integer of CMacroVariantInteger; a placeholder has nothing
    // left, hence the expected text ":?=void".
    str += std::string(cmv[i]->mdGetDataType()->GetName().GetText()).erase(0, strlen("CMacroVariant")) + ":" +
           msrc.msrc_strSource.Text() + "=" + strValue;
  }
  return str;
}

// Parses the list of the text (which starts with "("): the arguments, the
// token that ended the list, or the parse error.
std::string ParseList(const char *strText, CMacroProgram &mp) {
  CTextParse tp(strText, &mp);
  macNextToken();
  CDynamicContainer<CMacroVariant> cmv;
  std::string str;
  try {
    macParseArgumentList(cmv);
    // For "(,1)" the parser stops at the comma with no argument read, so this token is what tells
    // that result from an empty list.
    const SLONG slEnd = macCurrentToken()->lt_slID;
    str = Describe(cmv) + " |" + (slEnd == TID_MOP_BR_ROUND_CLOSED ? ")" : slEnd == TID_MOP_COMMA ? "," : "?");
  } catch (const CMacroException &ex) {
    str = "error: " + ErrorMessage(ex.GetErrorIndex());
  }
  // Runs after an error too, so that arguments read before it, such as the a of "(a b)", do not
  // stay behind.
  macClearArgumentList(cmv);
  return str;
}
}  // namespace

TEST_F(MacroArgList, ArgumentsReadAsConstants) {
  CMacroStatementBlock &msb = *MainBlock(*mrt_pmp);
  // The wait keeps the main thread from ending in the step, so Thread(0) still exists afterwards.
  Add<CTestWaitStatement>(msb);
  Start();
  Step();
  CMacroThread &mt = Thread(0);
  mt.mt_vntThis = CVariant::FromIndex(42);
  mt.SetVariable(IDENT::FromText("known"), CVariant::FromString("k"));
  // Var and This arguments evaluate against the current thread, which this scope sets to mt: This
  // gives i42 and known gives sk.
  const CMacroExecutionScope mes(&mt);
  struct Case {
    const char *strText;
    const char *strResult;
  } const acases[] = {
      {"()", " |)"},
      {"(1, 2.5, \"s\")", "Integer:1=i1 Float:2.50=f2.5 String:\"s\"=ss |)"},
      {"(1,)", "Integer:1=i1 |)"},
      {"(,1)", " |,"},
      {"(a b)", "error: ',' or ')' missing in the argument list."},
      {"(-3)", "Integer:-3=i-3 |)"},
      {"(-0.5)", "Float:-0.50=f-0.5 |)"},
      {"(-a)", "error: float or integer constant expected after '-'."},
      {"(-?)", "error: float or integer constant expected after '-'."},
      {"(True)", "BOOL:TRUE=i1 |)"},
      {"(false)", "BOOL:FALSE=i0 |)"},
      {"(NULL)", "Null:NULL=h0 |)"},
      {"(This)", "This:This=i42 |)"},
      {"(?)", ":?=void |)"},
      {"(known, unknown)", "Var:known=sk Var:unknown=void |)"},
  };
  for (const Case &c : acases) EXPECT_EQ(ParseList(c.strText, *mrt_pmp), c.strResult) << c.strText;
}

TEST_F(MacroArgList, PlaceholdersAndUnknownVariablesAreMarkedAsErrors) {
  ParseList("(?, unknown)", *mrt_pmp);
  const std::string strMarkers = MarkerListing(mrt_pmp->mp_msProgramSource);
  // Columns count from 0 and the end is inclusive: in "(?, unknown)" the ? is at 1 and the seven
  // letters of unknown fill 4 to 10.
  EXPECT_EQ(strMarkers, "ErrorVar 0,1-0,1; ErrorVar 0,4-0,10");
}

TEST_F(MacroConstants, PrintedConstantsReadBackEqual) {
  const char *const astrTexts[] = {"line\nbreak", "a \"quote\"", "back\\slash", "tab\tand\rreturn", ""};
  for (const char *strText : astrTexts) {
    CMacroVariantString mvs(strText);
    CMacroSource msrc;
    mvs.Print(msrc);
    const std::string strPrinted = msrc.msrc_strSource.Text();
    // The newline of the first text has to come out escaped, so that the constant stays on one
    // source line.
    EXPECT_EQ(strPrinted.find('\n'), std::string::npos) << strPrinted;
    CTextParse tp(("(" + strPrinted + ")").c_str(), mrt_pmp.Get());
    macNextToken();
    CDynamicContainer<CMacroVariant> cmv;
    macParseArgumentList(cmv);
    ASSERT_EQ(cmv.Count(), 1) << strPrinted;
    EXPECT_STREQ(static_cast<CMacroVariantString *>(cmv[0])->mv_strValue.Text(), strText);
    macClearArgumentList(cmv);
  }
}

TEST_F(MacroConstants, AFloatPrintsWithTwoDecimalsAndReadsBackAsAFloat) {
  // 2.0 must print with its decimals to read back as a float rather than an integer, and -0.25
  // also takes the parser's path for a minus sign.
  const FLOAT afValues[] = {1.5f, 2.0f, -0.25f, 1.0e30f};
  for (FLOAT f : afValues) {
    CMacroVariantFloat mvf(f);
    CMacroSource msrc;
    mvf.Print(msrc);
    if (f == 1.5f) {
      EXPECT_STREQ(msrc.msrc_strSource.Text(), "1.50");
    }
    CTextParse tp(("(" + std::string(msrc.msrc_strSource.Text()) + ")").c_str(), mrt_pmp.Get());
    macNextToken();
    CDynamicContainer<CMacroVariant> cmv;
    macParseArgumentList(cmv);
    ASSERT_EQ(cmv.Count(), 1) << msrc.msrc_strSource.Text();
    // The class is checked before the static cast below, which would not notice an integer
    // argument.
    ASSERT_EQ(cmv[0]->mdGetDataType(), mdGetType<CMacroVariantFloat>()) << msrc.msrc_strSource.Text();
    EXPECT_FLOAT_EQ(static_cast<CMacroVariantFloat *>(cmv[0])->mv_fValue, f);
    macClearArgumentList(cmv);
  }
}
