/*
 * Runs a block's statements in order within the current macro thread and starts further threads
 * for its On handlers. Execute makes the first statement current and runs it; AdvanceAfterChild
 * then moves the thread to the next one, or makes the block itself current and advances from
 * there. Activate and Deactivate switch the handler conditions on and off, and CheckHandlers tests
 * them. Printing, visiting and ID assignment walk the same two owned lists.
 */
#include "engine/macro/macro_statement_block.h"

#include "core/meta/types/declare.h"
#include "core/errors/code_guard.h"
#include "engine/macro/macro_context.h"
#include "engine/macro/macro_control_flow.h"
#include "engine/macro/macro_expression.h"
#include "engine/macro/macro_markers.h"
#include "engine/macro/macro_simple_statements.h"

CMacroStatementBlock::CMacroStatementBlock(void) {
  mp_cStatements.SetGrowStep(16);
  mp_cOnHandlers.SetGrowStep(16);
}

CMacroStatementBlock::~CMacroStatementBlock() {
  for (INDEX i = 0; i < mp_cStatements.Count(); i++) macDeleteNode(mp_cStatements[i]);
  for (INDEX i = 0; i < mp_cOnHandlers.Count(); i++) macDeleteNode(mp_cOnHandlers[i]);
}

void CMacroStatementBlock::GatherChildVariables(CStaticStackArray<IDENT> &aidVariables) {
  for (INDEX i = 0; i < mp_cOnHandlers.Count(); i++) mp_cOnHandlers[i]->GatherVariables(aidVariables);
  for (INDEX i = 0; i < mp_cStatements.Count(); i++) mp_cStatements[i]->GatherVariables(aidVariables);
}

void CMacroStatementBlock::Accept(CMacroCodeSegmentVisitor &mcsv) {
  for (INDEX i = 0; i < mp_cOnHandlers.Count(); i++) mp_cOnHandlers[i]->Accept(mcsv);
  for (INDEX i = 0; i < mp_cStatements.Count(); i++) mp_cStatements[i]->Accept(mcsv);
  // Children are visited before the block itself, so a visitor has seen everything inside by the
  // time it gets here.
  mcsv.Visit(this);
}

void CMacroStatementBlock::AssignChildIDs(void) {
  for (INDEX i = 0; i < mp_cOnHandlers.Count(); i++) macAssignID(mp_cOnHandlers[i]);
  for (INDEX i = 0; i < mp_cStatements.Count(); i++) {
    // Statements get a parent link but handlers do not: a handler is not a statement, and its body
    // runs in a thread of its own.
    mp_cStatements[i]->ms_pmsParent = this;
    macAssignID(mp_cStatements[i]);
  }
}

void CMacroStatementBlock::Print(CMacroSource &msrc) {
  msrc.Write("{");
  msrc.NewLine();
  msrc.Indent();
  for (INDEX i = 0; i < mp_cStatements.Count(); i++) {
    mp_cStatements[i]->Print(msrc);
    msrc.NewLine();
  }
  // Unindent has to come before the brace, because the first Write after NewLine is the one that
  // puts down the indentation. An empty block prints as two lines, an opening and a closing brace.
  msrc.Unindent();
  msrc.Write("}");
  for (INDEX i = 0; i < mp_cOnHandlers.Count(); i++) {
    msrc.Write(" ");
    mp_cOnHandlers[i]->Print(msrc);
  }
}

BOOL CMacroStatementBlock::Execute(BOOL) {
  if (mp_cStatements.Count() == 0) return TRUE;
  CMacroStatement *pmsFirst = mp_cStatements[0];
  if (CODEGUARD_FAILS(mac_pmtCurrentThread != nullptr)) return TRUE;
  // The thread is pointed at the first statement before that statement runs. Nested blocks repeat
  // this at each level, so in { { a b } c } the thread already points at a when a starts.
  mac_pmtCurrentThread->mt_hmsCurrentStatement = pmsFirst->GetOwnHandle();
  mac_pmtCurrentThread->mt_iCurrentStatement = pmsFirst->mcs_iID;
  return pmsFirst->Execute(TRUE);
}

BOOL CMacroStatementBlock::AdvanceAfterChild(void) {
  if (CODEGUARD_FAILS(mac_pmtCurrentThread != nullptr)) return FALSE;
  const INDEX i = mp_cStatements.Find(mac_pmtCurrentThread->GetCurrentStatement());
  // With three statements, index 0 or 1 moves on to 1 or 2, while index 2 fails the test and the
  // block is finished. A current statement that is not in this list gives a negative index and
  // finishes the block as well.
  if (i >= 0 && i < mp_cStatements.Count() - 1) {
    macSetCurrentStatement(mp_cStatements[i + 1]);
    return TRUE;
  }
  macMakeCurrentDirectly(this);
  return Advance();
}

void CMacroStatementBlock::Activate(void) {
  for (INDEX i = 0; i < mp_cOnHandlers.Count(); i++) {
    if (mp_cOnHandlers[i]->oh_pbmeExpression != nullptr) mp_cOnHandlers[i]->oh_pbmeExpression->Activate();
  }
  if (mp_cStatements.Count() > 0) mp_cStatements[0]->Activate();
}

void CMacroStatementBlock::Deactivate(void) {
  for (INDEX i = 0; i < mp_cOnHandlers.Count(); i++) {
    if (mp_cOnHandlers[i]->oh_pbmeExpression != nullptr) mp_cOnHandlers[i]->oh_pbmeExpression->Deactivate();
  }
}

void CMacroStatementBlock::CheckHandlers(void) {
  CMacroThread *pmt = mac_pmtCurrentThread;
  CMacroInterpreterImp *pmii = mac_pmiiCurrentInterpreterImp;
  if (pmt == nullptr || pmii == nullptr) return;
  for (INDEX i = 0; i < mp_cOnHandlers.Count(); i++) {
    COnHandler *poh = mp_cOnHandlers[i];
    // Handlers are tested independently and the loop does not stop at the first match, so one
    // check can start several threads. Each new thread is given the current thread's mt_vntThis.
    if (poh->oh_pbmeExpression == nullptr || !poh->oh_pbmeExpression->IsFulfilled()) continue;
    pmii->StartThread(mac_pmpCurrentProgram, poh->oh_pmsStatementBlock, pmt->mt_vntThis, FALSE);
  }
}

// The body exists from the start, while the condition stays null until it is set. Creation does
// not recurse without end, because a new block has no handlers.
COnHandler::COnHandler(void) : oh_pmsStatementBlock(macNewNode<CMacroStatementBlock>()) {}

COnHandler::~COnHandler() {
  macDeleteNode(oh_pbmeExpression);
  macDeleteNode(oh_pmsStatementBlock);
}

void COnHandler::GatherChildVariables(CStaticStackArray<IDENT> &aidVariables) {
  if (oh_pbmeExpression != nullptr) oh_pbmeExpression->GatherVariables(aidVariables);
  if (oh_pmsStatementBlock != nullptr) oh_pmsStatementBlock->GatherVariables(aidVariables);
}

void COnHandler::Accept(CMacroCodeSegmentVisitor &mcsv) {
  macAcceptChild(oh_pbmeExpression, mcsv);
  macAcceptChild(oh_pmsStatementBlock, mcsv);
  mcsv.Visit(this);
}

void COnHandler::AssignChildIDs(void) {
  if (oh_pbmeExpression != nullptr) macAssignID(oh_pbmeExpression);
  if (oh_pmsStatementBlock != nullptr) macAssignID(oh_pmsStatementBlock);
}

void COnHandler::Print(CMacroSource &msrc) {
  msrc.Write("On ");
  macPrintCondition(msrc, oh_pbmeExpression);
  msrc.Write(" do ");
  if (oh_pmsStatementBlock != nullptr) oh_pmsStatementBlock->Print(msrc);
}

void COnHandlerError::Print(CMacroSource &msrc) {
  // The stored text is printed in place of the usual condition and body, so the words that could
  // not be read as a handler stay in the program text.
  macWriteMarked<CStatementErrorMarker>(msrc, ms_strRestOfLine);
  msrc.Write(" ");
}

MD_DECLARATIONS(Engine) {
  MD_CLASS(CMacroStatementBlock, CMacroStatement, 2)
    MD_MEMBER(CDynamicContainer<CMacroStatement>, mp_cStatements, 1, SMF_OWNED, "Statements")
    MD_MEMBER(CDynamicContainer<COnHandler>, mp_cOnHandlers, 2, SMF_OWNED, "On handlers")
    MD_MEMBER(BOOL, mp_bCanHaveOnHandlers, 3, 0)
    MD_OPERATION(MDF_DESCRIBE, &macDescribeByDisplayName<CMacroStatementBlock>)
  MD_END_CLASS()

  MD_CLASS(COnHandler, CMacroCodeSegment, 1)
    MD_MEMBER(CBoolMacroExpression *, oh_pbmeExpression, 1, SMF_OWNED, "Expression")
    MD_MEMBER(CMacroStatementBlock *, oh_pmsStatementBlock, 2, SMF_OWNED, "Block")
    MD_OPERATION(MDF_DESCRIBE, &macDescribeByDisplayName<COnHandler>)
  MD_END_CLASS()

  MD_CLASS(COnHandlerError, COnHandler, 1)
    MD_MEMBER(INDEX, ms_iMacroError, 1, 0)
    MD_MEMBER(CString, ms_strRestOfLine, 2, 0)
    MD_OPERATION(MDF_DESCRIBE, &macDescribeByDisplayName<COnHandlerError>)
  MD_END_CLASS()
}
