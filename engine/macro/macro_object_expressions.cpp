/*
 * Evaluates the value nodes of a macro's expression tree, works out their types without running
 * them, and prints them back as source text with markers. Each operation recurses from a node into
 * the operands it owns; evaluation hands its result back through a variant. Variables and This
 * come from the current thread, while an assignment first asks the current interpreter for a
 * global of the name. A missing operand, name or thread mostly gives a void value instead of an
 * error. The declarations at the end describe the nodes to the type system, whose read and change
 * hooks keep the constants' variants in step with their typed members.
 */
#include "engine/macro/macro_object_expressions.h"

#include "core/errors/exception.h"
#include "core/format/print.h"
#include "core/handles/handles.h"
#include "core/log/console.h"
#include "core/meta/script/generic_call.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/meta_global.h"
#include "engine/macro/macro_context.h"
#include "engine/macro/macro_expression_parser.h"
#include "engine/macro/macro_markers.h"
#include "engine/macro/macro_parser.h"
#include "engine/macro/macro_program.h"
#include "engine/macro/macro_simple_statements.h"
#include "engine/macro/macro_source.h"
#include "engine/macro/macro_tokens.h"
#include "engine/script/class_functions.h"

namespace {
// Operands stay null until the parser or a file sets them, so a missing one adds no variables.
void GatherOf(CMacroExpression *pme, CStaticStackArray<IDENT> &aidVariables) {
  if (pme != nullptr) pme->GatherVariables(aidVariables);
}

// Whether the program's edit interface reports the variable valid.
BOOL IsValidVariable(IDENT idName) {
  // The current program is asked first, and the current source program only when there is none.
  // With neither, or without an edit interface, the variable counts as not valid and prints with
  // the error marker.
  CMacroProgram *pmp = mac_pmpCurrentProgram.Get();
  if (pmp == nullptr) pmp = macGetCurrentSourceProgram();
  CMacroProgramEditInterface *pmpei = pmp != nullptr ? pmp->mp_msProgramSource.GetEditInterface() : nullptr;
  return pmpei != nullptr && pmpei->IsVariableValid(idName);
}
}  // namespace

// ---- constants

CDataType *CFloatConstObjectExpression::GetValueType(void) { return mdGetType<FLOAT>(); }
// The member is an SLONG, but UpdateValue stores it through FromIndex, so the type reported here
// has to be INDEX to match the variant.
CDataType *CIntegerConstObjectExpression::GetValueType(void) { return mdGetType<INDEX>(); }
CDataType *CStringConstObjectExpression::GetValueType(void) { return mdGetType<CString>(); }

// The constants print from the typed member, not from the variant, so their text does not depend
// on UpdateValue having run.
void CFloatConstObjectExpression::Print(CMacroSource &msrc) {
  macWriteMarked<CStringSourceMarker>(msrc, macFloatText(me_fValue));
}
void CIntegerConstObjectExpression::Print(CMacroSource &msrc) {
  macWriteMarked<CStringSourceMarker>(msrc, strPrintF("%1", me_slValue));
}
void CStringConstObjectExpression::Print(CMacroSource &msrc) {
  macWriteMarked<CStringSourceMarker>(msrc, macQuoteString(me_strValue));
}

// ---- variables, NULL, This

void CVarObjectExpression::GatherVariables(CStaticStackArray<IDENT> &aidVariables) {
  // Names are pushed without looking for duplicates: a+a lists a twice.
  if (voe_idVar != IDENT()) aidVariables.Push(voe_idVar);
}

// A value that is already stored is only pointed at, which saves a copy of the variant. Otherwise
// the optional is filled with a void variant before evaluation, so a null expression still leaves
// something for Get to return.
CMacroValue::CMacroValue(CObjectExpression *poe) : mv_pvnt(poe != nullptr ? poe->GetStoredValue() : nullptr) {
  if (mv_pvnt != nullptr) return;
  mv_ovntComputed.emplace();
  if (poe != nullptr) poe->Evaluate(*mv_ovntComputed);
  mv_pvnt = &*mv_ovntComputed;
}

// This is also the path for a variable that GetStoredValue did not find, since CMacroValue then
// falls back to Evaluate. An unset name or a missing thread gives void.
void CVarObjectExpression::Evaluate(CVariant &vntResult) {
  if (voe_idVar == IDENT() || mac_pmtCurrentThread == nullptr) {
    vntResult = CVariant();
    return;
  }
  mac_pmtCurrentThread->GetVariable(voe_idVar, vntResult);
}

const CVariant *CVarObjectExpression::GetStoredValue(void) {
  // Null here does not mean a void value; it tells the caller that nothing is stored to point at
  // and that it must evaluate instead.
  if (voe_idVar == IDENT() || mac_pmtCurrentThread == nullptr) return nullptr;
  CMacroVariableInstance *pmvi = mac_pmtCurrentThread->FindVariable(voe_idVar);
  return pmvi != nullptr ? &pmvi->mvi_vntValue : nullptr;
}

// The type is asked of the edit-time records, to which the parsing of an assignment also reports,
// not taken from the value the variable holds at run time.
CDataType *CVarObjectExpression::GetValueType(void) { return macEditGetVariableType(voe_idVar); }

void CVarObjectExpression::Print(CMacroSource &msrc) {
  // Both marker classes are handled as a CVarSourceMarker, so the variable's name is attached even
  // when the variable is not valid.
  CVarSourceMarker *pvsm =
      IsValidVariable(voe_idVar) ? macNewMarker<CVarSourceMarker>() : macNewMarker<CErrorVarSourceMarker>();
  pvsm->vsm_idVar = voe_idVar;
  macWriteMarked(msrc, pvsm, voe_idVar != IDENT() ? voe_idVar.GetText() : "?");
}

void CNullObjectExpression::Print(CMacroSource &msrc) { macWriteMarked<CObjectExpressionSourceMarker>(msrc, "NULL"); }

void CThisObjectExpression::Evaluate(CVariant &vntResult) {
  vntResult = mac_pmtCurrentThread != nullptr ? mac_pmtCurrentThread->mt_vntThis : CVariant();
}
// The class is a hint set from elsewhere, independent of the thread's actual This, so it can be
// asked for while no macro runs.
CDataType *CThisObjectExpression::GetValueType(void) { return mac_pdtHintedThisClass; }
void CThisObjectExpression::Print(CMacroSource &msrc) { macWriteMarked<CObjectExpressionSourceMarker>(msrc, "This"); }

// ---- assignment

CAssignmentObjectExpression::~CAssignmentObjectExpression() { macDeleteNode(me_poeValue); }

void CAssignmentObjectExpression::GatherVariables(CStaticStackArray<IDENT> &aidVariables) {
  if (me_idVar != IDENT()) aidVariables.Push(me_idVar);
}

void CAssignmentObjectExpression::Evaluate(CVariant &vntResult) {
  vntResult = CVariant();
  // This test comes before the value is evaluated, so an assignment that cannot be carried out
  // does not run the calls inside its value either. The thread is required even when the target
  // turns out to be a global.
  if (me_idVar == IDENT() || me_poeValue == nullptr || mac_pmtCurrentThread == nullptr) return;
  me_poeValue->Evaluate(vntResult);
  CMacroInterpreterImp *pmii = mac_pmiiCurrentInterpreterImp;
  // The lookup follows the evaluation of the value, so it sees the globals as they are after any
  // calls the value made.
  if (pmii != nullptr && pmii->HasGlobalVariable(me_idVar)) {
    pmii->SetGlobalVariable(me_idVar, vntResult);
  } else {
    mac_pmtCurrentThread->SetVariable(me_idVar, vntResult);
  }
}

void CAssignmentObjectExpression::Print(CMacroSource &msrc) {
  CVarSourceMarker *pvsm = macNewMarker<CVarSourceMarker>();
  pvsm->vsm_idVar = me_idVar;
  macWriteMarked(msrc, pvsm, me_idVar != IDENT() ? me_idVar.GetText() : "?");
  macWriteMarked<CStatementSourceMarker>(msrc, "=");
  macPrintValue(msrc, me_poeValue);
}

// Starts with the current token on the assignment sign, the variable's name having been given to
// the constructor. It records the sign, reads the value and steps over a line end.
void CAssignmentObjectExpression::Parse(void) {
  CStatementSourceMarker *pmsm = macNewMarker<CStatementSourceMarker>();
  // The marker takes its position from the current token, so it has to be placed before
  // macNextToken moves on.
  macMarkerAt(pmsm, macCurrentToken());
  macAddSourceMarker(pmsm);
  macNextToken();
  // A bound of 0 lies below the precedence of every arithmetic operator, so the value takes in the
  // whole of 1+2*3 and not just the 1.
  me_poeValue = macSetObjectOperand(macParseExpression(0));
  // Only a variable that the editor already knows gets the value's type. The type may be null, as
  // for a call of a global function.
  if (me_poeValue != nullptr && macEditIsVariableKnown(me_idVar)) {
    macEditSetVariableType(me_idVar, me_poeValue->GetValueType());
  }
  // Just one line end is consumed; any other token is left for the caller.
  if (macCurrentToken()->lt_slID == TID_NEWLINE) macNextToken();
}

// ---- calls

CFunctionObjectExpression::CFunctionObjectExpression(void) { foe_cmvFunctionArguments.SetGrowStep(16); }

CFunctionObjectExpression::~CFunctionObjectExpression() {
  macDeleteNode(foe_poeObject);
  macClearArgumentList(foe_cmvFunctionArguments);
}

void CFunctionObjectExpression::GatherVariables(CStaticStackArray<IDENT> &aidVariables) {
  GatherOf(foe_poeObject, aidVariables);
}

// Resolves the object, then evaluates the arguments from left to right, and calls the function by
// name. An object that is no handle or no longer resolves ends the call before any argument is
// evaluated.
void CFunctionObjectExpression::Evaluate(CVariant &vntResult) {
  vntResult = CVariant();
  if (foe_idFunction == IDENT()) return;
  CVariant vntObject;
  if (foe_poeObject != nullptr) foe_poeObject->Evaluate(vntObject);
  CDataType *pdtObject = nullptr;
  void *pvObject = nullptr;
  // A void object skips this block and leaves type and pointer null, which makes the call below a
  // global one.
  if (!vntObject.IsVoid()) {
    if (!vntObject.IsHandle()) {
      conWarning("Object expression evaluation called on non object value or or non single object value.\n");
      return;
    }
    const CMetaHandle mh = vntObject.GetHandle();
    pdtObject = mh.mh_pdtType;
    pvObject = hdlHandleToPointer(mh.mh_ulHandle);
    // Without its object the call by name would reach the global function
    // of that name instead.
    if (pvObject == nullptr) {
      conWarning("Function %1 not called: its object (%2) no longer exists.\n", foe_idFunction.GetText(),
                 pdtObject != nullptr ? pdtObject->GetName().GetText() : "no type");
      return;
    }
  }
  // The values are gathered twice: the list is handed to the call itself, and the array becomes
  // the argument frame.
  CVariantList vlArguments;
  CStaticStackArray<CVariant> avntArguments;
  for (INDEX i = 0; i < foe_cmvFunctionArguments.Count(); i++) {
    CVariant vnt;
    foe_cmvFunctionArguments[i]->Evaluate(vnt);
    vlArguments.Add(vnt);
    avntArguments.Push(vnt);
  }
  // The frame is pushed only after all arguments are evaluated. In F(G(1)) the frame of G is
  // therefore pushed and popped again before that of F goes on.
  macPushArguments(avntArguments);
  // The arguments' frame goes whichever way the call ends.
  struct CArgumentFrame {
    ~CArgumentFrame(void) { macPopArguments(); }
  } af;
  try {
    vntResult = vmGenericFunctionCall(pdtObject, pvObject, foe_idFunction.GetText(), &vlArguments, TRUE);
  } catch (const QuorvelEngine::CException &ex) {
    // An engine exception from the called function ends here as a warning and a void result, so
    // the macro goes on. One thrown while an argument is evaluated is not caught by this block.
    conWarning("%1\n", ex.GetMessage());
    vntResult = CVariant();
  }
}

// Finds the declared return type through the object's class, without calling anything. Null means
// unknown, which is the answer for global functions and for objects whose type is not a class.
CDataType *CFunctionObjectExpression::GetValueType(void) {
  if (foe_idFunction == IDENT() || foe_poeObject == nullptr) return nullptr;
  CDataType *pdtClass = foe_poeObject->GetValueType();
  if (pdtClass == nullptr || pdtClass->dt_slKind != DTT_STRUCT) return nullptr;
  CMetaGlobal *pmg = nullptr;
  try {
    // The lookup may throw as well as return a negative index; both simply make the type unknown.
    const INDEX iSlot = scrFindFunctionIndex(foe_idFunction.GetText(), pdtClass);
    pmg = iSlot >= 0 ? scrGetClassFunction(pdtClass, iSlot) : nullptr;
  } catch (const QuorvelEngine::CException &) {
    return nullptr;
  }
  if (pmg == nullptr) return nullptr;
  CDataType *pdtFunction = pmg->mg_dtrType.Resolve();
  if (pdtFunction == nullptr || pdtFunction->dt_slKind != DTT_FUNCTION) return nullptr;
  CDataType *pdtReturn =
      CDataType::SkipTypedefs(static_cast<CDataType_Function *>(pdtFunction)->dtfn_dtrReturn.Resolve());
  if (pdtReturn == nullptr) return nullptr;
  // A pointer, reference, smart pointer or handle is reported as the type it refers to. In
  // a.F().G() the type of a.F() is then a class again, and G can be looked up in it.
  switch (pdtReturn->dt_slKind) {
    case DTT_POINTER:
    case DTT_REFERENCE:
    case DTT_SMARTPOINTER:
    case DTT_HANDLE: return CDataType::GetInnerType(pdtReturn);
    default: return pdtReturn;
  }
}

// The object goes before the dot, and its type is put on the function's marker; for a global
// function that class stays null.
void CFunctionObjectExpression::Print(CMacroSource &msrc) {
  CDataType *pdtObject = nullptr;
  if (foe_poeObject != nullptr) {
    foe_poeObject->Print(msrc);
    msrc.Write(".");
    pdtObject = foe_poeObject->GetValueType();
  }
  CFunctionSourceMarker *pfsm = macNewMarker<CFunctionSourceMarker>();
  pfsm->fsm_pdtClass = pdtObject;
  macWriteMarked(msrc, pfsm, foe_idFunction != IDENT() ? foe_idFunction.GetText() : "?");
  msrc.Write("(");
  for (INDEX i = 0; i < foe_cmvFunctionArguments.Count(); i++) {
    if (i > 0) msrc.Write(",");
    CStringSourceMarker *pssm = macNewMarker<CStringSourceMarker>();
    // The marker is opened before the argument prints and closed after it, so it spans the whole
    // text of the argument, including that of a nested call.
    msrc.BeginMarker(pssm);
    foe_cmvFunctionArguments[i]->Print(msrc);
    msrc.EndMarker(pssm);
    msrc.AddMarker(pssm);
  }
  msrc.Write(")");
}

// ---- operators

CBinaryObjectExpression::~CBinaryObjectExpression() {
  macDeleteNode(ms_poeOperandA);
  macDeleteNode(ms_poeOperandB);
}

void CBinaryObjectExpression::GatherVariables(CStaticStackArray<IDENT> &aidVariables) {
  GatherOf(ms_poeOperandA, aidVariables);
  GatherOf(ms_poeOperandB, aidVariables);
}

// The result replaces the pointer without deleting an earlier operand, so each operand is to be
// set once per node.
void CBinaryObjectExpression::ParseFirstOperand(CMacroExpression *pme) { ms_poeOperandA = macSetObjectOperand(pme); }
void CBinaryObjectExpression::ParseSecondOperand(CMacroExpression *pme) { ms_poeOperandB = macSetObjectOperand(pme); }

// Both operands are evaluated, A before B, so B sees the effects of calls made in A. If either is
// missing, neither is evaluated and the result stays void.
void CBinaryObjectExpression::Evaluate(CVariant &vntResult) {
  vntResult = CVariant();
  if (ms_poeOperandA == nullptr || ms_poeOperandB == nullptr) return;
  CVariant vntA, vntB;
  ms_poeOperandA->Evaluate(vntA);
  ms_poeOperandB->Evaluate(vntB);
  ApplyOperator(vntA, vntB, vntResult);
}

void CBinaryObjectExpression::Print(CMacroSource &msrc) {
  macPrintValue(msrc, ms_poeOperandA);
  PrintOperator(msrc);
  macPrintValue(msrc, ms_poeOperandB);
}

CNegObjectExpression::~CNegObjectExpression() { macDeleteNode(ms_poeOperand); }

void CNegObjectExpression::GatherVariables(CStaticStackArray<IDENT> &aidVariables) {
  GatherOf(ms_poeOperand, aidVariables);
}
// The single operand arrives as the first one; the node has no use for a second.
void CNegObjectExpression::ParseFirstOperand(CMacroExpression *pme) { ms_poeOperand = macSetObjectOperand(pme); }

void CNegObjectExpression::Evaluate(CVariant &vntResult) {
  vntResult = CVariant();
  if (ms_poeOperand == nullptr) return;
  CVariant vnt;
  ms_poeOperand->Evaluate(vnt);
  vntResult = CVariant::Negate(vnt);
}

void CNegObjectExpression::Print(CMacroSource &msrc) {
  msrc.Write("-");
  macPrintValue(msrc, ms_poeOperand);
}

namespace {
// A constant read from a file or changed by the editor gets its value from
// the typed member.
void PostReadConstant(CDataType *, void *pv) { static_cast<CConstObjectExpression *>(pv)->UpdateValue(); }
// Which member was changed does not matter, because the whole variant is rebuilt. The cast takes
// the address as that of a CConstObjectExpression, so the hook belongs only on classes derived
// from it.
ULONG PostChangeConstant(CDataType *, void *pv, CDataType *, void *) {
  static_cast<CConstObjectExpression *>(pv)->UpdateValue();
  return 0;
}
}  // namespace

// Instantiated for each class because GetDisplayName is static and cannot be reached through a
// virtual call.
#define MAC_DESCRIBED(Class) MD_OPERATION(MDF_DESCRIBE, &macDescribeByDisplayName<Class>)
// Needed by every concrete constant: reading and editing write the typed member directly, and
// without these hooks evaluation would go on using the old variant.
#define MAC_CONSTANT_UPDATES()                   \
  MD_OPERATION(MDF_AFTERREAD, &PostReadConstant) \
  MD_OPERATION(MDF_WRITTENTHROUGH, &PostChangeConstant)

// The members that the destructors delete are flagged SMF_OWNED. macCheckLoadedProgram finds a
// node's children through these descriptions, so a new operand pointer must be listed here, or its
// subtree escapes the check for depth and double ownership.
MD_DECLARATIONS(Engine) {
  MD_CLASS(CConstObjectExpression, CObjectExpression, 1)
    MD_TYPE_FLAGS(DTF_ABSTRACT)
    MD_MEMBER(CVariant, me_vntValue, 1, 0)
  MD_END_CLASS()
  MD_CLASS(CFloatConstObjectExpression, CConstObjectExpression, 1)
    MD_MEMBER(FLOAT, me_fValue, 2, 0, "Value")
    MAC_DESCRIBED(CFloatConstObjectExpression)
    MAC_CONSTANT_UPDATES()
  MD_END_CLASS()
  MD_CLASS(CIntegerConstObjectExpression, CConstObjectExpression, 1)
    MD_MEMBER(SLONG, me_slValue, 2, 0, "Value")
    MAC_DESCRIBED(CIntegerConstObjectExpression)
    MAC_CONSTANT_UPDATES()
  MD_END_CLASS()
  MD_CLASS(CStringConstObjectExpression, CConstObjectExpression, 1)
    MD_MEMBER(CString, me_strValue, 2, 0, "Value")
    MAC_DESCRIBED(CStringConstObjectExpression)
    MAC_CONSTANT_UPDATES()
  MD_END_CLASS()
  MD_CLASS(CVarObjectExpression, CObjectExpression, 1)
    MD_CAPTION("Var")
    MD_MEMBER(IDENT, voe_idVar, 1, 0, "Variable")
    MAC_DESCRIBED(CVarObjectExpression)
  MD_END_CLASS()
  MD_CLASS(CNullObjectExpression, CObjectExpression, 1)
    MD_CAPTION("Null")
    MAC_DESCRIBED(CNullObjectExpression)
  MD_END_CLASS()
  MD_CLASS(CThisObjectExpression, CObjectExpression, 1)
    MD_CAPTION("This")
    MAC_DESCRIBED(CThisObjectExpression)
  MD_END_CLASS()
  MD_CLASS(CAssignmentObjectExpression, CObjectExpression, 1)
    MD_CAPTION("var =")
    MD_MEMBER(IDENT, me_idVar, 1, 0, "Variable")
    MD_MEMBER(CObjectExpression *, me_poeValue, 2, SMF_OWNED, "Value")
    MAC_DESCRIBED(CAssignmentObjectExpression)
  MD_END_CLASS()
  MD_CLASS(CFunctionObjectExpression, CObjectExpression, 2)
    MD_CAPTION("Object.Function()")
    MD_MEMBER(CObjectExpression *, foe_poeObject, 1, SMF_OWNED, "Object")
    MD_MEMBER(IDENT, foe_idFunction, 2, 0, "Function")
    MD_MEMBER(CDynamicContainer<CMacroVariant>, foe_cmvFunctionArguments, 3, SMF_OWNED, "Arguments")
    MAC_DESCRIBED(CFunctionObjectExpression)
  MD_END_CLASS()
  MD_CLASS(CBinaryObjectExpression, CObjectExpression, 1)
    MD_TYPE_FLAGS(DTF_ABSTRACT)
    MD_MEMBER(CObjectExpression *, ms_poeOperandA, 1, SMF_OWNED, "Operand A")
    MD_MEMBER(CObjectExpression *, ms_poeOperandB, 2, SMF_OWNED, "Operand B")
  MD_END_CLASS()
  MD_CLASS(CAddObjectExpression, CBinaryObjectExpression, 2)
    MD_CAPTION("?+?")
    MAC_DESCRIBED(CAddObjectExpression)
  MD_END_CLASS()
  MD_CLASS(CSubstractObjectExpression, CBinaryObjectExpression, 1)
    MD_CAPTION("?-?")
    MAC_DESCRIBED(CSubstractObjectExpression)
  MD_END_CLASS()
  MD_CLASS(CMultiplyObjectExpression, CBinaryObjectExpression, 1)
    MD_CAPTION("?*?")
    MAC_DESCRIBED(CMultiplyObjectExpression)
  MD_END_CLASS()
  MD_CLASS(CDivideObjectExpression, CBinaryObjectExpression, 1)
    MD_CAPTION("?/?")
    MAC_DESCRIBED(CDivideObjectExpression)
  MD_END_CLASS()
  MD_CLASS(CNegObjectExpression, CObjectExpression, 1)
    MD_MEMBER(CObjectExpression *, ms_poeOperand, 1, SMF_OWNED, "Operand")
    MAC_DESCRIBED(CNegObjectExpression)
  MD_END_CLASS()
}
