#pragma once
// What the tests of running macros share: statements and conditions of their
// own that record what happens, programs built node by node, and a fixture
// with an interpreter whose threads a test steps.

#include <string>
#include <vector>

#include "engine/macro/macro_control_flow.h"
#include "engine/macro/macro_expression.h"
#include "engine/macro/macro_function.h"
#include "engine/macro/macro_interpreter.h"
#include "engine/macro/macro_interpreters.h"
#include "engine/macro/macro_statement_block.h"
#include "tests/engine/macro/macro_test_support.h"

// What the test statements did, in order.
extern std::vector<std::string> run_astrLog;

// Logs its label, and the named variable's object as "#n" (its place among
// run_apobObjects) when it names one ("This": the thread's This); completes.
class CTestMarkStatement : public CMacroStatement {
public:
  MD_DECLARE_TYPE()
  CString tms_strLabel;
  IDENT tms_idVar;
  BOOL Execute(BOOL) override;
  void Print(CMacroSource &msrc) override { msrc.Write(tms_strLabel); }
};

// Blocks until the flag run_bOpen is set, or the flag of the thread's This
// in run_abOpenFor: tests it at each resumed execution; marks the thread as
// waiting when reached.
class CTestWaitStatement : public CMacroStatement {
public:
  MD_DECLARE_TYPE()
  BOOL Execute(BOOL bContinued) override;
};
extern BOOL run_bOpen;
extern std::vector<BOOL> run_abOpenFor;
// The place of the handle's object among run_apobObjects; -1.
INDEX ObjectIndex(const CVariant &vnt);
extern INDEX run_ctCountdown;
extern INDEX run_ctResets;

// Begins a latent block kept in run_amlidLatents; first completes the one in
// run_pmlidCompleteFirst, and with tls_bCompleteOwn completes its own at once.
class CTestLatentStatement : public CMacroStatement {
public:
  MD_DECLARE_TYPE()
  BOOL tls_bCompleteOwn = FALSE;
  BOOL Execute(BOOL bContinued) override;
};
extern std::vector<CMacroLatentID> run_amlidLatents;
extern CMacroLatentID *run_pmlidCompleteFirst;

// Starts a thread at the function's block and waits for its end.
class CTestRunStatement : public CMacroStatement {
public:
  MD_DECLARE_TYPE()
  IDENT trs_idFunction;
  BOOL Execute(BOOL bContinued) override;
};

// Deletes run_pmiDoomed (an interpreter on the heap) and completes.
class CTestDestroyStatement : public CMacroStatement {
public:
  MD_DECLARE_TYPE()
  BOOL Execute(BOOL bContinued) override;
};
extern CMacroInterpreter *run_pmiDoomed;

// Conditions: always, never-after-once (per process flag), and run_bOpen.
class CTestTrueCondition : public CBoolMacroExpression {
public:
  MD_DECLARE_TYPE()
  BOOL IsFulfilled(void) override { return TRUE; }
  void Print(CMacroSource &msrc) override { msrc.Write("yes"); }
};
// Holds while run_ctCountdown, counted down at each test, was above 0.
class CTestCountdownCondition : public CBoolMacroExpression {
public:
  MD_DECLARE_TYPE()
  BOOL IsFulfilled(void) override { return run_ctCountdown-- > 0; }
};
// Holds while run_bOpen is set; counts its resets in run_ctResets.
class CTestResetCountingCondition : public CBoolMacroExpression {
public:
  MD_DECLARE_TYPE()
  BOOL IsFulfilled(void) override { return run_bOpen; }
  void Reset(void) override { run_ctResets++; }
};
class CTestOpenCondition : public CBoolMacroExpression {
public:
  MD_DECLARE_TYPE()
  BOOL IsFulfilled(void) override { return run_bOpen; }
};

// Objects for groups of handles.
class CTestMacroObject : public CObject {
public:
  MD_DECLARE_TYPE()
};
// A method of CTestMacroObject, "Hold", begins a latent block kept in
// run_amlidLatents; its meta global is registered by the fixture.
void RegisterHoldMethod(void);
extern std::vector<CObject *> run_apobObjects;

// Builders: each new node is appended to the block and returned.
CMacroStatementBlock *MainBlock(CMacroProgram &mp);
CMacroFunction *AddFunction(CMacroProgram &mp, const char *strName);
CTestMarkStatement *AddMark(CMacroStatementBlock &msb, const char *strLabel, const char *strVar = nullptr);
template <class T> T *Add(CMacroStatementBlock &msb) {
  T *pt = macNewNode<T>();
  msb.mp_cStatements.Push(pt);
  return pt;
}
CMacroStatementBlock *NewBody(void);
// A handler on the block with the condition (owned) and an empty body.
COnHandler *AddHandler(CMacroStatementBlock &msb, CBoolMacroExpression *pbme);
std::string Log(void);
// Ends every thread of the interpreter (outside any execution).
void ExitAllOf(CMacroInterpreterImp &mii);

class MacroRunTest : public MacroTest {
protected:
  CMacroInterpreter *mrt_pmi = nullptr;
  Ptr<CMacroProgram> mrt_pmp;
  void SetUp() override;
  void TearDown() override;
  CMacroInterpreterImp &Imp(void) { return *mrt_pmi->mi_pmii; }
  // IDs for the tree, then a thread at Main.
  void Start(const char *strFunction = "Main");
  // One step of every interpreter.
  void Step(INDEX ctSteps = 1);
  CMacroThread &Thread(INDEX i) { return *Imp().mi_cThreads[i]; }
  // A handle array of run_apobObjects' first ct objects (made as needed).
  CVariant Group(INDEX ct);
};
