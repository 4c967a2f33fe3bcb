/*
 * Writes marked text into a macro source and answers what an editor asks of a marker: its syntax
 * kind, the node type that fits there and the hints to offer. The hint lists come from the macList
 * functions, fed with a node type, an object class or the marker's source.
 */
#include "engine/macro/macro_markers.h"

#include "core/meta/types/declare.h"
#include "engine/macro/macro_context.h"
#include "engine/macro/macro_expression.h"
#include "engine/macro/macro_code_segment.h"

void macWriteMarked(CMacroSource &msrc, CMacroSourceMarker *pmsm, const char *strText) {
  msrc.BeginMarker(pmsm);
  msrc.Write(strText);
  msrc.EndMarker(pmsm);
  msrc.AddMarker(pmsm);
}

// Asks the virtual GetInsertType, so a marker class that overrides only that gets its own
// templates; one that doesn't passes null.
void CMacroSourceMarker::GetHints(CMacroHintList &amh) { macListTemplates(GetInsertType(), amh); }

CDataType *CStatementSourceMarker::GetInsertType(void) { return mdGetType<CMacroStatement>(); }

CDataType *CBoolExpressionSourceMarker::GetInsertType(void) { return mdGetType<CBoolMacroExpression>(); }

// Worked out at each query with the stored kind left alone, so the highlight ends by itself. An
// error variable inherits this: it reports 16 while highlighted, otherwise its stored 9.
INDEX CVarSourceMarker::GetSyntaxAttribute(void) {
  CMacroProgramEditInterface *pmpei = msm_pmsrcSource != nullptr ? msm_pmsrcSource->GetEditInterface() : nullptr;
  if (pmpei != nullptr && pmpei->mpei_pspSelectionProvider != nullptr && pmpei->IsVariableHighlighted(vsm_idVar)) {
    return MSA_HIGHLIGHTED_VARIABLE;
  }
  return msm_iSyntaxAttribute;
}

void CVarSourceMarker::GetHints(CMacroHintList &amh) { macListVariables(msm_pmsrcSource, amh); }

void CFunctionSourceMarker::GetHints(CMacroHintList &amh) { macListActions(fsm_pdtClass, amh); }

void CMacroProgramSourceMarker::GetHints(CMacroHintList &amh) { macListMacroNames(msm_pmsrcSource, amh); }

void CEventSourceMarker::GetHints(CMacroHintList &amh) { macListEvents(esm_pdtClass, amh); }

// The class comes from a global, not from the marker as for functions and events, so the list
// depends on its value at the call.
void CThisHintSourceMarker::GetHints(CMacroHintList &amh) { macListActions(mac_pdtHintedThisClass, amh); }

void CObjectExpressionSourceMarker::GetHints(CMacroHintList &amh) { macListVariables(msm_pmsrcSource, amh); }

IDENT CObjectExpressionSourceMarker::GetDefaultText(void) { return IDENT::FromStaticText("?"); }

// The source pointer and the class pointers of the function and event markers are not declared
// here, so the metadata does not know them.
MD_DECLARATIONS(Engine) {
  MD_CLASS(CMacroSourceMarker, CObject, 1)
    MD_MEMBER(INDEX, msm_iStartLine, 1, 0)
    MD_MEMBER(INDEX, msm_iEndLine, 2, 0)
    MD_MEMBER(INDEX, msm_iStartPos, 3, 0)
    MD_MEMBER(INDEX, msm_iEndPos, 4, 0)
    MD_MEMBER(INDEX, msm_iSyntaxAttribute, 5, 0)
    MD_MEMBER(BOOL, msm_bDeleteEOL, 6, 0)
  MD_END_CLASS()
  MD_CLASS(CCommentSourceMarker, CMacroSourceMarker, 1)
  MD_END_CLASS()
  MD_CLASS(CStatementSourceMarker, CMacroSourceMarker, 1)
  MD_END_CLASS()
  MD_CLASS(CBoolExpressionSourceMarker, CMacroSourceMarker, 1)
  MD_END_CLASS()
  MD_CLASS(CStringSourceMarker, CMacroSourceMarker, 1)
  MD_END_CLASS()
  MD_CLASS(CVarSourceMarker, CMacroSourceMarker, 1)
    MD_MEMBER(IDENT, vsm_idVar, 1, 0)
  MD_END_CLASS()
  MD_CLASS(CErrorVarSourceMarker, CVarSourceMarker, 1)
  MD_END_CLASS()
  MD_CLASS(CFunctionSourceMarker, CMacroSourceMarker, 1)
  MD_END_CLASS()
  MD_CLASS(CMacroProgramSourceMarker, CMacroSourceMarker, 1)
  MD_END_CLASS()
  MD_CLASS(CEventSourceMarker, CMacroSourceMarker, 1)
  MD_END_CLASS()
  MD_CLASS(CThisHintSourceMarker, CMacroSourceMarker, 1)
  MD_END_CLASS()
  MD_CLASS(CObjectExpressionSourceMarker, CMacroSourceMarker, 1)
  MD_END_CLASS()
  MD_CLASS(CStatementErrorMarker, CMacroSourceMarker, 1)
  MD_END_CLASS()
}
