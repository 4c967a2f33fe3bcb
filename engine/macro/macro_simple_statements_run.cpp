// Executing, printing and reading the simple statements that act: Wait, Send
// event, Print, assignments and type hints.

#include "core/errors/exception.h"
#include "core/format/print.h"
#include "core/handles/handles.h"
#include "core/lexer/lexer.h"
#include "core/log/console.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_derivation.h"
#include "core/meta/types/type_registry.h"
#include "core/meta/variants/variant_imp.h"
#include "engine/macro/macro_domain.h"
#include "engine/macro/macro_expression.h"
#include "engine/macro/macro_expression_parser.h"
#include "engine/macro/macro_interpreter.h"
#include "engine/macro/macro_markers.h"
#include "engine/macro/macro_object_expressions.h"
#include "engine/macro/macro_parser.h"
#include "engine/macro/macro_simple_statements.h"
#include "engine/macro/macro_source.h"
#include "engine/macro/macro_tokens.h"

using QuorvelEngine::CSimpleException;

// Raised after the line is logged, so the first one reads "Macro0:". A Print without a value
// neither logs nor counts.
INDEX mac_ctPrintCounter = 0;

namespace {
// Takes one line end at most, so a blank line after the statement is left to be read as its own.
// Another token stays current and is no error here.
void ReadPastLineEnd(void) {
  if (macCurrentToken()->lt_slID == TID_NEWLINE) macNextToken();
}

void GatherOf(CMacroExpression *pme, CStaticStackArray<IDENT> &aidVariables) {
  if (pme != nullptr) pme->GatherVariables(aidVariables);
}
}  // namespace

// ---- Wait

CMacroStatementWait::~CMacroStatementWait() { macDeleteNode(ms_pbmeExpression); }

void CMacroStatementWait::GatherChildVariables(CStaticStackArray<IDENT> &aidVariables) {
  GatherOf(ms_pbmeExpression, aidVariables);
}

void CMacroStatementWait::Accept(CMacroCodeSegmentVisitor &mcsv) {
  macAcceptChild(ms_pbmeExpression, mcsv);
  mcsv.Visit(this);
}

void CMacroStatementWait::AssignChildIDs(void) {
  if (ms_pbmeExpression != nullptr) macAssignID(ms_pbmeExpression);
}

BOOL CMacroStatementWait::Execute(BOOL bContinued) {
  CMacroThread *pmt = mac_pmtCurrentThread;
  if (pmt == nullptr) return FALSE;
  // bContinued is TRUE on the step that reaches the wait. The condition is not even asked then, so
  // the thread blocks at least once; without a condition it blocks on every step.
  if (ms_pbmeExpression == nullptr || bContinued) {
    pmt->mt_bBlockedByWait = TRUE;
    return FALSE;
  }
  const BOOL bFulfilled = ms_pbmeExpression->IsFulfilled();
  // The step that reaches the wait sets the flag and answers FALSE; a later step with a fulfilled
  // condition clears it and answers TRUE, which lets the thread go on.
  pmt->mt_bBlockedByWait = !bFulfilled;
  if (!bFulfilled) return FALSE;
  // Only a wait that is passed resets its condition, so nothing the condition has noted is dropped
  // here while it is still unfulfilled.
  ms_pbmeExpression->Reset();
  return TRUE;
}

void CMacroStatementWait::Activate(void) {
  if (ms_pbmeExpression != nullptr) ms_pbmeExpression->Activate();
}

void CMacroStatementWait::Deactivate(void) {
  if (ms_pbmeExpression != nullptr) ms_pbmeExpression->Deactivate();
}

void CMacroStatementWait::Print(CMacroSource &msrc) {
  macWriteMarked<CStatementSourceMarker>(msrc, "Wait");
  msrc.Write(" ");
  macPrintCondition(msrc, ms_pbmeExpression);
}

void CMacroStatementWait::Parse(void) {
  macParseGuarded([this] {
    macNextToken();
    ms_pbmeExpression = macSetBoolOperand(macParseExpression(0));
    // The expression can end on its last token or already on the line end. As macExpectToken reads
    // on before it compares, the current token has to be tested first; otherwise the next line's
    // first token would be compared and a good line refused.
    if (macCurrentToken()->lt_slID != TID_NEWLINE) {
      if (!macExpectToken(TID_NEWLINE)) {
        macThrowParseError("end of line expected after the wait statement.", macCurrentLine());
      }
    }
    macNextToken();
  });
}

// ---- Send event

CMacroStatementNotify::~CMacroStatementNotify() { macDeleteNode(ms_poeEventSender); }

void CMacroStatementNotify::GatherChildVariables(CStaticStackArray<IDENT> &aidVariables) {
  GatherOf(ms_poeEventSender, aidVariables);
}

void CMacroStatementNotify::Accept(CMacroCodeSegmentVisitor &mcsv) {
  macAcceptChild(ms_poeEventSender, mcsv);
  mcsv.Visit(this);
}

namespace {
CObject *SenderOf(const CMetaHandle &mh) {
  // The cast itself checks nothing, so the handle's type has to show first that the pointer is a
  // CObject.
  if (mh.mh_pdtType == nullptr || !CDataType::IsDerivedFrom(mh.mh_pdtType, mdGetType<CObject>())) return nullptr;
  return static_cast<CObject *>(hdlHandleToPointer(mh.mh_ulHandle));
}
}  // namespace

BOOL CMacroStatementNotify::Execute(BOOL) {
  CVariant vntSender;
  if (ms_poeEventSender != nullptr) ms_poeEventSender->Evaluate(vntSender);
  // One handle is a single sender, a handle array is a group. Any other value sends nothing, and
  // the statement is passed in each case.
  if (vntSender.IsHandle()) {
    macDeliverEvent(SenderOf(vntSender.GetHandle()), ms_idEvent);
  } else if (vntSender.IsHandleArray()) {
    for (INDEX i = 0; i < vntSender.GetHandleCount(); i++) {
      CObject *pob = SenderOf(vntSender.GetHandleAt(i));
      if (pob != nullptr) macDeliverEvent(pob, ms_idEvent);
    }
  }
  return TRUE;
}

void CMacroStatementNotify::Print(CMacroSource &msrc) {
  macWriteMarked<CStatementSourceMarker>(msrc, "Send event");
  msrc.Write(" ");
  macPrintValue(msrc, ms_poeEventSender);
  msrc.Write(".");
  CEventSourceMarker *pesm = macNewMarker<CEventSourceMarker>();
  pesm->esm_pdtClass = ms_poeEventSender != nullptr ? ms_poeEventSender->GetValueType() : nullptr;
  macWriteMarked(msrc, pesm, ms_idEvent != IDENT() ? ms_idEvent.GetText() : "?");
}

void CMacroStatementNotify::Parse(void) {
  macParseGuarded([this] {
    // No token is read first, unlike in Wait and Print: the expression is entered with the token
    // before it still current. It has to stop on its own last token, because macExpectToken then
    // reads on to find the dot.
    ms_poeEventSender = macParseObjectExpression(FALSE);
    if (!macExpectToken(TID_MOP_DOT)) macThrowParseError("'.' expected after object name.", macCurrentLine());
    CLexToken *plt = macNextToken();
    // A "?" is accepted as an event still to be chosen. ms_idEvent stays empty for it, and Print
    // turns empty into "?" again.
    if (plt->lt_slID != TID_IDENTIFIER && plt->lt_slID != TID_MOP_QUESTION) {
      macThrowParseError("Event name expected after '.'.", macCurrentLine());
    }
    if (plt->lt_slID == TID_IDENTIFIER) ms_idEvent = IDENT::FromText(plt->lt_strText);
    CEventSourceMarker *pesm = macNewMarker<CEventSourceMarker>();
    pesm->esm_pdtClass = ms_poeEventSender != nullptr ? ms_poeEventSender->GetValueType() : nullptr;
    macMarkerAt(pesm, plt);
    macAddSourceMarker(pesm);
    // Just a line end will do; a comment or the end of the text behind the event is a parse error.
    if (!macExpectToken(TID_NEWLINE)) {
      macThrowParseError("end of line expected after the send event statement.", macCurrentLine());
    }
    macNextToken();
  });
}

// ---- Print

CMacroStatementPrint::~CMacroStatementPrint() { macDeleteNode(ms_poeValue); }

BOOL CMacroStatementPrint::Execute(BOOL) {
  if (ms_poeValue == nullptr) return TRUE;
  CVariant vnt;
  ms_poeValue->Evaluate(vnt);
  conInfo("Macro%1: %2\n", mac_ctPrintCounter, vnt.vnt_pviVariantImp->ToString());
  mac_ctPrintCounter++;
  return TRUE;
}

void CMacroStatementPrint::Print(CMacroSource &msrc) {
  macWriteMarked<CStatementSourceMarker>(msrc, "Print");
  msrc.Write(" ");
  if (ms_poeValue != nullptr) {
    ms_poeValue->Print(msrc);
  } else {
    msrc.Write("?");
  }
}

void CMacroStatementPrint::Parse(void) {
  macParseGuarded([this] {
    macNextToken();
    ms_poeValue = macSetObjectOperand(macParseExpression(0));
    ReadPastLineEnd();
  });
}

void CMacroStatementPrint::UpgradeAfterLoad(void) {
  if (ms_strText.Length() == 0) return;
  macDeleteNode(ms_poeValue);
  ms_poeValue = macNewNode<CStringConstObjectExpression>(ms_strText);
  // Emptied last, since the new node is made from it. From then on the length test above ends a
  // second call at once.
  ms_strText.Clear();
}

// ---- assignment

CVarAssignmentStatement::~CVarAssignmentStatement() { macDeleteNode(ms_poeValue); }

void CVarAssignmentStatement::GatherVariables(CStaticStackArray<IDENT> &aidVariables) {
  if (ms_idVar != IDENT()) aidVariables.Push(ms_idVar);
}

void CVarAssignmentStatement::Accept(CMacroCodeSegmentVisitor &mcsv) {
  macAcceptChild(ms_poeValue, mcsv);
  mcsv.Visit(this);
}

BOOL CVarAssignmentStatement::Execute(BOOL) {
  // An unfinished assignment is passed without effect, so it does not hold up the thread.
  if (ms_idVar == IDENT() || ms_poeValue == nullptr || mac_pmtCurrentThread == nullptr) return TRUE;
  const CMacroValue mv(ms_poeValue);
  CMacroInterpreterImp *pmii = mac_pmiiCurrentInterpreterImp;
  // The target is looked up at each run, not fixed at parse time: the same line writes the
  // thread's variable until the interpreter has a global of that name, and the global from then
  // on.
  if (pmii != nullptr && pmii->HasGlobalVariable(ms_idVar)) {
    pmii->SetGlobalVariable(ms_idVar, mv.Get());
  } else {
    mac_pmtCurrentThread->SetVariable(ms_idVar, mv.Get());
  }
  return TRUE;
}

void CVarAssignmentStatement::Print(CMacroSource &msrc) {
  CVarSourceMarker *pvsm = macNewMarker<CVarSourceMarker>();
  pvsm->vsm_idVar = ms_idVar;
  macWriteMarked(msrc, pvsm, ms_idVar != IDENT() ? ms_idVar.GetText() : "?");
  macWriteMarked<CStatementSourceMarker>(msrc, "=");
  macPrintValue(msrc, ms_poeValue);
}

// The caller has read the name and must have set ms_idVar already; this parse begins on the "="
// and relies on the name below.
void CVarAssignmentStatement::Parse(void) {
  macParseGuarded([this] {
    CStatementSourceMarker *pmsm = macNewMarker<CStatementSourceMarker>();
    macMarkerAt(pmsm, macCurrentToken());
    macAddSourceMarker(pmsm);
    macNextToken();
    ms_poeValue = macSetObjectOperand(macParseExpression(0));
    // The type follows the value, so with several assignments the interface is last given that of
    // the one read last.
    if (ms_poeValue != nullptr && macEditIsVariableKnown(ms_idVar)) {
      macEditSetVariableType(ms_idVar, ms_poeValue->GetValueType());
    }
    ReadPastLineEnd();
  });
}

// ---- type hint

void CVarTypeHintStatement::GatherVariables(CStaticStackArray<IDENT> &aidVariables) {
  if (ms_idVar != IDENT()) aidVariables.Push(ms_idVar);
}

BOOL CVarTypeHintStatement::Execute(BOOL) {
  // A plain "var" line does nothing at run time; its work is done in Parse.
  if (ms_bGlobal && mac_pmiiCurrentInterpreterImp != nullptr) {
    mac_pmiiCurrentInterpreterImp->SetGlobalVariable(ms_idVar, CVariant());
  }
  return TRUE;
}

void CVarTypeHintStatement::Print(CMacroSource &msrc) {
  macWriteMarked<CStatementSourceMarker>(msrc, ms_bGlobal ? "global var " : "var ");
  // The type comes before the name and brings its own blank: type Foo and name x give "var Foo x".
  const CString strType = CString(ms_idTypeName != IDENT() ? ms_idTypeName.GetText() : "?") + " ";
  macWriteMarked<CStringSourceMarker>(msrc, strType);
  CVarSourceMarker *pvsm = macNewMarker<CVarSourceMarker>();
  pvsm->vsm_idVar = ms_idVar;
  macWriteMarked(msrc, pvsm, ms_idVar != IDENT() ? ms_idVar.GetText() : "?");
}

void CVarTypeHintStatement::Parse(void) {
  macParseGuarded([this] {
    // The parse starts on "global" or on "var". In both cases "var" is current after this check,
    // so the next token is the type.
    ms_bGlobal = macCurrentToken()->lt_slID == TID_MKWD_GLOBAL;
    if (ms_bGlobal && !macExpectToken(TID_MKWD_VAR)) {
      macThrowParseError("'var' expected after 'global'.", macCurrentLine());
    }
    CLexToken *pltType = macNextToken();
    CStringSourceMarker *pssm = macNewMarker<CStringSourceMarker>();
    macMarkerAt(pssm, pltType);
    macAddSourceMarker(pssm);
    if (pltType->lt_slID == TID_IDENTIFIER) {
      ms_idTypeName = IDENT::FromText(pltType->lt_strText);
    } else if (pltType->lt_slID != TID_MOP_QUESTION) {
      macThrowParseError("data type name expected after 'var'.", macCurrentLine());
    }
    CLexToken *pltVar = macNextToken();
    CMacroSourceMarker *pmsm = nullptr;
    if (pltVar->lt_slID == TID_IDENTIFIER) {
      ms_idVar = IDENT::FromText(pltVar->lt_strText);
      pmsm = macNewVariableMarker(ms_idVar);
      // Noted before the type is looked up, so the name stays hinted even when the line then fails
      // on an unknown type.
      macNoteVariable(ms_idVar);
      macSetVariableHint(ms_idVar, ms_idTypeName);
    } else if (pltVar->lt_slID == TID_MOP_QUESTION) {
      CErrorVarSourceMarker *pevsm = macNewMarker<CErrorVarSourceMarker>();
      pevsm->vsm_idVar = IDENT::FromStaticText("?");
      pmsm = pevsm;
    } else {
      macThrowParseError("variable name expected after data type.", macCurrentLine());
    }
    macMarkerAt(pmsm, pltVar);
    macAddSourceMarker(pmsm);
    CDataType *pdt = mdFindDataType(ms_idTypeName);
    if (pdt == nullptr) {
      macThrowParseError(strPrintF("%1 is an unknown data type.", strFmt(ms_idTypeName.GetText(), "q")),
                         macCurrentLine());
    }
    if (macEditIsVariableKnown(ms_idVar)) {
      // A known variable gets a null handle that already carries the type, so its type is there
      // before a line gives it a real object.
      macEditSetVariableValue(ms_idVar, CVariant::FromHandle(CMetaHandle(nullptr, pdt)));
      macEditSetVariableType(ms_idVar, pdt);
    }
    // The name is still current here, so one step is needed before the line end can be tested.
    macNextToken();
    ReadPastLineEnd();
  });
}

namespace {
void PostReadPrint(CDataType *, void *pv) { static_cast<CMacroStatementPrint *>(pv)->UpgradeAfterLoad(); }
}  // namespace

// The members marked SMF_OWNED are the expressions the destructors delete. ms_strText stays
// declared so that an older program's text can be read and then turned into a value by
// PostReadPrint.
MD_DECLARATIONS(Engine) {
  MD_CLASS(CMacroStatementWait, CMacroStatement, 1)
    MD_CAPTION("Wait ?")
    MD_MEMBER(CBoolMacroExpression *, ms_pbmeExpression, 1, SMF_OWNED, "Expression")
    MD_OPERATION(MDF_DESCRIBE, &macDescribeByDisplayName<CMacroStatementWait>)
  MD_END_CLASS()
  MD_CLASS(CMacroStatementNotify, CMacroStatement, 1)
    MD_CAPTION("Send event Object.Event")
    MD_MEMBER(CObjectExpression *, ms_poeEventSender, 1, SMF_OWNED, "Event sender")
    MD_MEMBER(IDENT, ms_idEvent, 2, 0, "Event")
    MD_OPERATION(MDF_DESCRIBE, &macDescribeByDisplayName<CMacroStatementNotify>)
  MD_END_CLASS()
  MD_CLASS(CMacroStatementPrint, CMacroStatement, 2)
    MD_CAPTION("Print <quoted text>")
    MD_MEMBER(CString, ms_strText, 1, 0)
    MD_MEMBER(CObjectExpression *, ms_poeValue, 2, SMF_OWNED, "Value")
    MD_OPERATION(MDF_DESCRIBE, &macDescribeByDisplayName<CMacroStatementPrint>)
    MD_OPERATION(MDF_AFTERREAD, &PostReadPrint)
  MD_END_CLASS()
  MD_CLASS(CVarAssignmentStatement, CMacroStatement, 1)
    MD_CAPTION("var =")
    MD_MEMBER(IDENT, ms_idVar, 1, 0, "Variable")
    MD_MEMBER(CObjectExpression *, ms_poeValue, 2, SMF_OWNED, "Value")
    MD_OPERATION(MDF_DESCRIBE, &macDescribeByDisplayName<CVarAssignmentStatement>)
  MD_END_CLASS()
  MD_CLASS(CVarTypeHintStatement, CMacroStatement, 2)
    MD_CAPTION("var Type Name")
    MD_MEMBER(IDENT, ms_idVar, 1, 0, "Variable")
    MD_MEMBER(IDENT, ms_idTypeName, 2, 0, "Data type")
    MD_MEMBER(BOOL, ms_bGlobal, 3, 0, "Global")
    MD_OPERATION(MDF_DESCRIBE, &macDescribeByDisplayName<CVarTypeHintStatement>)
  MD_END_CLASS()
}
