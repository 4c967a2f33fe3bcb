/*
 * Gives macro tree nodes their default behaviour and the helpers that number, visit and delete
 * them. Polling and advancing both climb the parent links: handlers run from the inner statement
 * outwards, and a statement without a parent ends the climb.
 */
#include "engine/macro/macro_code_segment.h"

#include "core/errors/code_guard.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "engine/macro/macro_context.h"
#include "engine/macro/macro_program.h"
#include "engine/macro/macro_source.h"

void CMacroCodeSegment::Accept(CMacroCodeSegmentVisitor &mcsv) { mcsv.Visit(this); }

void CMacroCodeSegment::Print(CMacroSource &msrc) { msrc.Write(" ERROR "); }

void CMacroStatement::PollHandlers(void) {
  CheckHandlers();
  if (ms_pmsParent != nullptr) ms_pmsParent->PollHandlers();
}

BOOL CMacroStatement::Advance(void) { return ms_pmsParent != nullptr ? ms_pmsParent->AdvanceAfterChild() : FALSE; }

void macAssignID(CMacroCodeSegment *pmcs) {
  if (CODEGUARD_FAILS(pmcs != nullptr)) return;
  // A node that already has an ID keeps it, so repeated calls are harmless and use up no numbers.
  // Children are still visited, as a new one may sit under an old node.
  if (pmcs->mcs_iID == -1) {
    CMacroProgram *pmp = mac_pmpCurrentProgram.Get();
    if (CODEGUARD_FAILS(pmp != nullptr)) return;
    pmcs->mcs_iID = pmp->NewID();
  }
  pmcs->AssignChildIDs();
}

void macAcceptChild(CMacroCodeSegment *pmcs, CMacroCodeSegmentVisitor &mcsv) {
  if (pmcs != nullptr) pmcs->Accept(mcsv);
}

void macDeleteNode(CMacroCodeSegment *pmcs) { memDeleteObject(pmcs); }

MD_DECLARATIONS(Engine) {
  MD_CLASS(CMacroCodeSegment, CObject, 1)
    MD_TYPE_FLAGS(DTF_ABSTRACT)
    MD_MEMBER(INDEX, mcs_iID, 1, 0)
  MD_END_CLASS()

  MD_CLASS(CMacroStatement, CMacroCodeSegment, 2)
    MD_TYPE_FLAGS(DTF_ABSTRACT)
    MD_MEMBER(CMacroStatement *, ms_pmsParent, 2, 0)
  MD_END_CLASS()
}
