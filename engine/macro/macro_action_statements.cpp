/*
 * Runs, prints and parses the two kinds of macro statement that act on objects, each with an
 * asynchronous variant built on top of it. Execute evaluates the object expression and then either
 * starts interpreter threads (Run) or calls a function by name on each handle (Action). It returns
 * TRUE when the statement is done and FALSE when the macro has to wait. The asynchronous classes
 * reuse the base Execute, then clear the current thread's block flag and report done. Interpreter,
 * program, thread and the latent flag are globals that must describe the running macro before
 * Execute is called. Parse and Print mirror each other, with "?" standing for a name not yet
 * chosen.
 */
#include "engine/macro/macro_action_statements.h"

#include "core/errors/exception.h"
#include "core/handles/handles.h"
#include "core/lexer/lexer.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/script/generic_call.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_derivation.h"
#include "engine/macro/macro_context.h"
#include "engine/macro/macro_expression_parser.h"
#include "engine/macro/macro_function.h"
#include "engine/macro/macro_markers.h"
#include "engine/macro/macro_parser.h"
#include "engine/macro/macro_program.h"
#include "engine/macro/macro_simple_statements.h"
#include "engine/macro/macro_source.h"
#include "engine/macro/macro_tokens.h"

using QuorvelEngine::CException;
using QuorvelEngine::CSimpleException;

namespace {
// A null type gives FALSE, so callers may pass a handle's type unchecked. CallOn relies on this
// test before it casts the handle's pointer to CObject.
BOOL IsObjectType(CDataType *pdt) { return pdt != nullptr && CDataType::IsDerivedFrom(pdt, mdGetType<CObject>()); }

// On success the matched token is the current one, so callers still have to step past it with
// macNextToken before they read on.
void RequireToken(SLONG slID, const char *strError) {
  if (!macExpectToken(slID)) macThrowParseError(strError, macCurrentLine());
}

// The name after ".": an identifier, or empty for "?"; the marker made by
// the caller is placed on it.
IDENT ParseName(CMacroSourceMarker *pmsm, const char *strError) {
  // The marker belongs to this function until macAddSourceMarker takes it, so the error path has
  // to delete it before throwing.
  CLexToken *plt = macNextToken();
  if (plt->lt_slID != TID_IDENTIFIER && plt->lt_slID != TID_MOP_QUESTION) {
    memDeleteObject(pmsm);
    macThrowParseError(strError, macCurrentLine());
  }
  macMarkerAt(pmsm, plt);
  macAddSourceMarker(pmsm);
  // Both "?" and a missing choice end as the empty IDENT, which Execute treats as nothing to do
  // and Print writes as "?" again.
  return plt->lt_slID == TID_IDENTIFIER ? IDENT::FromText(plt->lt_strText) : IDENT();
}
}  // namespace

// ---- Run

CMacroStatementRunMacro::CMacroStatementRunMacro(void) : ms_idFunction(IDENT::FromStaticText("Main")) {}

CMacroStatementRunMacro::~CMacroStatementRunMacro() { macDeleteNode(ms_poeObject); }

// Only the object expression can name variables here; the macro's name is an identifier, not an
// expression.
void CMacroStatementRunMacro::GatherChildVariables(CStaticStackArray<IDENT> &aidVariables) {
  if (ms_poeObject != nullptr) ms_poeObject->GatherVariables(aidVariables);
}

// The child is visited before the statement itself, so a visitor sees the object expression first.
void CMacroStatementRunMacro::Accept(CMacroCodeSegmentVisitor &mcsv) {
  macAcceptChild(ms_poeObject, mcsv);
  mcsv.Visit(this);
}

// TRUE means done and FALSE means the macro waits for the threads started here. A name, program,
// function, statement block or interpreter that is missing counts as done without a message, and
// the object expression is then not evaluated at all.
BOOL CMacroStatementRunMacro::Execute(BOOL) {
  if (ms_idFunction == IDENT()) return TRUE;
  CMacroProgram *pmp = mac_pmpCurrentProgram.Get();
  CMacroFunction *pmf = pmp != nullptr ? pmp->FindFunction(ms_idFunction) : nullptr;
  CMacroInterpreterImp *pmii = mac_pmiiCurrentInterpreterImp;
  if (pmf == nullptr || pmf->mf_pmsbStatementBlock == nullptr || pmii == nullptr) return TRUE;
  CVariant vntObject;
  if (ms_poeObject != nullptr) ms_poeObject->Evaluate(vntObject);
  // With "each", every live member becomes This of a thread of its own: three handles of which one
  // is dead give two threads. Without it the array goes whole to the single thread started further
  // down.
  if (vntObject.IsHandleArray() && ms_bRunOnEach) {
    CStaticStackArray<CVariant> avntThis;
    for (INDEX i = 0; i < vntObject.GetHandleCount(); i++) {
      const CMetaHandle mh = vntObject.GetHandleAt(i);
      // A handle needs both a type and an object that still exists; members that lack either are
      // passed over silently.
      if (mh.mh_pdtType == nullptr || hdlHandleToPointer(mh.mh_ulHandle) == nullptr) continue;
      avntThis.Push(CVariant::FromHandle(mh));
    }
    // With no live member nothing waits: the statement is done.
    if (avntThis.Count() == 0) return TRUE;
    pmii->StartThreads(mac_pmpCurrentProgram, pmf->mf_pmsbStatementBlock, avntThis);
    return FALSE;
  }
  // A single handle takes this way even when "each" is set. Here the value is handed on without
  // checking that its object is alive.
  if (vntObject.IsHandle() || vntObject.IsHandleArray()) {
    pmii->StartThread(mac_pmpCurrentProgram, pmf->mf_pmsbStatementBlock, vntObject, TRUE);
    return FALSE;
  }
  // No object expression, or a value that is neither a handle nor an array of them, starts
  // nothing, so there is nothing to wait for.
  return TRUE;
}

// The base starts the threads and its result is dropped. Clearing the flag and returning TRUE lets
// the current thread go on to its next statement while the started ones run.
BOOL CMacroStatementRunAsyncMacro::Execute(BOOL bContinued) {
  CMacroStatementRunMacro::Execute(bContinued);
  if (mac_pmtCurrentThread != nullptr) mac_pmtCurrentThread->mt_bBlockedByLatent = FALSE;
  return TRUE;
}

// The keyword comes from the virtual GetKeyword, so the asynchronous form prints through this same
// method, as in "RunAsync door.Open".
void CMacroStatementRunMacro::Print(CMacroSource &msrc) {
  macWriteMarked<CStatementSourceMarker>(msrc, ms_bRunOnEach ? GetKeyword() + " each" : GetKeyword());
  msrc.Write(" ");
  macPrintValue(msrc, ms_poeObject);
  msrc.Write(".");
  macWriteMarked<CMacroProgramSourceMarker>(msrc, ms_idFunction != IDENT() ? ms_idFunction.GetText() : "?");
}

// Reads the object, a dot, the macro's name and the end of the line, in that order. An error
// leaves through an exception that the block's parser turns into an error statement.
void CMacroStatementRunMacro::Parse(void) {
  macParseGuarded([this] {
    ms_poeObject = macParseObjectExpression(FALSE);
    RequireToken(TID_MOP_DOT, "'.' expected after object name.");
    ms_idFunction = ParseName(macNewMarker<CMacroProgramSourceMarker>(), "Function name expected after '.'.");
    RequireToken(TID_NEWLINE, "end of line expected after the run statement.");
    // Steps past the line end, because the block's loop expects the first token of the next
    // statement to be current.
    macNextToken();
  });
}

// ---- Action

CObjectActionStatement::CObjectActionStatement(void) { ms_cmvFunctionArguments.SetGrowStep(16); }

CObjectActionStatement::~CObjectActionStatement() {
  macDeleteNode(ms_poeObject);
  macClearArgumentList(ms_cmvFunctionArguments);
}

void CObjectActionStatement::GatherChildVariables(CStaticStackArray<IDENT> &aidVariables) {
  if (ms_poeObject != nullptr) ms_poeObject->GatherVariables(aidVariables);
}

void CObjectActionStatement::Accept(CMacroCodeSegmentVisitor &mcsv) {
  macAcceptChild(ms_poeObject, mcsv);
  mcsv.Visit(this);
}

namespace {
// Calls the function on the handle's object with its own argument frame; a
// failure of the call is logged and counts as done.
void CallOn(const CMetaHandle &mh, IDENT idFunction, const CStaticStackArray<CVariant> &avntArguments) {
  // The type test comes first, since the cast to CObject is only valid for types derived from it.
  // A type that is not an object type and a dead handle both end as null.
  CObject *pob = IsObjectType(mh.mh_pdtType) ? static_cast<CObject *>(hdlHandleToPointer(mh.mh_ulHandle)) : nullptr;
  // Without its object the call by name would reach the global function of
  // that name instead.
  if (pob == nullptr) {
    conWarning("Macro action %1 not called: its object (%2) no longer exists.\n", idFunction.GetText(),
               mh.mh_pdtType != nullptr ? mh.mh_pdtType->GetName().GetText() : "no type");
    return;
  }
  // The arguments travel twice: as the list given to the call by name, and as the frame pushed for
  // the time of the call.
  CVariantList vl;
  for (INDEX i = 0; i < avntArguments.Count(); i++) vl.Add(avntArguments[i]);
  macPushArguments(avntArguments);
  try {
    // The type is asked of the object itself rather than taken from the handle, so the lookup
    // starts at the object's actual class.
    vmGenericFunctionCall(pob->mdGetDataType(), pob, idFunction.GetText(), &vl, TRUE);
  } catch (const CException &ex) {
    // Catching here lets the frame be popped after a failed call, and lets the remaining members
    // of a group still get theirs.
    conError("%1\n", ex.GetMessage());
  }
  macPopArguments();
}
}  // namespace

// An empty name, a void object and a value that holds no handles all count as done; the last two
// also log a warning. The arguments are not evaluated in these cases.
BOOL CObjectActionStatement::Execute(BOOL) {
  if (ms_idFunction == IDENT()) return TRUE;
  CVariant vntObject;
  if (ms_poeObject != nullptr) ms_poeObject->Evaluate(vntObject);
  if (vntObject.IsVoid()) {
    conWarning("Macro action %1 requested on empty variable.\n", ms_idFunction.GetText());
    return TRUE;
  }
  if (!vntObject.IsHandle() && !vntObject.IsHandleArray()) {
    conWarning("Macro action %1 requested on variable that is not handle nor array of handles.\n",
               ms_idFunction.GetText());
    return TRUE;
  }
  // Cleared before anything is evaluated or called, so that a flag left by an earlier action
  // cannot make this one wait.
  mac_bLatentStarted = FALSE;
  CStaticStackArray<CVariant> avntArguments;
  for (INDEX i = 0; i < ms_cmvFunctionArguments.Count(); i++) {
    CVariant &vnt = avntArguments.Push();
    // Evaluated once, before the first call: all members of a group receive the same values, even
    // if a call changes a variable that an argument reads.
    ms_cmvFunctionArguments[i]->Evaluate(vnt);
  }
  if (vntObject.IsHandle()) {
    CallOn(vntObject.GetHandle(), ms_idFunction, avntArguments);
  } else {
    // Members are called in array order. A dead one costs a warning and the loop goes on; an empty
    // array makes no call and the statement is done.
    for (INDEX i = 0; i < vntObject.GetHandleCount(); i++)
      CallOn(vntObject.GetHandleAt(i), ms_idFunction, avntArguments);
  }
  // One latent start among the calls is enough to make the statement wait, however many members
  // the group has.
  return !mac_bLatentStarted;
}

// The calls are made as in the waiting form, but a latent block they began does not hold up the
// current thread.
BOOL CObjectActionAsyncStatement::Execute(BOOL bContinued) {
  CObjectActionStatement::Execute(bContinued);
  if (mac_pmtCurrentThread != nullptr) mac_pmtCurrentThread->mt_bBlockedByLatent = FALSE;
  return TRUE;
}

// Writes text such as "Action door.Open(1,2)". Without an object neither name nor dot is written,
// which matches what Parse accepts.
void CObjectActionStatement::Print(CMacroSource &msrc) {
  macWriteMarked<CStatementSourceMarker>(msrc, GetKeyword());
  msrc.Write(" ");
  if (ms_poeObject != nullptr) {
    ms_poeObject->Print(msrc);
    msrc.Write(".");
  }
  CFunctionSourceMarker *pfsm = macNewMarker<CFunctionSourceMarker>();
  // The marker carries the object's value type, or null without an object, as the class to which
  // the function name belongs.
  pfsm->fsm_pdtClass = ms_poeObject != nullptr ? ms_poeObject->GetValueType() : nullptr;
  macWriteMarked(msrc, pfsm, ms_idFunction != IDENT() ? ms_idFunction.GetText() : "?");
  msrc.Write("(");
  for (INDEX i = 0; i < ms_cmvFunctionArguments.Count(); i++) {
    if (i > 0) msrc.Write(",");
    CStringSourceMarker *pssm = macNewMarker<CStringSourceMarker>();
    // Each argument gets a marker of its own around its text; the commas stay outside it.
    msrc.BeginMarker(pssm);
    ms_cmvFunctionArguments[i]->Print(msrc);
    msrc.EndMarker(pssm);
    msrc.AddMarker(pssm);
  }
  msrc.Write(")");
}

void CObjectActionStatement::Parse(void) {
  macParseGuarded([this] {
    ms_poeObject = macParseObjectExpression(FALSE);
    // The dot is required only after an object; without one the function name follows the keyword
    // directly.
    if (ms_poeObject != nullptr) RequireToken(TID_MOP_DOT, "'.' expected after object name.");
    CFunctionSourceMarker *pfsm = macNewMarker<CFunctionSourceMarker>();
    pfsm->fsm_pdtClass = ms_poeObject != nullptr ? ms_poeObject->GetValueType() : nullptr;
    ms_idFunction = ParseName(pfsm, "Function name expected after '.'.");
    RequireToken(TID_MOP_BR_ROUND_OPEN, "argument list expected after action name.");
    // Moves from the bracket to the first token of the arguments, or to the closing bracket when
    // there are none. The argument parser must leave that closing bracket current.
    macNextToken();
    macParseArgumentList(ms_cmvFunctionArguments);
    if (macCurrentToken()->lt_slID != TID_MOP_BR_ROUND_CLOSED) {
      macUngetTokens(1);
      macThrowParseError("')' expected after action argument list.", macCurrentLine());
    }
    RequireToken(TID_NEWLINE, "end of line expected after action argument list.");
    macNextToken();
  });
}

// Turns each stored text into a string argument, appended in order: two inputs "a" and "b" become
// two arguments. Clearing the texts afterwards keeps a second call from adding them again.
void CObjectActionStatement::UpgradeAfterLoad(void) {
  for (INDEX i = 0; i < ms_astrInputs.Count(); i++) {
    ms_cmvFunctionArguments.Push(macNewNode<CMacroVariantString>(ms_astrInputs[i]));
  }
  ms_astrInputs.Clear();
}

namespace {
// Adapts the untyped after-read callback to the virtual method, so a derived class can replace the
// upgrade.
void PostReadAction(CDataType *, void *pv) { static_cast<CObjectActionStatement *>(pv)->UpgradeAfterLoad(); }
}  // namespace

// The members flagged as owned are the ones the destructors delete. The old input texts stay
// registered so that they can still be read and then upgraded; the asynchronous classes add no
// data of their own.
MD_DECLARATIONS(Engine) {
  MD_CLASS(CMacroStatementRunMacro, CMacroStatement, 4)
    MD_CAPTION("Run Object.Macro")
    MD_MEMBER(CObjectExpression *, ms_poeObject, 2, SMF_OWNED, "Object")
    MD_MEMBER(IDENT, ms_idFunction, 3, 0, "Macro function")
    MD_MEMBER(BOOL, ms_bRunOnEach, 5, 0, "Run on each")
    MD_OPERATION(MDF_DESCRIBE, &macDescribeByDisplayName<CMacroStatementRunMacro>)
  MD_END_CLASS()
  MD_CLASS(CMacroStatementRunAsyncMacro, CMacroStatementRunMacro, 1)
    MD_CAPTION("RunAsync Object.Macro")
    MD_OPERATION(MDF_DESCRIBE, &macDescribeByDisplayName<CMacroStatementRunAsyncMacro>)
  MD_END_CLASS()
  MD_CLASS(CObjectActionStatement, CMacroStatement, 3)
    MD_CAPTION("Action Object.Function()")
    MD_MEMBER(CObjectExpression *, ms_poeObject, 1, SMF_OWNED, "Object")
    MD_MEMBER(IDENT, ms_idFunction, 2, 0, "Function")
    MD_MEMBER(CStaticStackArray<CString>, ms_astrInputs, 3, 0)
    MD_MEMBER(CDynamicContainer<CMacroVariant>, ms_cmvFunctionArguments, 4, SMF_OWNED, "Arguments")
    MD_OPERATION(MDF_DESCRIBE, &macDescribeByDisplayName<CObjectActionStatement>)
    MD_OPERATION(MDF_AFTERREAD, &PostReadAction)
  MD_END_CLASS()
  MD_CLASS(CObjectActionAsyncStatement, CObjectActionStatement, 3)
    MD_CAPTION("ActionAsync Object.Function()")
    MD_OPERATION(MDF_DESCRIBE, &macDescribeByDisplayName<CObjectActionAsyncStatement>)
  MD_END_CLASS()
}
