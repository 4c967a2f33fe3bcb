/*
 * Implements the fixture behind the expression tests. Parse turns a text into a tree held in
 * et_pme and gives it IDs; Test and Value then evaluate a tree inside an execution scope that
 * Enter opens on thread 0, starting a waiting thread when there is none. That scope stays open
 * across calls until Leave or TearDown deletes it. Three stub functions, declared as
 * meta-functions, give the tests something to call from macro text.
 */
#include "tests/engine/macro/macro_expression_support.h"

#include <stdexcept>

#include "core/meta/script/script_stack.h"
#include "core/meta/types/declare.h"
#include "engine/macro/macro_parse_errors.h"

INDEX expr_ctCountCalls = 0;

namespace {
// mtfTwice(INDEX i) answers 2 * i; mtfCount() counts its calls and answers
// the count. Their frames: arguments, the result slot, the object pointer.
void StubTwice(void) {
  // Skips the object pointer's slot and the SLONG result below it; the argument lies one SLONG
  // further down. For mtfTwice(21), 21 is read there and 42 goes into the result.
  const INDEX iResult = _vm_slSP - VM_SLOT_SIZE - INDEX(sizeof(SLONG));
  const SLONG sl = vmGetAt<SLONG>(iResult - INDEX(sizeof(SLONG)));
  vmSetAt(iResult, SLONG(2 * sl));
  // Pops just the object pointer, which leaves the result on top of the stack.
  _vm_slSP -= VM_SLOT_SIZE;
}
// mtfThrow(INDEX i) fails with an error that is none of the engine's.
void StubThrow(void) { throw std::runtime_error("not an engine error"); }
void StubCount(void) {
  const INDEX iResult = _vm_slSP - VM_SLOT_SIZE - INDEX(sizeof(SLONG));
  vmSetAt(iResult, SLONG(++expr_ctCountCalls));
  _vm_slSP -= VM_SLOT_SIZE;
}
}  // namespace

// clang-format off
MD_DECLARATIONS(MacroTest) {
  MD_FUNCTION(INDEX, mtfTwice, &StubTwice, 0)
    MD_ARG(INDEX, i)
  MD_END_FUNCTION()
  MD_FUNCTION(INDEX, mtfCount, &StubCount, 0)
  MD_END_FUNCTION()
  MD_FUNCTION(INDEX, mtfThrow, &StubThrow, 0)
    MD_ARG(INDEX, i)
  MD_END_FUNCTION()
}
// clang-format on

void MacroExprTest::TearDown() {
  // The scope was built on a thread's address, so it goes before the base class tears down.
  Leave();
  macDeleteNode(et_pme);
  et_pme = nullptr;
  expr_ctCountCalls = 0;
  MacroRunTest::TearDown();
}

CMacroExpression *MacroExprTest::Parse(const char *strText) {
  // Frees the tree of the previous call, so a pointer kept from an earlier Parse is dead after
  // this.
  macDeleteNode(et_pme);
  et_pme = nullptr;
  et_strError.clear();
  // The added bracket is consumed by macNextToken, so parsing starts at the text itself, and
  // marker columns are one higher than in the text passed in.
  CTextParse tp((std::string("(") + strText).c_str(), mrt_pmp.Get());
  macNextToken();
  try {
    et_pme = macParseExpression(0);
  } catch (const CMacroException &ex) {
    et_strError = ErrorMessage(ex.GetErrorIndex());
    return nullptr;
  }
  if (et_pme != nullptr) {
    mac_pmpCurrentProgram = mrt_pmp;
    macAssignID(et_pme);
    mac_pmpCurrentProgram = nullptr;
  }
  return et_pme;
}

CMacroThread &MacroExprTest::Enter(void) {
  if (Imp().mi_cThreads.Count() == 0) {
    CMacroStatementBlock &msb = *MainBlock(*mrt_pmp);
    // The wait keeps the thread from ending, so the scope has a thread to refer to.
    Add<CTestWaitStatement>(msb);
    Start();
  }
  CMacroThread &mt = Thread(0);
  if (et_pmes == nullptr) et_pmes = new CMacroExecutionScope(&mt);
  return mt;
}

void MacroExprTest::Leave(void) {
  delete et_pmes;
  et_pmes = nullptr;
}

void MacroExprTest::Var(const char *strName, const CVariant &vnt) {
  Enter().SetVariable(IDENT::FromText(strName), vnt);
}

BOOL MacroExprTest::Test(CMacroExpression *pme) {
  Enter();
  // The cast is unchecked: an object expression must first go through macSetBoolOperand.
  return static_cast<CBoolMacroExpression *>(pme)->IsFulfilled();
}

CVariant MacroExprTest::Value(CMacroExpression *pme) {
  Enter();
  CVariant vnt;
  static_cast<CObjectExpression *>(pme)->Evaluate(vnt);
  return vnt;
}

std::string MacroExprTest::Describe(CMacroExpression *pme) {
  if (pme == nullptr) return "null";
  CMacroSource msrc;
  pme->Print(msrc);
  return std::string(pme->mdGetDataType()->GetName().GetText()).erase(0, 1) + ": " + msrc.msrc_strSource.Text();
}
