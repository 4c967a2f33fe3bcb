/*
 * Turns the type nodes of declarations into type references, makes the pointer, reference, handle,
 * smart pointer and array types they call for, and later resolves the types a module uses. A
 * derived type is looked up under a name composed from its target's before one is made, so equal
 * spellings share one type. While declarations are read, a plain name not found yet stays an
 * unbound reference; sccFinishModuleTypes runs afterwards, when a missing type is an error.
 * Resolution recurses through sccResolveDataType, where DTF_RESOLVING marks the types already
 * entered and a shared stack of names exposes circular nesting.
 */
#include "engine/script/compiler/type_resolution.h"

#include <array>
#include <cstring>

#include "core/lexer/lex_token.h"
#include "core/meta/script/script_stack.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/types/type_registry.h"
#include "engine/script/compiler/class_declarations.h"
#include "engine/script/compiler/codegen_support.h"
#include "engine/script/compiler/compile_error.h"
#include "engine/script/compiler/declarations.h"
#include "engine/script/compiler/node_names.h"
#include "engine/script/compiler/parse_node.h"
#include "engine/script/compiler/script_tokens.h"
#include "engine/script/script_lookup.h"
#include "engine/script/script_module.h"

namespace {
// The names of the types whose resolution is under way, innermost last.
CStaticStackArray<IDENT> &NestingStack(void) {
  // One stack for all calls, built on first use. An error skips the pop at the end of
  // sccResolveDataType, so names can be left behind; sccFinishModuleTypes empties it before it
  // starts.
  static CStaticStackArray<IDENT> _aid;
  return _aid;
}

// The name of the type a keyword token stands for, or null for other
// tokens. Nearly every declaration names one: each name is interned once.
const IDENT *KeywordTypeName(SLONG slToken) {
  // The order must match the indices in the switch: TID_KWD_SLONG answers &_aid[5], "SLONG". The
  // array is static, so the pointers stay valid after the return.
  static const std::array<IDENT, 9> _aid = {
      IDENT::FromStaticText("void"),  IDENT::FromStaticText("SBYTE"), IDENT::FromStaticText("UBYTE"),
      IDENT::FromStaticText("SWORD"), IDENT::FromStaticText("UWORD"), IDENT::FromStaticText("SLONG"),
      IDENT::FromStaticText("ULONG"), IDENT::FromStaticText("FLOAT"), IDENT::FromStaticText("DOUBLE")};
  switch (slToken) {
    case TID_KWD_VOID: return &_aid[0];
    case TID_KWD_SBYTE: return &_aid[1];
    case TID_KWD_UBYTE: return &_aid[2];
    case TID_KWD_SWORD: return &_aid[3];
    case TID_KWD_UWORD: return &_aid[4];
    case TID_KWD_SLONG: return &_aid[5];
    case TID_KWD_ULONG: return &_aid[6];
    case TID_KWD_FLOAT: return &_aid[7];
    case TID_KWD_DOUBLE: return &_aid[8];
    default: return nullptr;
  }
}

CString RefName(const CDataTypeRef &dtr) { return CString(dtr.GetName().GetText()); }

// A host type a derived type wraps is numbered for the module's file.
void NumberTarget(const CDataTypeRef &dtrTarget) {
  // Script-defined targets and those that do not resolve yet are passed over, and without a
  // current module there is nothing to number them in.
  CDataType *pdt = dtrTarget.Resolve();
  if (pdt != nullptr && (pdt->dt_ulFlags & DTF_SCRIPTDEFINED) == 0 && _vm_pscmCurrent != nullptr) {
    _vm_pscmCurrent->NumberDataType(pdt);
  }
}

// The name is the identity: a second "CItem*" gets the type the first one made. Otherwise the
// target is numbered first, then the new type is made and handed to the current module; without a
// module it is made all the same.
template <class T> CDataTypeRef FindOrMake(const CString &strName, const CDataTypeRef &dtrTarget) {
  if (CDataType *pdt = scrFindDataTypeByName(strName.Text())) return CDataTypeRef(pdt);
  NumberTarget(dtrTarget);
  T *pdt = new (mdGetType<T>()) T(strName.Text(), 1, nullptr, ULONG(DTF_SCRIPTDEFINED), dtrTarget);
  if (_vm_pscmCurrent != nullptr) _vm_pscmCurrent->AddUsedDataType(pdt);
  return CDataTypeRef(pdt);
}

// The referenced type of a reference's target, bound once found.
CDataType *BindRef(const CDataTypeRef &dtr) {
  // The result is stored in the reference itself, const or not, so the next call skips the lookup.
  // A failed lookup stores nothing, and a later call tries again when the type may have been
  // declared.
  if (dtr.dtr_pdtType != nullptr) return dtr.dtr_pdtType;
  CDataType *pdt = scrFindDataType(dtr.dtr_idName);
  if (pdt != nullptr) dtr.dtr_pdtType = pdt;
  return pdt;
}

// For parts that may be absent, such as an owner or a base state: an empty reference passes, a set
// one that cannot be found is an error.
void ResolveIfSet(const CDataTypeRef &dtr) {
  if (!dtr.IsEmpty()) sccResolveTypeRef(dtr);
}

// The state's functions are found as globals under owner, state and function name: function OnUse
// of state Open in CDoor is looked up as "CDoor::Open::OnUse". The owner is resolved first because
// its name starts each of these.
void ResolveState(CDataType_ScriptState &dtst) {
  CDataType *pdtOwner = sccResolveTypeRef(dtst.dtst_dtrOwner);
  ResolveIfSet(dtst.dtst_dtrBase);
  for (INDEX i = 0; i < dtst.dtst_adtrFunctions.Count(); i++) {
    const CString strName = strPrintF("%1::%2::%3", sccTypeName(pdtOwner), dtst.GetName().GetText(),
                                      dtst.dtst_adtrFunctions[i].GetName().GetText());
    CMetaGlobal *pmg = scrFindFunctionByName(strName.Text());
    CDataType *pdtFunction = pmg != nullptr ? pmg->mg_dtrType.Resolve() : nullptr;
    // A global of that name is not enough, its type must be a function's for the cast below to
    // hold. The lines after it use pdtFunction unchecked, so they rely on sccError not returning.
    if (pdtFunction == nullptr || pdtFunction->dt_slKind != DTT_FUNCTION)
      sccError("function not defined : %1", strName);
    dtst.dtst_adtrFunctions[i] = CDataTypeRef(pdtFunction);
    static_cast<CDataType_Function *>(pdtFunction)->dtfn_dtrOwner = CDataTypeRef(&dtst);
  }
  // Only after the loop, when every entry refers to the function type that was found.
  sccBuildStateFunctionTable(&dtst);
}
}  // namespace

// The four makers differ in type class and spelling only. Names nest with their targets: a pointer
// to a handle of CItem is "Handle<CItem>*".
CDataTypeRef sccMakePointerType(const CDataTypeRef &dtrTarget) {
  return FindOrMake<CDataType_Pointer>(RefName(dtrTarget) + "*", dtrTarget);
}
CDataTypeRef sccMakeReferenceType(const CDataTypeRef &dtrTarget) {
  return FindOrMake<CDataType_Reference>(RefName(dtrTarget) + "&", dtrTarget);
}
CDataTypeRef sccMakeHandleType(const CDataTypeRef &dtrTarget) {
  return FindOrMake<CDataType_Handle>("Handle<" + RefName(dtrTarget) + ">", dtrTarget);
}
CDataTypeRef sccMakeSmartPointerType(const CDataTypeRef &dtrTarget) {
  return FindOrMake<CDataType_SmartPointer>("Ptr<" + RefName(dtrTarget) + ">", dtrTarget);
}

CDataType *sccMakePointerType(CDataType *pdtTarget) {
  if (pdtTarget == nullptr) return nullptr;
  return sccMakePointerType(CDataTypeRef(pdtTarget)).Resolve();
}

CDataTypeRef sccMakeArrayType(const CDataTypeRef &dtrElement, CParseNode *&ppnSuffix) {
  CStaticStackArray<SLONG> aslDimensions;
  CParseNode *ppnLast = ppnSuffix;
  for (CParseNode *ppn = ppnSuffix; ppn != nullptr && ppn->pn_eKind == PNK_ARRAY_DIMENSION; ppn = ppn->NextSibling()) {
    aslDimensions.Push(SLONG(ppn->pn_ptokToken->lt_ulValue));
    ppnLast = ppn;
  }
  // The caller is left on the last dimension, not after it: the loop in sccApplyDeclaratorSuffixes
  // still takes its own step to the next sibling, and would otherwise miss a node.
  ppnSuffix = ppnLast;
  if (aslDimensions.Count() > 1) sccError("Multi dimensional arays are not supported at the moment.");
  SLONG slCount = 1;
  for (INDEX i = 0; i < aslDimensions.Count(); i++) slCount *= aslDimensions[i];
  CString strName = RefName(dtrElement) + "&";
  for (INDEX i = 0; i < aslDimensions.Count(); i++) strName += "[]";
  if (CDataType *pdt = scrFindDataTypeByName(strName.Text())) return CDataTypeRef(pdt);
  CDataType *pdtElement = dtrElement.Resolve();
  // An element of 4 bytes with dimension 10 gives 40. An element not found yet gives 0 for now;
  // sccResolveDataType works the size out again once the element is resolved.
  const SLONG slSize = pdtElement != nullptr ? slCount * pdtElement->dt_slSize : 0;
  NumberTarget(dtrElement);
  CDataType_Array *pdt =
      new (mdGetType<CDataType_Array>()) CDataType_Array(strName.Text(), 1, nullptr, ULONG(DTF_SCRIPTDEFINED), slSize,
                                                         dtrElement, aslDimensions.Count(), &aslDimensions[0]);
  if (_vm_pscmCurrent != nullptr) _vm_pscmCurrent->AddUsedDataType(pdt);
  return CDataTypeRef(pdt);
}

// Suffixes wrap the type from left to right: "*" then "&" on SLONG gives "SLONG*", then "SLONG*&",
// and the symbol kind ends as SYK_REFERENCE.
CDataTypeRef sccApplyDeclaratorSuffixes(CParseNode *ppnDeclarator, const CDataTypeRef &dtrType, INDEX &iSymbolKind) {
  CDataTypeRef dtr = dtrType;
  if (ppnDeclarator == nullptr) return dtr;
  for (CParseNode *ppn = ppnDeclarator->FirstChild(); ppn != nullptr; ppn = ppn->NextSibling()) {
    if (ppn->pn_eKind == PNK_ARRAY_DIMENSION) {
      dtr = sccMakeArrayType(dtr, ppn);
      continue;
    }
    if (ppn->pn_eKind != PNK_TYPE || ppn->pn_ptokToken == nullptr) continue;
    if (ppn->pn_ptokToken->lt_slID == '*') {
      dtr = sccMakePointerType(dtr);
      iSymbolKind = SYK_LOCAL;
    } else if (ppn->pn_ptokToken->lt_slID == '&') {
      if (iSymbolKind == SYK_REFERENCE) sccError("reference to a reference is not allowed.");
      dtr = sccMakeReferenceType(dtr);
      iSymbolKind = SYK_REFERENCE;
    }
  }
  return dtr;
}

CDataTypeRef sccReadTypeExpression(CParseNode *ppnType, INDEX &iSymbolKind) {
  if (ppnType == nullptr || ppnType->pn_ptokToken == nullptr) return CDataTypeRef();
  const CLexToken &tok = *ppnType->pn_ptokToken;
  CDataTypeRef dtr;
  if (const IDENT *pidKeyword = KeywordTypeName(tok.lt_slID)) {
    dtr = CDataTypeRef(*pidKeyword);
  } else if (tok.lt_slID == TID_KWD_HANDLE || tok.lt_slID == TID_KWD_SMARTPOINTER) {
    CParseNode *ppnTemplate = ppnType->FirstChild();
    CParseNode *ppnInner = ppnTemplate != nullptr ? ppnTemplate->FirstChild() : nullptr;
    // The inner type has a symbol kind of its own, so a "&" between the angle brackets does not
    // turn the declared symbol into a reference.
    INDEX iInnerKind = SYK_LOCAL;
    const CDataTypeRef dtrInner = sccReadTypeExpression(ppnInner, iInnerKind);
    if (tok.lt_slID == TID_KWD_HANDLE) {
      dtr = sccMakeHandleType(dtrInner);
    } else {
      CDataType *pdtInner = dtrInner.Resolve();
      // A handle accepts a target that is still unknown, a smart pointer does not: the check
      // against CResource needs the type itself.
      if (pdtInner == nullptr) sccError("unable to resolve type %1.", RefName(dtrInner));
      CDataType *pdtResource = mdFindDataTypeByName("CResource");
      if (pdtResource == nullptr || !CDataType::IsDerivedFrom(pdtInner, pdtResource)) {
        sccError("type %1 is not derived from \"CResource\", so Ptr<%2> can't be declared.", sccTypeName(pdtInner),
                 sccTypeName(pdtInner));
      }
      dtr = sccMakeSmartPointerType(dtrInner);
    }
  } else {
    dtr = CDataTypeRef(sccNodeName(ppnType));
  }
  // A miss is no error here, as the type may be declared further on; the reference keeps its name
  // for sccResolveTypeRef.
  BindRef(dtr);
  return sccApplyDeclaratorSuffixes(ppnType, dtr, iSymbolKind);
}

CDataType *sccResolveTypeRef(const CDataTypeRef &dtr) {
  CDataType *pdt = BindRef(dtr);
  if (pdt == nullptr) sccError("unable to resolve data type : %1.", RefName(dtr));
  return pdt;
}

// Resolves a type once, along with what its kind depends on. The stack is searched before the
// flags are tested: a type still being resolved already carries DTF_RESOLVING, and the flag test
// alone would return quietly on a cycle. With A and B on the stack, meeting A again reports "A ->
// B -> A."
void sccResolveDataType(CDataType *pdt) {
  if (pdt == nullptr) return;
  CStaticStackArray<IDENT> &aidNesting = NestingStack();
  for (INDEX i = 0; i < aidNesting.Count(); i++) {
    if (aidNesting[i] != pdt->GetName()) continue;
    CString strText = "circular type nesting :";
    for (INDEX j = 0; j < aidNesting.Count(); j++) strText += strPrintF("%1 -> ", aidNesting[j].GetText());
    strText += strPrintF("%1.", pdt->GetName().GetText());
    // Emptied before the error, which leaves without popping; stale names would make later types
    // look circular.
    aidNesting.Clear();
    sccError("%1", strText);
  }
  if ((pdt->dt_ulFlags & (DTF_RESOLVING | DTF_LINKED | DTF_SCRIPTED | DTF_ADAPTER)) != 0) return;
  // Set before descending and not taken off here, so it also marks the type as done.
  pdt->dt_ulFlags |= DTF_RESOLVING;
  aidNesting.Push(pdt->GetName());
  switch (pdt->dt_slKind) {
    case DTT_NONE:
    case DTT_SIMPLE:
    case DTT_VALUEFIELD:
    case DTT_UNKNOWN: break;
    case DTT_POINTER:
    case DTT_REFERENCE:
    case DTT_STATICARRAY:
    case DTT_STATICSTACKARRAY:
    case DTT_DYNAMICCONTAINER:
    case DTT_SMARTPOINTER:
    case DTT_HANDLE:
    case DTT_TYPEDEF:
      // Targets are not resolved further, so a class may point at itself.
      sccResolveTypeRef(static_cast<CDataType_Indirect *>(pdt)->dti_dtrElement);
      break;
    case DTT_ARRAY: {
      CDataType_Array &dta = *static_cast<CDataType_Array *>(pdt);
      CDataType *pdtElement = sccResolveTypeRef(dta.dti_dtrElement);
      // The element goes first, because its size may only be known once it is resolved: 12 bytes
      // times a dimension of 4 gives 48.
      sccResolveDataType(pdtElement);
      SLONG slSize = pdtElement->dt_slSize;
      for (INDEX i = 0; i < dta.dta_ctDimensions; i++) slSize *= dta.dta_aslDimensions[i];
      dta.dt_slSize = slSize;
      break;
    }
    case DTT_STRUCT:
      if (pdt->dt_ulFlags & DTF_SCRIPTDEFINED) sccCompleteClass(pdt);
      break;
    case DTT_FUNCTION: {
      CDataType_Function &dtfn = *static_cast<CDataType_Function *>(pdt);
      // The owner is optional, the return type and every argument type must be found.
      ResolveIfSet(dtfn.dtfn_dtrOwner);
      sccResolveTypeRef(dtfn.dtfn_dtrReturn);
      for (INDEX i = 0; i < dtfn.dtfn_aargArguments.Count(); i++)
        sccResolveTypeRef(dtfn.dtfn_aargArguments[i].arg_dtrType);
      break;
    }
    case DTT_VOID:
      // The registry's "void" is the only instance allowed, compared by address.
      if (pdt != mdFindDataTypeByName("void")) sccError("Second instance of void type found.");
      break;
    case DTT_SCRIPTSTATE: ResolveState(*static_cast<CDataType_ScriptState *>(pdt)); break;
    case DTT_SCRIPTLATENT: {
      CDataType_ScriptLatent &dtsl = *static_cast<CDataType_ScriptLatent *>(pdt);
      ResolveIfSet(dtsl.dtsl_dtrOwner);
      for (INDEX i = 0; i < dtsl.dtsl_aargArguments.Count(); i++)
        sccResolveTypeRef(dtsl.dtsl_aargArguments[i].arg_dtrType);
      break;
    }
  }
  if (aidNesting.Count() > 0) aidNesting.RemoveAt(aidNesting.Count() - 1);
}

void sccFinishModuleTypes(void) {
  CScriptModule *pscm = _vm_pscmCurrent;
  if (pscm == nullptr) return;
  NestingStack().Clear();
  CStaticStackArray<CDataType *> &apdt = pscm->scm_apdtUsedTypes;
  // Structs go first; the second loop takes what is left and skips types already marked. Both read
  // Count() anew each turn, so types appended to the list meanwhile are reached too.
  for (INDEX i = 0; i < apdt.Count(); i++) {
    if (apdt[i]->dt_slKind == DTT_STRUCT) sccResolveDataType(apdt[i]);
  }
  for (INDEX i = 0; i < apdt.Count(); i++) {
    if ((apdt[i]->dt_ulFlags & (DTF_RESOLVING | DTF_LINKED)) == 0) sccResolveDataType(apdt[i]);
  }
}
