/*
 * Runs, prints and walks the control-flow statements of a macro program on the current thread. A
 * thread moves on through Advance: a statement either makes one of its blocks current and returns
 * TRUE, or hands over to its parent's AdvanceAfterChild. Whether a finished body runs again is
 * therefore decided in that method, where the loops start another round and If goes on upwards.
 * The climb depends on the ms_pmsParent links that AssignChildIDs sets. Foreach keeps its position
 * in an instance outside the statement, so the order in which statements are made current and
 * deactivated matters.
 */
#include "engine/macro/macro_control_flow.h"

#include "core/errors/code_guard.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "engine/macro/macro_expression.h"
#include "engine/macro/macro_markers.h"
#include "engine/macro/macro_parser.h"
#include "engine/macro/macro_simple_statements.h"
#include "engine/macro/macro_source.h"
#include "engine/macro/macro_statement_block.h"

// The thread holds the statement by handle, and a null argument stores an empty handle, which
// leaves the thread without a current statement. With no thread executing, the guard returns and
// nothing changes.
void macMakeCurrentDirectly(CMacroStatement *pms) {
  if (CODEGUARD_FAILS(mac_pmtCurrentThread != nullptr)) return;
  mac_pmtCurrentThread->mt_hmsCurrentStatement = pms != nullptr ? pms->GetOwnHandle() : Handle<CMacroStatement>();
}

namespace {
// FALSE means the climb reached a statement without a parent, so nothing further up could take the
// thread over.
BOOL AdvanceParent(CMacroStatement *pms) {
  return pms->ms_pmsParent != nullptr ? pms->ms_pmsParent->AdvanceAfterChild() : FALSE;
}

void GatherFrom(CMacroCodeSegment *pmcs, CStaticStackArray<IDENT> &aidVariables) {
  if (pmcs != nullptr) pmcs->GatherVariables(aidVariables);
}

void AssignChild(CMacroCodeSegment *pmcs) {
  if (pmcs != nullptr) macAssignID(pmcs);
}

// Break climbs these links to find its loop, and AdvanceParent uses them to leave a statement. The
// parent is the statement itself even for a block held by an If clause, since a clause is no
// statement and cannot take control back.
void SetBlockParent(CMacroStatementBlock *pmsb, CMacroStatement *pmsParent) {
  if (pmsb != nullptr) pmsb->ms_pmsParent = pmsParent;
}

// A missing condition counts as not fulfilled, so a For without one never enters its body, unlike
// an empty condition in C.
BOOL IsFulfilled(CBoolMacroExpression *pbme) { return pbme != nullptr && pbme->IsFulfilled(); }

// A loop's body becomes current for another round: its first statement
// starts waiting now (an event it waits for is registered from here on), as
// a statement does that the thread moves to, and forgets what it waited for
// in the round before.
void EnterBody(CMacroStatementBlock *pmsb) {
  // The loop being left must not be deactivated here: Foreach's Deactivate removes the instance
  // that holds its group and position, and the next round would have nothing to continue from.
  macMakeCurrentDirectly(pmsb);
  // Just the first statement is reset, as the thread reaches the later ones by moving to them. The
  // count test covers an empty body.
  if (pmsb->mp_cStatements.Count() > 0) pmsb->mp_cStatements[0]->Deactivate();
  pmsb->Activate();
}

// A loop variable's name marked as a variable; "?" when it is empty.
void PrintLoopVariable(CMacroSource &msrc, IDENT idName) {
  if (idName != IDENT()) {
    CVarSourceMarker *pvsm = macNewMarker<CVarSourceMarker>();
    pvsm->vsm_idVar = idName;
    macWriteMarked(msrc, pvsm, idName.GetText());
    return;
  }
  // The parser reads "?" back as an empty name, so an unfilled loop variable survives printing and
  // parsing again.
  CMacroSourceMarker *pmsm = macNewVariableMarker(IDENT());
  macWriteMarked(msrc, pmsm, "?");
}
}  // namespace

// ---- If

CMacroStatementIfClause::~CMacroStatementIfClause() {
  macDeleteNode(ifc_pbmeCondition);
  macDeleteNode(ifc_pmsStatementBlock);
}

CMacroStatementIf::CMacroStatementIf(void) { if_cifcClauses.SetGrowStep(16); }

// Frees the single-branch pair as well as the clause list. UpgradeAfterLoad clears the pair when
// it moves it into a clause, so no node is deleted twice.
CMacroStatementIf::~CMacroStatementIf() {
  macDeleteNode(if_pbmeCondition);
  macDeleteNode(if_pmsStatementBlock);
  for (INDEX i = 0; i < if_cifcClauses.Count(); i++) memDeleteObject(if_cifcClauses[i]);
  if (if_pifcElseClause != nullptr) memDeleteObject(if_pifcElseClause);
}

void CMacroStatementIf::GatherChildVariables(CStaticStackArray<IDENT> &aidVariables) {
  GatherFrom(if_pbmeCondition, aidVariables);
  GatherFrom(if_pmsStatementBlock, aidVariables);
  for (INDEX i = 0; i < if_cifcClauses.Count(); i++) {
    GatherFrom(if_cifcClauses[i]->ifc_pbmeCondition, aidVariables);
    GatherFrom(if_cifcClauses[i]->ifc_pmsStatementBlock, aidVariables);
  }
  // The else clause's own condition is left out here, as in Accept and AssignChildIDs, because
  // Advance never tests it: the else block is chosen by the failure of the clauses before it.
  if (if_pifcElseClause != nullptr) GatherFrom(if_pifcElseClause->ifc_pmsStatementBlock, aidVariables);
}

void CMacroStatementIf::Accept(CMacroCodeSegmentVisitor &mcsv) {
  macAcceptChild(if_pbmeCondition, mcsv);
  macAcceptChild(if_pmsStatementBlock, mcsv);
  for (INDEX i = 0; i < if_cifcClauses.Count(); i++) {
    macAcceptChild(if_cifcClauses[i]->ifc_pbmeCondition, mcsv);
    macAcceptChild(if_cifcClauses[i]->ifc_pmsStatementBlock, mcsv);
  }
  if (if_pifcElseClause != nullptr) macAcceptChild(if_pifcElseClause->ifc_pmsStatementBlock, mcsv);
  // The statement is visited after its children, so a visitor can count on having seen the
  // conditions and blocks first. Foreach and For keep the same order.
  mcsv.Visit(this);
}

// Each branch block gets the If as its parent, not the clause that holds it, so that the end of
// any branch leads to this statement's AdvanceAfterChild. A new kind of branch needs the same
// link, or its block could not find the way out.
void CMacroStatementIf::AssignChildIDs(void) {
  AssignChild(if_pbmeCondition);
  SetBlockParent(if_pmsStatementBlock, this);
  AssignChild(if_pmsStatementBlock);
  for (INDEX i = 0; i < if_cifcClauses.Count(); i++) {
    AssignChild(if_cifcClauses[i]->ifc_pbmeCondition);
    SetBlockParent(if_cifcClauses[i]->ifc_pmsStatementBlock, this);
    AssignChild(if_cifcClauses[i]->ifc_pmsStatementBlock);
  }
  if (if_pifcElseClause != nullptr) {
    SetBlockParent(if_pifcElseClause->ifc_pmsStatementBlock, this);
    AssignChild(if_pifcElseClause->ifc_pmsStatementBlock);
  }
}

// Writes from the clause list alone, so a program in the single-branch form prints its branch only
// after UpgradeAfterLoad. Two clauses and an else block come out as If, else If, else.
void CMacroStatementIf::Print(CMacroSource &msrc) {
  for (INDEX i = 0; i < if_cifcClauses.Count(); i++) {
    // The "else" follows the block without a line break, because the parser ends the whole If when
    // it meets a newline token after a branch.
    if (i > 0) msrc.Write(" else ");
    msrc.Write("If ");
    macPrintCondition(msrc, if_cifcClauses[i]->ifc_pbmeCondition);
    msrc.Write(" ");
    if (if_cifcClauses[i]->ifc_pmsStatementBlock != nullptr) if_cifcClauses[i]->ifc_pmsStatementBlock->Print(msrc);
  }
  if (if_pifcElseClause != nullptr && if_pifcElseClause->ifc_pmsStatementBlock != nullptr) {
    msrc.Write(" else ");
    if_pifcElseClause->ifc_pmsStatementBlock->Print(msrc);
  }
}

void CMacroStatementIf::Activate(void) {
  if (if_pbmeCondition != nullptr) if_pbmeCondition->Activate();
}

void CMacroStatementIf::Deactivate(void) {
  if (if_pbmeCondition != nullptr) if_pbmeCondition->Deactivate();
}

// Clauses are tried in text order and the first fulfilled one with a block wins: with conditions
// false, true, true the second block is entered and the third condition is not evaluated.
BOOL CMacroStatementIf::Advance(void) {
  // Tells "every condition failed" from "there was no condition to test". If no clause has a
  // condition, the else block is not entered either, and the thread goes on after the If.
  BOOL bAnyCondition = FALSE;
  for (INDEX i = 0; i < if_cifcClauses.Count(); i++) {
    CMacroStatementIfClause *pifc = if_cifcClauses[i];
    if (pifc->ifc_pbmeCondition == nullptr) continue;
    bAnyCondition = TRUE;
    if (pifc->ifc_pbmeCondition->IsFulfilled() && pifc->ifc_pmsStatementBlock != nullptr) {
      macSetCurrentStatement(pifc->ifc_pmsStatementBlock);
      return TRUE;
    }
  }
  if (bAnyCondition && if_pifcElseClause != nullptr && if_pifcElseClause->ifc_pmsStatementBlock != nullptr) {
    macSetCurrentStatement(if_pifcElseClause->ifc_pmsStatementBlock);
    return TRUE;
  }
  return AdvanceParent(this);
}

// A finished branch does not lead to the conditions being tested again. The If is made current
// first, so the thread no longer stands in the branch's block when the parent chooses what comes
// next.
BOOL CMacroStatementIf::AdvanceAfterChild(void) {
  macMakeCurrentDirectly(this);
  return AdvanceParent(this);
}

// Does nothing when the list already has clauses, so calling it twice is harmless.
void CMacroStatementIf::UpgradeAfterLoad(void) {
  if (if_cifcClauses.Count() > 0) return;
  CMacroStatementIfClause *pifc = new (mdGetType<CMacroStatementIfClause>()) CMacroStatementIfClause;
  pifc->ifc_pbmeCondition = if_pbmeCondition;
  pifc->ifc_pmsStatementBlock = if_pmsStatementBlock;
  // Ownership has passed to the clause. Leaving the pointers set would make the destructor delete
  // both nodes twice.
  if_pbmeCondition = nullptr;
  if_pmsStatementBlock = nullptr;
  if_cifcClauses.Push(pifc);
}

// ---- Foreach

CMacroStatementForeach::~CMacroStatementForeach() { macDeleteNode(ms_pmsStatementBlock); }

void CMacroStatementForeach::GatherChildVariables(CStaticStackArray<IDENT> &aidVariables) {
  GatherFrom(ms_pmsStatementBlock, aidVariables);
}

void CMacroStatementForeach::Accept(CMacroCodeSegmentVisitor &mcsv) {
  macAcceptChild(ms_pmsStatementBlock, mcsv);
  mcsv.Visit(this);
}

void CMacroStatementForeach::AssignChildIDs(void) {
  SetBlockParent(ms_pmsStatementBlock, this);
  AssignChild(ms_pmsStatementBlock);
}

void CMacroStatementForeach::Print(CMacroSource &msrc) {
  macWriteMarked<CStatementSourceMarker>(msrc, "foreach");
  msrc.Write(" ");
  PrintLoopVariable(msrc, ms_idIteratorVar);
  msrc.Write(" ");
  macWriteMarked<CStatementSourceMarker>(msrc, "in");
  msrc.Write(" ");
  PrintLoopVariable(msrc, ms_idGroupVar);
  msrc.Write(" ");
  if (ms_pmsStatementBlock != nullptr) ms_pmsStatementBlock->Print(msrc);
}

// Steps before it reads, which is why a fresh position is -1. For three handles whose second
// object is gone, the calls give elements 0 and 2 and then FALSE, with position 1 skipped. At the
// end the iterator variable keeps the last element it was given.
BOOL CMacroStatementForeach::NextElement(void) {
  BOOL bCreated = FALSE;
  CMacroStatementForeachInstance *pmsi =
      static_cast<CMacroStatementForeachInstance *>(macGetStatementInstance(this, bCreated));
  if (pmsi == nullptr) return FALSE;
  const INDEX ctElements = pmsi->msi_vntGroupVar.GetHandleCount();
  for (;;) {
    pmsi->msi_iCurrent++;
    if (pmsi->msi_iCurrent >= ctElements) return FALSE;
    const CMetaHandle mh = pmsi->msi_vntGroupVar.GetHandleAt(pmsi->msi_iCurrent);
    // Objects can go away while the loop runs, so each handle is tested when its turn comes and
    // not once at the start.
    if (mh.mh_pdtType == nullptr || hdlHandleToPointer(mh.mh_ulHandle) == nullptr) continue;
    mac_pmtCurrentThread->SetVariable(ms_idIteratorVar, CVariant::FromHandle(mh));
    return TRUE;
  }
}

// Begins the loop afresh: the group variable is read here alone, and later rounds use the copy in
// the instance. A variable that holds no handle array makes the loop run zero times.
BOOL CMacroStatementForeach::Advance(void) {
  CVariant vntGroup;
  if (mac_pmtCurrentThread != nullptr) mac_pmtCurrentThread->GetVariable(ms_idGroupVar, vntGroup);
  if (vntGroup.IsHandleArray()) {
    BOOL bCreated = FALSE;
    CMacroStatementForeachInstance *pmsi =
        static_cast<CMacroStatementForeachInstance *>(macGetStatementInstance(this, bCreated));
    if (pmsi != nullptr) {
      pmsi->msi_vntGroupVar = vntGroup;
      // Reset even when the instance already existed, so that a loop entered again starts from its
      // first element.
      pmsi->msi_iCurrent = -1;
      if (NextElement() && ms_pmsStatementBlock != nullptr) {
        EnterBody(ms_pmsStatementBlock);
        return TRUE;
      }
    }
  }
  macMakeCurrentDirectly(this);
  return AdvanceParent(this);
}

// Goes on from the position in the instance without reading the group variable again, so assigning
// that variable inside the body does not alter the running loop.
BOOL CMacroStatementForeach::AdvanceAfterChild(void) {
  if (NextElement() && ms_pmsStatementBlock != nullptr) {
    EnterBody(ms_pmsStatementBlock);
    return TRUE;
  }
  macMakeCurrentDirectly(this);
  return AdvanceParent(this);
}

// Drops the thread's group and position. Break relies on this when it leaves the loop early.
void CMacroStatementForeach::Deactivate(void) { macRemoveStatementInstance(this); }

// ---- For

CMacroStatementFor::~CMacroStatementFor() {
  macDeleteNode(ms_poeInitializer);
  macDeleteNode(ms_pbmeCondition);
  macDeleteNode(ms_poeStepper);
  macDeleteNode(ms_pmsStatementBlock);
}

void CMacroStatementFor::GatherChildVariables(CStaticStackArray<IDENT> &aidVariables) {
  GatherFrom(ms_poeInitializer, aidVariables);
  GatherFrom(ms_pbmeCondition, aidVariables);
  GatherFrom(ms_poeStepper, aidVariables);
  GatherFrom(ms_pmsStatementBlock, aidVariables);
}

void CMacroStatementFor::Accept(CMacroCodeSegmentVisitor &mcsv) {
  macAcceptChild(ms_poeInitializer, mcsv);
  macAcceptChild(ms_pbmeCondition, mcsv);
  macAcceptChild(ms_poeStepper, mcsv);
  macAcceptChild(ms_pmsStatementBlock, mcsv);
  mcsv.Visit(this);
}

void CMacroStatementFor::AssignChildIDs(void) {
  AssignChild(ms_poeInitializer);
  AssignChild(ms_pbmeCondition);
  AssignChild(ms_poeStepper);
  SetBlockParent(ms_pmsStatementBlock, this);
  AssignChild(ms_pmsStatementBlock);
}

void CMacroStatementFor::Print(CMacroSource &msrc) {
  macWriteMarked<CStatementSourceMarker>(msrc, "for (");
  macPrintValue(msrc, ms_poeInitializer);
  msrc.Write("; ");
  if (ms_pbmeCondition != nullptr) {
    ms_pbmeCondition->Print(msrc);
  } else {
    macWriteMarked<CObjectExpressionSourceMarker>(msrc, "?");
  }
  msrc.Write("; ");
  macPrintValue(msrc, ms_poeStepper);
  msrc.Write(") ");
  if (ms_pmsStatementBlock != nullptr) ms_pmsStatementBlock->Print(msrc);
}

// The initializer runs once, for its effect, and its value is dropped. The condition is tested
// before the first round, so the body may not run at all.
BOOL CMacroStatementFor::Advance(void) {
  if (ms_poeInitializer != nullptr) {
    CVariant vntDropped;
    ms_poeInitializer->Evaluate(vntDropped);
  }
  if (ms_pmsStatementBlock != nullptr && IsFulfilled(ms_pbmeCondition)) {
    EnterBody(ms_pmsStatementBlock);
    return TRUE;
  }
  return AdvanceParent(this);
}

// The stepper must run before the test. Counting from 0 while below 2 in steps of 1, the body runs
// with 0 and 1; the step to 2 then fails the condition and the loop is left.
BOOL CMacroStatementFor::AdvanceAfterChild(void) {
  if (ms_poeStepper != nullptr) {
    CVariant vntDropped;
    ms_poeStepper->Evaluate(vntDropped);
  }
  if (ms_pmsStatementBlock != nullptr && IsFulfilled(ms_pbmeCondition)) {
    EnterBody(ms_pmsStatementBlock);
    return TRUE;
  }
  macMakeCurrentDirectly(this);
  return AdvanceParent(this);
}

// ---- Break and the exits

void CMacroStatementBreak::Print(CMacroSource &msrc) { macWriteMarked<CStatementSourceMarker>(msrc, "Break"); }

BOOL CMacroStatementBreak::Advance(void) {
  CMacroStatement *pmsLoop = ms_pmsParent;
  while (pmsLoop != nullptr && !pmsLoop->IsLoop()) pmsLoop = pmsLoop->ms_pmsParent;
  // Outside any loop, Break has no effect and the thread simply goes on after it.
  if (pmsLoop == nullptr) return AdvanceParent(this);
  // Deactivates from the inside out, up to and including the loop. For a Break in an If within a
  // Foreach these are the If's block, the If, the loop's body and the Foreach.
  for (CMacroStatement *pms = ms_pmsParent;; pms = pms->ms_pmsParent) {
    pms->Deactivate();
    if (pms == pmsLoop) break;
  }
  macMakeCurrentDirectly(pmsLoop);
  // Asks the loop's parent to go on. The loop's own AdvanceAfterChild would start another round.
  return AdvanceParent(pmsLoop);
}

void CMacroStatementExitThread::Print(CMacroSource &msrc) {
  macWriteMarked<CStatementSourceMarker>(msrc, "ExitThread");
}

// Needs both an interpreter and an executing thread; without either one it ends nothing and still
// returns TRUE.
BOOL CMacroStatementExitThread::Execute(BOOL) {
  CMacroInterpreterImp *pmii = mac_pmiiCurrentInterpreterImp;
  if (CODEGUARD_FAILS(pmii != nullptr && mac_pmtCurrentThread != nullptr)) return TRUE;
  pmii->EndThread(mac_pmtCurrentThread);
  return TRUE;
}

void CMacroStatementExitAllThreads::Print(CMacroSource &msrc) {
  macWriteMarked<CStatementSourceMarker>(msrc, "ExitAllThreads");
}

// Needs no current thread, and returns FALSE in both cases where ExitThread returns TRUE.
BOOL CMacroStatementExitAllThreads::Execute(BOOL) {
  CMacroInterpreterImp *pmii = mac_pmiiCurrentInterpreterImp;
  if (CODEGUARD_FAILS(pmii != nullptr)) return FALSE;
  pmii->ExitAllThreads();
  return FALSE;
}

namespace {
// Runs after an If has been read, so that Advance and Print, which look only at the clause list,
// also work for the single-branch form. The cast holds because the function is registered for
// CMacroStatementIf alone.
void PostReadIf(CDataType *, void *pv) { static_cast<CMacroStatementIf *>(pv)->UpgradeAfterLoad(); }
}  // namespace

// Pointers that the destructors delete are marked SMF_OWNED here, and a new owned child needs
// both. The If's single-branch members stay declared because UpgradeAfterLoad takes its input from
// them. The Foreach instance's members are run-time state, marked SMF_DONTSAVE.
MD_DECLARATIONS(Engine) {
  MD_CLASS(CMacroStatementIfClause, CObject, 1)
    MD_MEMBER(CBoolMacroExpression *, ifc_pbmeCondition, 1, SMF_OWNED, "Condition")
    MD_MEMBER(CMacroStatementBlock *, ifc_pmsStatementBlock, 2, SMF_OWNED, "Block")
  MD_END_CLASS()

  MD_CLASS(CMacroStatementIf, CMacroStatement, 3)
    MD_MEMBER(CBoolMacroExpression *, if_pbmeCondition, 1, SMF_OWNED, "Condition")
    MD_MEMBER(CMacroStatementBlock *, if_pmsStatementBlock, 2, SMF_OWNED, "Block")
    MD_MEMBER(CDynamicContainer<CMacroStatementIfClause>, if_cifcClauses, 3, SMF_OWNED, "Clauses")
    MD_MEMBER(CMacroStatementIfClause *, if_pifcElseClause, 4, SMF_OWNED, "Else clause")
    MD_OPERATION(MDF_DESCRIBE, &macDescribeByDisplayName<CMacroStatementIf>)
    MD_OPERATION(MDF_AFTERREAD, &PostReadIf)
  MD_END_CLASS()

  MD_CLASS(CMacroStatementForeach, CMacroStatement, 1)
    MD_MEMBER(IDENT, ms_idIteratorVar, 1, 0, "Iterator")
    MD_MEMBER(IDENT, ms_idGroupVar, 2, 0, "Group")
    MD_MEMBER(CMacroStatementBlock *, ms_pmsStatementBlock, 3, SMF_OWNED, "Block")
    MD_OPERATION(MDF_DESCRIBE, &macDescribeByDisplayName<CMacroStatementForeach>)
  MD_END_CLASS()

  MD_CLASS(CMacroStatementForeachInstance, CMacroStatementInstance, 1)
    MD_MEMBER(CVariant, msi_vntGroupVar, 1, SMF_DONTSAVE)
    MD_MEMBER(INDEX, msi_iCurrent, 2, SMF_DONTSAVE)
  MD_END_CLASS()

  MD_CLASS(CMacroStatementFor, CMacroStatement, 1)
    MD_MEMBER(CObjectExpression *, ms_poeInitializer, 1, SMF_OWNED, "Initializer")
    MD_MEMBER(CBoolMacroExpression *, ms_pbmeCondition, 2, SMF_OWNED, "Condition")
    MD_MEMBER(CObjectExpression *, ms_poeStepper, 3, SMF_OWNED, "Stepper")
    MD_MEMBER(CMacroStatementBlock *, ms_pmsStatementBlock, 4, SMF_OWNED, "Block")
    MD_OPERATION(MDF_DESCRIBE, &macDescribeByDisplayName<CMacroStatementFor>)
  MD_END_CLASS()

  MD_CLASS(CMacroStatementBreak, CMacroStatement, 1)
    MD_OPERATION(MDF_DESCRIBE, &macDescribeByDisplayName<CMacroStatementBreak>)
  MD_END_CLASS()
  MD_CLASS(CMacroStatementExitThread, CMacroStatement, 1)
    MD_OPERATION(MDF_DESCRIBE, &macDescribeByDisplayName<CMacroStatementExitThread>)
  MD_END_CLASS()
  MD_CLASS(CMacroStatementExitAllThreads, CMacroStatement, 1)
    MD_OPERATION(MDF_DESCRIBE, &macDescribeByDisplayName<CMacroStatementExitAllThreads>)
  MD_END_CLASS()
}
