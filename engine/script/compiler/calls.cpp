/*
 * Compiles calls, casts, object creation, array indexing and member access from the parse tree
 * into instructions. The expression functions return the index of the symbol holding their result,
 * or -1 when an operand gave none, and callers pass that -1 upwards. A call evaluates its callee
 * first, which may also hand back the object it is called on, then its arguments, and then one of
 * the emitters picks the instruction from the owner, the function's flags and the kind of object.
 * The code relies on sccError not returning: what follows it uses the value just tested, and some
 * functions end with it. A symbol's kind decides how its operand is written, so several functions
 * change the kind around a single instruction.
 */
#include "engine/script/compiler/calls.h"

#include <cstring>

#include "core/errors/code_guard.h"
#include "core/lexer/lex_token.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/meta_global.h"
#include "core/text/compare.h"
#include "engine/script/compiler/class_scopes.h"
#include "engine/script/compiler/codegen_support.h"
#include "engine/script/compiler/compile_error.h"
#include "engine/script/compiler/compiler_state.h"
#include "engine/script/compiler/conversions.h"
#include "engine/script/compiler/expression_types.h"
#include "engine/script/compiler/node_names.h"
#include "engine/script/compiler/parse_node.h"
#include "engine/script/compiler/script_tokens.h"
#include "engine/script/compiler/statements.h"
#include "engine/script/compiler/type_resolution.h"
#include "engine/script/opcodes.h"
#include "engine/script/script_lookup.h"

namespace {
constexpr ULONG DTF_NATIVE_SCRIPT = 0x2000;  // a script function declared "native"

SLONG TokenOf(CParseNode *ppn) {
  return ppn != nullptr && ppn->pn_ptokToken != nullptr ? ppn->pn_ptokToken->lt_slID : -1;
}
const CHAR *TextOf(CParseNode *ppn) {
  return ppn != nullptr && ppn->pn_ptokToken != nullptr ? ppn->pn_ptokToken->lt_strText.Text() : "";
}
// A symbol's type with aliases skipped, read from the table here: nearly
// every node asks for its operands' types. An alias takes the calls.
inline CDataType *TypeOf(INDEX iSymbol) {
  // No compiler, no symbol and no type all give null here without an error, so it is left to the
  // callers to test the result's kind.
  CScriptCompiler *psc = sccGetCompiler();
  const CSymbol *psym = psc != nullptr ? psc->sc_stSymbols.GetSymbol(iSymbol) : nullptr;
  CDataType *pdt = psym != nullptr ? psym->sym_pdtType : nullptr;
  if (pdt != nullptr && pdt->dt_slKind == DTT_TYPEDEF) pdt = CDataType::SkipTypedefs(CDataType::SkipTypedefs(pdt));
  return pdt;
}
CDataType_Struct *AsClass(CDataType *pdt) {
  return sccTypeKind(pdt) == DTT_STRUCT ? static_cast<CDataType_Struct *>(pdt) : nullptr;
}
BOOL IsPlain(CDataType *pdt) { return (pdt->dt_ulFlags & DTF_PLAIN) != 0; }

// A symbol of another kind on the same slot (or value).
INDEX Retyped(INDEX iSymbol, INDEX iKind, CDataType *pdtType) {
  // The value is read before the new symbol is added, so no symbol pointer is held across an
  // addition to the table. Afterwards two symbols share one slot, and a write through either is
  // seen through the other.
  const SLONG slValue = sccGetSymbolValue(iSymbol);
  const INDEX iNew = sccAddTemporary(nullptr);
  CSymbol *psym = sccGetSymbol(iNew);
  psym->sym_iKind = iKind;
  psym->sym_slValue = slValue;
  psym->sym_pdtType = pdtType;
  return iNew;
}

// A pointer-sized frame cell that becomes the pointee of the type: the cell
// holds the address, whatever the size of what it points at.
INDEX NewPointee(CDataType *pdtType) {
  // The cell is reserved with the void pointer type and given its real type afterwards. Asking for
  // a temporary of the pointee's type at once would size the cell by the pointee.
  const INDEX iCell = sccAddTemporary(sccGetEngineType(ETY_VOIDPTR));
  CSymbol *psym = sccGetSymbol(iCell);
  psym->sym_iKind = SYK_POINTEE;
  psym->sym_pdtType = pdtType;
  return iCell;
}
// Used after the instruction that fills the cell has been emitted: until then the operand has to
// mean the cell itself, from then on the thing whose address it holds.
void MakePointee(INDEX iCell, CDataType *pdtType) {
  CSymbol *psym = sccGetSymbol(iCell);
  psym->sym_iKind = SYK_POINTEE;
  psym->sym_pdtType = pdtType;
}

// The index for instructions that name a type: the used-type table's, or the
// listed types' for the "EXTERN" forms.
BOOL FindTypeIndex(CDataType *pdt, INDEX &iIndex) {
  // The result tells which opcode to emit, TRUE for the plain form and FALSE for the "EXTERN" one.
  // Index and opcode must be taken together, since the two tables number their types separately.
  iIndex = sccFindUsedDataType(pdt);
  if (iIndex >= 0) return TRUE;
  iIndex = sccFindExternalType(pdt);
  return FALSE;
}

// The object operand as the object it addresses.
void EmitObjectOperand(INDEX iObject) {
  CSymbol *psym = sccGetSymbol(iObject);
  if (psym == nullptr) return;
  const INDEX iKind = psym->sym_iKind;
  if (iKind == SYK_LOCAL || iKind == SYK_OBJECT || iKind == SYK_SUPER || iKind == SYK_CONSTANT) {
    sccEmitSymbolOperand(iObject);
    return;
  }
  // The kind is changed for this one operand and then put back, so later uses of the symbol see it
  // as before. The symbol is looked up again for the restore, so nothing depends on psym outliving
  // the emission.
  psym->sym_iKind = SYK_OBJECT;
  sccEmitSymbolOperand(iObject);
  sccGetSymbol(iObject)->sym_iKind = iKind;
}

// A function declared in a state counts as the function of the class that owns the state, so both
// kinds of member take the same path through a call. A function with no owner gives null, which is
// how sccCompileCall recognises a global one.
CDataType *OwnerClassOf(CDataType_Function *pdtf) {
  CDataType *pdtOwner = pdtf->dtfn_dtrOwner.Resolve();
  if (sccTypeKind(pdtOwner) == DTT_SCRIPTSTATE) {
    pdtOwner = static_cast<CDataType_ScriptState *>(pdtOwner)->dtst_dtrOwner.Resolve();
  }
  return pdtOwner;
}

void RecordForNative(CDataType *pdtClass) {
  if (sccGetState().cs_bNative && pdtClass != nullptr && (pdtClass->dt_ulFlags & DTF_SCRIPTDEFINED) != 0) {
    sccRecordOrderedStruct(pdtClass);
  }
}

// The class itself is searched before its bases, so a member hides one of the same name further
// up. Case matters. The depth limit ends the walk even if the chain of bases loops, and the name
// then counts as not found.
const CDataType_StructMember *FindDataMember(CDataType *pdtClass, const CHAR *strName) {
  INDEX iDepth = 0;
  for (CDataType_Struct *pdts = AsClass(pdtClass); pdts != nullptr && iDepth < 10000;
       pdts = AsClass(pdts->dts_dtrBase.Resolve()), iDepth++) {
    for (INDEX i = 0; i < pdts->dts_asmMembers.Count(); i++) {
      if (strcmp(pdts->dts_asmMembers[i].GetName(), strName) == 0) return &pdts->dts_asmMembers[i];
    }
  }
  return nullptr;
}

// The first class of the chain that declares a function of that name.
CDataType_Struct *FindFunctionOwner(CDataType *pdtClass, const CHAR *strName) {
  // The class is returned rather than the function because the caller builds the qualified name
  // from it. A function inherited from a base is registered under the base's name, not under that
  // of the class the access started from.
  INDEX iDepth = 0;
  for (CDataType_Struct *pdts = AsClass(pdtClass); pdts != nullptr && iDepth < 10000;
       pdts = AsClass(pdts->dts_dtrBase.Resolve()), iDepth++) {
    for (INDEX i = 0; i < pdts->dts_adtrMemberFunctions.Count(); i++) {
      if (strcmp(pdts->dts_adtrMemberFunctions[i].GetName().GetText(), strName) == 0) return pdts;
    }
  }
  return nullptr;
}

// The pointer to the object of a member access, and its class.
INDEX PrepareMemberObject(INDEX iLeft, CDataType *&pdtClass) {
  CDataType *pdt = TypeOf(iLeft);
  const INDEX iKind = sccSymbolKind(iLeft);
  // Each accepted type leads to a fresh cell holding the object's address, so the left operand's
  // own cell stays as it was. pdtClass is set along the way to the class in which the member is
  // then looked up.
  switch (sccTypeKind(pdt)) {
    case DTT_HANDLE: {
      pdtClass = sccTargetOf(pdt);
      const INDEX iPointer = sccAddTemporary(sccMakePointerType(pdtClass));
      sccEmitInstruction(OP_LEA, {iPointer, iLeft});
      return iPointer;
    }
    case DTT_POINTER:
    case DTT_SMARTPOINTER: {
      pdtClass = sccTargetOf(pdt);
      if (pdtClass == nullptr) sccError("pointer's base type is unknown.");
      const INDEX iPointer = sccAddTemporary(sccMakePointerType(pdtClass));
      // An object slot's address is the object; any other cell holds it.
      const BOOL bObject = iKind == SYK_OBJECT || iKind == SYK_SUPER;
      sccEmitInstruction(bObject ? SLONG(OP_LADDR) : SLONG(OP_MOV_P2P), {iPointer, iLeft});
      return iPointer;
    }
    case DTT_STRUCT: {
      pdtClass = pdt;
      const INDEX iPointer = sccAddTemporary(sccMakePointerType(pdtClass));
      sccEmitInstruction(OP_LADDR, {iPointer, iLeft});
      return iPointer;
    }
    case DTT_REFERENCE:
      sccError("left part of member access expression (%1) must be class/struct or pointer/handle to class/struct.",
               sccTypeName(pdt));
    default: break;
  }
  sccError("left part of member access expression must be class/struct or pointer/handle to class/struct.");
}
}  // namespace

// Node kinds are tried first, then the two keywords, which are told by their token, and last an
// identifier that names a component. A result of -1 can mean that the node is none of these as
// well as that one of its operands gave no value.
INDEX sccCompileSpecialExpression(CParseNode *ppn, INDEX *piObject) {
  (void)piObject;
  switch (ppn->pn_eKind) {
    case PNK_CALL: return sccCompileCall(ppn);
    case PNK_INDEX: return sccCompileArrayAccess(ppn);
    case PNK_CAST: return sccCompileCast(ppn);
    case PNK_IDENT_CONSTANT: return sccCompileIdentConstant(ppn);
    default: break;
  }
  if (TokenOf(ppn) == TID_KWD_MEMNEW) return sccCompileNew(ppn);
  if (TokenOf(ppn) == TID_KWD_CLONE) return sccCompileClone(ppn);
  if (ppn->pn_eKind == PNK_IDENTIFIER && sccSymbolKind(sccFindNodeSymbol(ppn)) == SYK_NAMEDINT) {
    return sccCompileComponent(ppn);
  }
  return -1;
}

INDEX sccCompileCall(CParseNode *ppn) {
  CCompilationState &cs = sccGetState();
  INDEX iObject = -1;
  const INDEX iCallee = sccEvaluateExpression(ppn->Child(0), &iObject);
  if (iCallee < 0) return -1;
  CDataType *pdtCallee = TypeOf(iCallee);
  if (sccTypeKind(pdtCallee) == DTT_SCRIPTLATENT) return sccCompileLatentCall(ppn, iCallee);
  if (sccTypeKind(pdtCallee) != DTT_FUNCTION) sccError("function call on a non-function.");
  CDataType_Function *pdtf = static_cast<CDataType_Function *>(pdtCallee);
  CDataType *pdtOwner = OwnerClassOf(pdtf);
  // A member function named without an object is called on the entity the code runs for: a bare
  // Open() uses the entity's slot, while pDoor.Open() has had iObject filled in by the member
  // access. For a global function iObject stays -1 and is not used.
  if (pdtOwner != nullptr && iObject < 0) iObject = sccEntitySlot();

  CDataType *pdtReturn = CDataType::SkipTypedefs(pdtf->dtfn_dtrReturn.Resolve());
  // A returned reference is treated as its target from here on, so both the raw data check and the
  // size of the result's cell go by the target type.
  if (sccTypeKind(pdtReturn) == DTT_REFERENCE) pdtReturn = sccTargetOf(pdtReturn);
  if (sccTypeKind(pdtReturn) == DTT_STRUCT && !IsPlain(pdtReturn)) {
    sccError("%1 is not a raw data type and can't be used as a function return value.", sccTypeName(pdtReturn));
  }
  // The result's cell is set up before the arguments are compiled, and constructed if it holds an
  // object, because the push and the pop around the call both work on it.
  const INDEX iResult = sccAddTemporary(pdtReturn);
  if (scrIsObjectType(pdtReturn)) sccEmitConstructDestruct(pdtReturn, iResult, CSM_CONSTRUCT);

  CParseNode *ppnArguments = ppn->Child(1);
  const INDEX ctGiven = ppnArguments != nullptr ? ppnArguments->ChildCount() : 0;
  // This has to come before the arguments are compiled: sccCompileArguments takes the parameter at
  // each argument's position without checking that there is one.
  if (ctGiven != pdtf->dtfn_aargArguments.Count()) {
    sccError("function %1 takes %2 argument(s), not %3.", pdtf->GetName().GetText(), pdtf->dtfn_aargArguments.Count(),
             ctGiven);
  }
  // The pushes below move the compiler's idea of the stack position. It is put back on both ways
  // out, so the code after the call is compiled with the same position as the code before it.
  const SLONG slSavedSP = _vm_slSP;
  const SLONG slBytes = sccCompileArguments(ppnArguments, pdtf);
  if (slBytes < 0) {
    _vm_slSP = slSavedSP;
    return -1;
  }
  // The result is pushed last, on top of the arguments, so the pop after the call takes it off
  // first. What remains is the arguments, whose bytes OP_CALL_EXIT is given: two pushes of 8 bytes
  // give 16, without the result.
  sccEmitPush(iResult);

  if (pdtOwner != nullptr) {
    const CString strQualified = strPrintF("%1::%2", sccTypeName(pdtOwner), pdtf->GetName().GetText());
    CMetaGlobal *pmg = scrFindFunctionByName(strQualified.Text());
    const INDEX iFunction = sccFindFunctionIndex(pdtf->GetName().GetText(), pdtOwner);
    if (cs.cs_bNative && pmg != nullptr && (pmg->mg_ulFlags & MGF_SCRIPT) != 0) sccRecordFlaggedInstance(pmg);
    // A function with no index in its class is called directly through its data instance. With an
    // index, the flag of a script function declared "native" leads to the glue call, and the rest
    // go through the class's table.
    if (iFunction < 0) {
      sccEmitMemberCall(iObject, sccIntConstant(sccFindDataInstance(pmg)), pdtf);
    } else if (pdtf->dt_ulFlags & DTF_NATIVE_SCRIPT) {
      sccEmitNativeCall(iObject, pdtOwner, pdtf, iFunction);
    } else {
      sccEmitVirtualCall(iObject, pdtOwner, pdtf, iFunction);
    }
  } else {
    sccEmitGlobalCall(iCallee, pdtf);
  }
  sccEmitPop(iResult);
  sccEmitInstruction(OP_CALL_EXIT, {sccIntConstant(slBytes)});
  // The state is checked after the result is popped and the arguments are dropped, so nothing of
  // this call is left on the stack at that point. The offset is that of the function's class, or
  // of the class being compiled when the function is global.
  if (sccIsImmediateStateChange()) {
    sccEmitInstruction(
        OP_CHECKSTATE,
        {sccEntitySlot(), sccIntConstant(sccGetAdapterDataOffset(
                              OwnerClassOf(pdtf) != nullptr ? OwnerClassOf(pdtf) : cs.cs_pdtCurrentClass))});
  }
  _vm_slSP = slSavedSP;
  return iResult;
}

SLONG sccCompileArguments(CParseNode *ppnArguments, CDataType_Function *pdtf) {
  // The values wait on the compilation's shared stack above those of the
  // calls around this one: a call allocates nothing for its arguments.
  CStaticStackArray<INDEX> &aiArguments = sccGetState().cs_aiArgumentValues;
  // The outer call's values stay below this mark. In f(a, g(b)) the call of f starts at 0 and
  // stores a, g starts at 1, stores b and drops back to 1, and then f stores g's result there.
  const INDEX iFirst = aiArguments.Count();
  // Putting the count back in a destructor covers the early return for an argument without a value
  // as well as the normal one. Left behind, those values would be taken for arguments of the
  // enclosing call.
  struct CRelease {
    CStaticStackArray<INDEX> &r_ai;
    INDEX r_ct;
    ~CRelease(void) { r_ai.ssa_ctUsed = r_ct; }
  } rel{aiArguments, iFirst};
  INDEX iArgument = 0;
  for (CParseNode *ppn = ppnArguments != nullptr ? ppnArguments->FirstChild() : nullptr; ppn != nullptr;
       ppn = ppn->NextSibling(), iArgument++) {
    INDEX iValue = sccEvaluateExpression(ppn);
    if (iValue < 0) return -1;
    CDataType *pdtParameter = CDataType::SkipTypedefs(pdtf->dtfn_aargArguments[iArgument].arg_dtrType.Resolve());
    if (sccTypeKind(pdtParameter) == DTT_STRUCT && !IsPlain(pdtParameter)) {
      sccError("%1 is not a raw data type and can't be used as a function argument.", sccTypeName(TypeOf(iValue)));
    }
    if (!scrAreTypesCompatible(TypeOf(iValue), pdtParameter)) {
      sccConvertSymbol(pdtParameter, iValue);
    } else if (sccSymbolKind(iValue) == SYK_OBJECT) {
      // An object slot is the object itself and not a cell with its address, so the address is
      // taken into a cell of the parameter's type, and that cell is what gets pushed.
      const INDEX iAddress = sccAddTemporary(pdtParameter);
      sccEmitInstruction(OP_LADDR, {iAddress, iValue});
      iValue = iAddress;
    }
    aiArguments.Push(iValue);
  }
  // Pushing waits until all the values are ready. An argument may itself contain a call, whose
  // pushes and pops would otherwise fall between those of this one. With no arguments the sum is
  // 0, which callers tell apart from the -1 of a failure.
  SLONG slBytes = 0;
  for (INDEX i = iFirst; i < aiArguments.Count(); i++) slBytes += sccEmitPush(aiArguments[i]);
  return slBytes;
}

void sccEmitMemberCall(INDEX iObject, INDEX iInstance, CDataType_Function *pdtf) {
  // Script functions are called through their class's table.
  if (CODEGUARD_FAILS((pdtf->dt_ulFlags & DTF_SCRIPTDEFINED) == 0)) return;
  // The opcode is written alone and its operands one by one, since the object needs
  // EmitObjectOperand and can't go through the operand list of sccEmitInstruction.
  sccEmitOpcode(OP_CALL_EXTERN, 0);
  EmitObjectOperand(iObject);
  sccEmitSymbolOperand(iInstance);
}

void sccEmitVirtualCall(INDEX iObject, CDataType *pdtOwner, CDataType_Function *pdtf, INDEX iFunction) {
  // For script classes, super and ordinary calls have separate opcodes: the first names the class
  // by its index among the used types, the second by its adapter data offset. The external form
  // has one opcode for both and tells them apart by its first operand, 1 for super.
  const BOOL bSuper = sccSymbolKind(iObject) == SYK_SUPER;
  if (pdtf->dt_ulFlags & DTF_SCRIPTDEFINED) {
    if (bSuper) {
      sccEmitOpcode(OP_CALL_SUPER, 0);
      EmitObjectOperand(iObject);
      sccEmitSymbolOperand(sccIntConstant(sccFindUsedDataType(pdtOwner)));
    } else {
      sccEmitOpcode(OP_CALL_VIRTUAL, 0);
      EmitObjectOperand(iObject);
      sccEmitSymbolOperand(sccIntConstant(sccGetAdapterDataOffset(pdtOwner)));
    }
    sccEmitSymbolOperand(sccIntConstant(iFunction));
    RecordForNative(pdtOwner);
    return;
  }
  sccEmitOpcode(OP_CALL_VIRTUAL_EXTERN, 0);
  sccEmitSymbolOperand(sccIntConstant(bSuper ? 1 : 0));
  EmitObjectOperand(iObject);
  sccEmitSymbolOperand(sccIntConstant(sccFindExternalType(pdtOwner)));
  sccEmitSymbolOperand(sccIntConstant(iFunction));
}

void sccEmitNativeCall(INDEX iObject, CDataType *pdtOwner, CDataType_Function *pdtf, INDEX iFunction) {
  // The glue function is found by name alone, with nothing between class and function: Open of
  // CDoor needs a global called vmCall_CDoorOpen.
  CMetaGlobal *pmgGlue =
      scrFindFunctionByName(strPrintF("vmCall_%1%2", sccTypeName(pdtOwner), pdtf->GetName().GetText()).Text());
  if (sccSymbolKind(iObject) == SYK_SUPER) {
    // The class operand goes out with the opcode here, ahead of the object, whereas the script
    // forms in sccEmitVirtualCall put the object first. The order of the operands is part of each
    // instruction.
    sccEmitInstruction(OP_CALL_NATIVE_SUPER, {sccIntConstant(sccFindUsedDataType(pdtOwner))});
  } else {
    sccEmitInstruction(OP_CALL_NATIVE, {sccIntConstant(sccGetAdapterDataOffset(pdtOwner))});
  }
  EmitObjectOperand(iObject);
  sccEmitSymbolOperand(sccIntConstant(iFunction));
  sccEmitSymbolOperand(sccIntConstant(sccFindDataInstance(pmgGlue)));
  RecordForNative(pdtOwner);
}

void sccEmitGlobalCall(INDEX iCallee, CDataType_Function *pdtf) {
  // A symbol of this kind already carries the operand of OP_CALL_EXTERN as its value, so no lookup
  // by name is needed. The constant 0 fills the place where a member call has its object.
  if (sccSymbolKind(iCallee) == SYK_GLOBAL) {
    sccEmitInstruction(OP_CALL_EXTERN, {sccIntConstant(0), sccIntConstant(sccGetSymbolValue(iCallee))});
    return;
  }
  // The type's name is interned: found without hashing its text again.
  const IDENT idFunction = pdtf->GetName();
  CMetaGlobal *pmg = idFunction.GetText()[0] != 0 ? scrFindFunction(idFunction) : nullptr;
  // Script functions are numbered in the module's function table and other functions among its
  // data instances, so the flag selects the opcode and the table together.
  if (pmg != nullptr && (pmg->mg_ulFlags & MGF_SCRIPT) != 0) {
    sccEmitInstruction(OP_CALL, {sccIntConstant(0), sccIntConstant(sccFindModuleFunction(pmg))});
  } else {
    sccEmitInstruction(OP_CALL_EXTERN, {sccIntConstant(0), sccIntConstant(sccFindDataInstance(pmg))});
  }
}

INDEX sccCompileLatentCall(CParseNode *ppn, INDEX iLatent) {
  CCompilationState &cs = sccGetState();
  CDataType_ScriptLatent *pdtsl = static_cast<CDataType_ScriptLatent *>(TypeOf(iLatent));
  CParseNode *ppnArguments = ppn->Child(1);
  const INDEX ctGiven = ppnArguments != nullptr ? ppnArguments->ChildCount() : 0;
  if (ctGiven != pdtsl->dtsl_aargArguments.Count()) {
    sccError("latent takes %1 argument(s), not %2.", pdtsl->dtsl_aargArguments.Count(), ctGiven);
  }
  // The result's cell is the frame's, below the arguments, as a function
  // call's: state code resumes in a frame of the state's size.
  const INDEX iResult = sccAddTemporary(sccGetBasicType(BTY_ULONG));
  const SLONG slSavedSP = _vm_slSP;
  // The latent's arguments convert as a function's would.
  CDataType_Function dtfArguments;
  // This function type is a local carrier for the parameter list: sccCompileArguments reads
  // nothing else from it, so its name, owner and result can stay unset.
  dtfArguments.dtfn_aargArguments = pdtsl->dtsl_aargArguments;
  const SLONG slBytes = sccCompileArguments(ppnArguments, &dtfArguments);
  if (slBytes < 0) {
    _vm_slSP = slSavedSP;
    return -1;
  }
  sccEmitPush(iResult);
  // The latent is looked up from the class being compiled, while the offset operand below comes
  // from the class that owns the latent. The two may differ when the latent is inherited.
  const INDEX iIndex = scrFindLatentIndex(cs.cs_pdtCurrentClass, pdtsl->GetName().GetText());
  if (iIndex < 0) {
    sccError("latent %1 does not exist in class %2.", pdtsl->GetName().GetText(), sccTypeName(cs.cs_pdtCurrentClass));
  }
  CDataType *pdtOwner = pdtsl->dtsl_dtrOwner.Resolve();
  sccEmitInstruction(
      OP_CALL_LATENT,
      {sccEntitySlot(), sccIntConstant(sccGetAdapterDataOffset(pdtOwner != nullptr ? pdtOwner : cs.cs_pdtCurrentClass)),
       sccIntConstant(iIndex)});
  sccEmitPop(iResult);
  sccEmitInstruction(OP_CALL_EXIT, {sccIntConstant(slBytes)});
  _vm_slSP = slSavedSP;
  // A latent returns to its state's code at the label after the call.
  if (cs.cs_pdtCurrentState != nullptr && cs.cs_iPrimaryScopeDepth == -1) sccEmitResumeLabel(FALSE);
  return iResult;
}

INDEX sccCompileNew(CParseNode *ppn) {
  INDEX iKind = SYK_LOCAL;
  // Aliases are skipped before the checks, so creating an object through a typedef of a class
  // behaves like naming the class itself.
  CDataType *pdt = CDataType::SkipTypedefs(sccReadTypeExpression(ppn->FirstChild(), iKind).Resolve());
  if (pdt == nullptr) sccError("unknown type in a 'new' statement.");
  if (sccTypeKind(pdt) != DTT_STRUCT)
    sccError("creation of handles to anything except struct/class types is not allowed.");
  if (pdt->IsAbstract()) sccError("cannot create an instance of an abstract class %1.", sccTypeName(pdt));
  const INDEX iResult = sccAddTemporary(sccMakeHandleType(CDataTypeRef(pdt)).Resolve());
  INDEX iIndex;
  const BOOL bUsed = FindTypeIndex(pdt, iIndex);
  sccEmitInstruction(bUsed ? OP_NEW : OP_NEW_EXTERN, {iResult, sccIntConstant(iIndex)});
  return iResult;
}

INDEX sccCompileClone(CParseNode *ppn) {
  const INDEX iSource = sccEvaluateExpression(ppn->FirstChild());
  if (iSource < 0) return -1;
  CDataType *pdt = TypeOf(iSource);
  const SLONG slKind = sccTypeKind(pdt);
  if (slKind != DTT_POINTER && slKind != DTT_STRUCT && slKind != DTT_HANDLE) {
    sccError("clone source type is not a struct, pointer or a handle. Type is: %1", sccTypeName(pdt));
  }
  const INDEX iAddress = sccTakeAddress(iSource);
  // The copy's type is the one the source is declared with, since no other is known while
  // compiling. For a pointer to CBase the instruction names CBase, whatever the pointer refers to
  // at run time.
  CDataType *pdtObject = slKind == DTT_STRUCT ? pdt : sccTargetOf(pdt);
  const INDEX iResult = sccAddTemporary(sccMakeHandleType(CDataTypeRef(pdtObject)).Resolve());
  INDEX iIndex;
  const BOOL bUsed = FindTypeIndex(pdtObject, iIndex);
  sccEmitInstruction(bUsed ? OP_CLONE : OP_CLONE_EXTERN, {iResult, iAddress, sccIntConstant(iIndex)});
  return iResult;
}

INDEX sccCompileCast(CParseNode *ppn) {
  INDEX iKind = SYK_LOCAL;
  const CDataTypeRef dtr = sccReadTypeExpression(ppn->Child(0), iKind);
  CDataType *pdtClass = CDataType::SkipTypedefs(dtr.Resolve());
  if (pdtClass == nullptr) sccError("unknown type in a type cast: %1.", dtr.GetName().GetText());
  if (sccTypeKind(pdtClass) != DTT_STRUCT) {
    sccError("destination type for a type cast must be a struct/class and type %1 is not a struct/class.",
             sccTypeName(pdtClass));
  }
  INDEX iOperand = sccEvaluateExpression(ppn->Child(1));
  if (iOperand < 0) return -1;
  CDataType *pdtOperand = TypeOf(iOperand);
  if (sccTypeKind(pdtOperand) != DTT_HANDLE && sccTypeKind(pdtOperand) != DTT_POINTER) {
    sccError("source type for a type cast must be a handle or a pointer,and type %1 is not.", sccTypeName(pdtOperand));
  }
  CDataType *pdtTarget = sccMakePointerType(pdtClass);
  // An operand that already has the pointer type is returned as it is and costs no instruction. A
  // handle always goes on to the conversion, so the result of a cast is a pointer in either case.
  if (pdtOperand == pdtTarget) return iOperand;
  return sccConvertSymbol(pdtTarget, iOperand);
}

INDEX sccCompileArrayAccess(CParseNode *ppn) {
  const INDEX iArray = sccEvaluateExpression(ppn->Child(0));
  if (iArray < 0) return -1;
  CDataType *pdtArray = TypeOf(iArray);
  if (sccTypeKind(pdtArray) != DTT_ARRAY) sccError("array access on a non-array.");
  const CDataType_Array &dta = *static_cast<CDataType_Array *>(pdtArray);
  if (dta.dta_ctDimensions > 1) sccError("Multi dimensional arays are not supported at the moment.");
  INDEX iIndex = sccEvaluateExpression(ppn->Child(1));
  if (iIndex < 0) return -1;
  if (!scrAreTypesCompatible(TypeOf(iIndex), sccGetBasicType(BTY_SLONG))) {
    sccConvertSymbol(sccGetBasicType(BTY_SLONG), iIndex);
  }
  // The check sets an index outside the array to -1, which gives a null
  // element.
  const INDEX iChecked = sccAddTemporary(sccGetBasicType(BTY_SLONG));
  // The check writes its result over the cell it reads, so it works on a copy. With i at 9 and an
  // array of 5, the copy becomes -1 while the script's own i stays 9.
  sccEmitInstruction(OP_MOV_L2L, {iChecked, iIndex});
  sccEmitInstruction(OP_ARRAY_CHECK,
                     {sccIntConstant(dta.dta_ctDimensions > 0 ? dta.dta_aslDimensions[0] : 0), iChecked, iChecked});
  CDataType *pdtElement = sccTargetOf(pdtArray);
  INDEX iBase;
  // The cell of a pointee already holds the array's address, so it is reused under a pointer type
  // without an instruction. Otherwise the array lies in its own slot, and its address has to be
  // taken first.
  if (sccSymbolKind(iArray) == SYK_POINTEE) {
    iBase = Retyped(iArray, SYK_TEMPORARY, sccMakePointerType(pdtElement));
  } else {
    iBase = sccAddTemporary(sccMakePointerType(pdtElement));
    sccEmitInstruction(OP_LADDR, {iBase, iArray});
  }
  const INDEX iResult = NewPointee(pdtElement);
  // As a temporary the operand names the cell, into which OP_ARRAY puts the element's address.
  // MakePointee then turns the symbol into the element, so that later reads and writes go through
  // that address.
  sccGetSymbol(iResult)->sym_iKind = SYK_TEMPORARY;
  sccEmitInstruction(OP_ARRAY, {iResult, iChecked, sccIntConstant(pdtElement->dt_slSize), iBase});
  MakePointee(iResult, pdtElement);
  return iResult;
}

INDEX sccCompileComponent(CParseNode *ppn) {
  CCompilationState &cs = sccGetState();
  CDataType_Struct *pdts = AsClass(cs.cs_pdtCurrentClass);
  const INDEX ctComponents = pdts != nullptr ? pdts->dts_acmpComponents.Count() : 0;
  for (INDEX i = 0; i < ctComponents; i++) {
    // The position in this list becomes the instruction's operand, so it must match the order the
    // run time uses. The first name that fits wins, with case ignored, and the components of base
    // classes are not searched.
    const CDataType_Component &cmp = pdts->dts_acmpComponents[i];
    if (strCompareNoCase(cmp.cmp_strName.Text(), TextOf(ppn)) != 0) continue;
    const INDEX iResult = sccAddTemporary(sccMakePointerType(cmp.cmp_dtrType.Resolve()));
    sccEmitInstruction(OP_LRESPTR,
                       {iResult, sccEntitySlot(), sccIntConstant(sccGetAdapterDataOffset(pdts)), sccIntConstant(i)});
    return iResult;
  }
  sccError("unknown component type.");
}

INDEX sccCompileIdentConstant(CParseNode *ppn) {
  // The token's text becomes an identifier at compile time, so the constant is stored as one and
  // not as a string.
  const IDENT id = IDENT::FromText(TextOf(ppn));
  return sccAddConstant(CNK_IDENT, &id);
}

INDEX sccCompileMemberAccess(CParseNode *ppn, INDEX *piObject) {
  const INDEX iLeft = sccEvaluateExpression(ppn->Child(0));
  if (iLeft < 0) return -1;
  CParseNode *ppnMember = ppn->Child(1);
  if (ppnMember == nullptr || ppnMember->pn_eKind != PNK_IDENTIFIER) {
    sccError("identifier expected in the right part of class/struct member access.");
  }
  const CHAR *strMember = TextOf(ppnMember);
  const INDEX iLeftKind = sccSymbolKind(iLeft);
  CDataType *pdtClass = nullptr;
  const INDEX iPointer = PrepareMemberObject(iLeft, pdtClass);
  RecordForNative(pdtClass);
  // Data members are tried along the whole chain of bases before any function is, so a data member
  // of a base wins over a function of the same name in the derived class.
  if (const CDataType_StructMember *psm = FindDataMember(pdtClass, strMember)) {
    const INDEX iResult = NewPointee(psm->sm_dtrType.Resolve());
    sccGetSymbol(iResult)->sym_iKind = SYK_TEMPORARY;
    // The member's offset is added to the object's address as it stands, even when a base declares
    // the member. This relies on offsets in a base being valid from the start of the derived
    // object.
    sccEmitInstruction(OP_ADD_L2PTR, {iResult, iPointer, sccIntConstant(psm->sm_slOffset)});
    MakePointee(iResult, psm->sm_dtrType.Resolve());
    return iResult;
  }
  CDataType_Struct *pdtsOwner = FindFunctionOwner(pdtClass, strMember);
  CMetaGlobal *pmg = pdtsOwner != nullptr
                         ? scrFindFunctionByName(strPrintF("%1::%2", sccTypeName(pdtsOwner), strMember).Text())
                         : nullptr;
  CDataType *pdtFunction = pmg != nullptr ? pmg->mg_dtrType.Resolve() : nullptr;
  if (pdtFunction == nullptr) sccError("%1 is not a member of class/struct %2.", strMember, sccTypeName(pdtClass));
  // The symbol stands for the function and only carries its type and code position. The call that
  // receives it takes the type from it and finds the function again by name.
  const INDEX iFunction = sccAddTemporary(nullptr);
  CSymbol *psym = sccGetSymbol(iFunction);
  psym->sym_iKind = SYK_CODE;
  psym->sym_slValue = pmg->mg_slScriptCodePos;
  psym->sym_pdtType = pdtFunction;
  if (piObject != nullptr) {
    // An object or super slot is handed on unchanged, because sccEmitVirtualCall and
    // sccEmitNativeCall recognise a super call by the kind of this symbol. Passing the pointer
    // cell instead would turn it into an ordinary call. Other objects are handed on as what the
    // pointer cell refers to.
    const BOOL bObject = iLeftKind == SYK_OBJECT || iLeftKind == SYK_SUPER;
    *piObject = bObject ? iLeft : Retyped(iPointer, SYK_POINTEE, pdtClass);
  }
  return iFunction;
}
