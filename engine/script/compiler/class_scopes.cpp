/*
 * Emits the script bytecode that constructs and destroys objects and binds a class's names as
 * compiler symbols. Construction and destruction share one path: sccEmitConstructDestruct reduces
 * a type to its element and count, then picks the engine's instruction, a single script call or a
 * loop over the elements. Scope ends and loop exits reach that path through
 * sccEmitScopeDestruction, which walks the symbol table's bindings. Code is written at _vm_slIP,
 * so a position must be saved before the instruction it belongs to is emitted.
 */
#include "engine/script/compiler/class_scopes.h"

#include <cstring>
#include "core/errors/exception.h"
#include "core/meta/script/script_stack.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/meta_global.h"
#include "engine/script/class_functions.h"
#include "engine/script/compiler/codegen_support.h"
#include "engine/script/compiler/compile_error.h"
#include "engine/script/compiler/compiler_state.h"
#include "engine/script/compiler/expression_types.h"
#include "engine/script/compiler/type_resolution.h"
#include "engine/script/opcodes.h"
#include "engine/script/script_lookup.h"
#include "engine/script/script_module.h"

using QuorvelEngine::CException;

namespace {
CDataType_Struct *AsClass(CDataType *pdt) {
  return sccTypeKind(pdt) == DTT_STRUCT ? static_cast<CDataType_Struct *>(pdt) : nullptr;
}

// Binds the name to a code symbol at the entry of the record of that name.
void DeclareCode(const char *strName, CDataType *pdtType, const CString &strQualified) {
  sccRegisterName(strName);
  const INDEX iSymbol = sccDeclareSymbol(strName, SYK_CODE, pdtType);
  CMetaGlobal *pmg = scrFindFunctionByName(strQualified.Text());
  CSymbol *psym = sccGetSymbol(iSymbol);
  // The symbol's value is the record's code position, or -1 when no record has the qualified name.
  if (psym != nullptr) psym->sym_slValue = pmg != nullptr ? pmg->mg_slScriptCodePos : -1;
}

void DeclareScope(CDataType_Struct &dts, INDEX iDepth) {
  if (iDepth > 10000) return;  // a chain of bases that loops
  // The recursion goes down to the root class before anything is bound, so declaration runs from
  // the root to the class itself.
  if (CDataType_Struct *pdtsBase = AsClass(dts.dts_dtrBase.Resolve())) DeclareScope(*pdtsBase, iDepth + 1);
  const CHAR *strClass = dts.GetName().GetText();
  for (INDEX i = 0; i < dts.dts_asmMembers.Count(); i++) {
    const CDataType_StructMember &sm = dts.dts_asmMembers[i];
    // A member whose stored name contains "::" gets no symbol.
    if (strstr(sm.GetName(), "::") != nullptr) continue;
    sccRegisterName(sm.GetName());
    sccDeclareMember(sm.GetName(), sm.sm_dtrType.Resolve(), sm.sm_slOffset);
  }
  for (INDEX i = 0; i < dts.dts_adtrMemberFunctions.Count(); i++) {
    const CDataTypeRef &dtr = dts.dts_adtrMemberFunctions[i];
    const CHAR *strName = dtr.GetName().GetText();
    DeclareCode(strName, dtr.Resolve(), strPrintF("%1::%2", strClass, strName));
  }
  for (INDEX i = 0; i < dts.dts_adtrStates.Count(); i++) {
    const CDataTypeRef &dtr = dts.dts_adtrStates[i];
    const CHAR *strName = dtr.GetName().GetText();
    DeclareCode(strName, dtr.Resolve(), strPrintF("%1::%2", strClass, strName));
  }
  for (INDEX i = 0; i < dts.dts_adtrLatents.Count(); i++) {
    const CDataTypeRef &dtr = dts.dts_adtrLatents[i];
    const CHAR *strName = dtr.GetName().GetText();
    DeclareCode(strName, dtr.Resolve(), strPrintF("%1::%2", strClass, strName));
  }
  for (INDEX i = 0; i < dts.dts_acmpComponents.Count(); i++) {
    const CDataType_Component &cmp = dts.dts_acmpComponents[i];
    sccRegisterName(cmp.cmp_strName.Text());
    // A component's name stands for its index in this class's own array: the third one is the
    // constant 2. Counting starts again at 0 for each class of the chain.
    sccDeclareIntConstant(cmp.cmp_strName.Text(), i);
    CDataType *pdtComponent = cmp.cmp_dtrType.Resolve();
    // Only component types not defined in script are numbered, and only while a module is current.
    if (pdtComponent != nullptr && (pdtComponent->dt_ulFlags & DTF_SCRIPTDEFINED) == 0 && _vm_pscmCurrent != nullptr) {
      _vm_pscmCurrent->NumberDataType(pdtComponent);
    }
  }
}

// Tells whether a value of the type needs code at the end of its scope. An array is judged by its
// element type, so an array of plain numbers needs none.
BOOL IsDestroyed(CDataType *pdt) {
  pdt = sccSkipTypedefs(pdt);
  SLONG slKind = sccTypeKind(pdt);
  if (slKind == DTT_ARRAY) {
    pdt = sccTargetOf(pdt);
    slKind = sccTypeKind(pdt);
  }
  return slKind == DTT_STRUCT || slKind == DTT_SMARTPOINTER || pdt == sccGetBasicType(BTY_CSTRING) ||
         pdt == sccGetBasicType(BTY_IDENT);
}
}  // namespace

void sccDeclareClassScope(const CDataTypeRef &dtrClass) {
  // The type registered under the class's name is preferred to the one the reference resolves to.
  // If neither is a struct, nothing is bound.
  CDataType_Struct *pdts = AsClass(scrFindDataType(dtrClass.GetName()));
  if (pdts == nullptr) pdts = AsClass(dtrClass.Resolve());
  if (pdts != nullptr) DeclareScope(*pdts, 0);
}

void sccEmitConstructExtern(CDataType *pdtType, INDEX iSymbol, SLONG ctElements, INDEX iMode) {
  // The instruction carries the type's external index, so a type without one is a compile error.
  const SLONG slIndex = sccFindExternalType(pdtType);
  if (slIndex < 0) sccError("unknown data type: %1\n", sccTypeName(pdtType));
  sccEmitInstruction(iMode == CSM_CONSTRUCT ? OP_CONSTRUCT_EXTERN : OP_DESTRUCT_EXTERN,
                     {iSymbol, sccIntConstant(slIndex), sccIntConstant(ctElements)});
}

void sccEmitConstructDestruct(CDataType *pdtType, INDEX iSymbol, INDEX iMode) {
  if (pdtType == nullptr) return;
  CCompilationState &cs = sccGetState();
  // An early-out expression may skip part of its code, so no object may be built or destroyed
  // inside one. The count is cleared before the error is raised, so it does not stay set
  // afterwards.
  if (cs.cs_ctEarlyOut != 0) {
    cs.cs_ctEarlyOut = 0;
    sccError("construction of an object not allowed in early-out expression evaluation. class: %1",
             sccTypeName(pdtType));
  }
  CDataType *pdt = CDataType::SkipTypedefs(pdtType);
  SLONG ctElements = 1;
  if (sccTypeKind(pdt) == DTT_ARRAY) {
    const CDataType_Array &dta = *static_cast<CDataType_Array *>(pdt);
    // Dimensions multiply into one flat count: an array of 3 by 4 gives 12 elements.
    for (INDEX i = 0; i < dta.dta_ctDimensions; i++) ctElements *= dta.dta_aslDimensions[i];
    pdt = sccTargetOf(pdt);
  }
  if (pdt == nullptr) return;
  const CMetaGlobal *pmg = scrFindFunctionByName(
      strPrintF("%1::%2", sccTypeName(pdt), iMode == CSM_CONSTRUCT ? "Constructor" : "Destructor").Text());
  if (sccTypeKind(pdt) == DTT_SMARTPOINTER) {
    if (iMode == CSM_DESTRUCT) {
      sccEmitInstruction(OP_MOV_L2SP, {iSymbol, sccWidenToPointer(sccIntConstant(0), pdt)});
    }
    return;
  }
  // CString, IDENT and classes without a script-written function of this kind go to the engine,
  // which takes the whole count in one instruction. Script functions handle one object per call,
  // so more than one element needs the loop.
  if (pdt == sccGetBasicType(BTY_CSTRING) || pdt == sccGetBasicType(BTY_IDENT) || pmg == nullptr ||
      (pmg->mg_ulFlags & MGF_SCRIPT) == 0) {
    sccEmitConstructExtern(pdt, iSymbol, ctElements, iMode);
  } else if (ctElements == 1) {
    sccEmitScriptConstructorCall(pdt, iSymbol, iMode);
  } else {
    sccEmitArrayConstructLoop(pdt, iSymbol, ctElements, iMode);
  }
}

void sccEmitScriptConstructorCall(CDataType *pdtClass, INDEX iObject, INDEX iMode) {
  // A constructor is called directly because the exact class is known. A destructor goes through
  // its virtual slot, so an override in a derived class is the one that runs.
  if (iMode == CSM_CONSTRUCT) {
    const CMetaGlobal *pmg = scrFindFunctionByName(strPrintF("%1::Constructor", sccTypeName(pdtClass)).Text());
    sccEmitInstruction(OP_CALL, {iObject, sccIntConstant(sccFindModuleFunction(pmg))});
  } else {
    const INDEX iSlot = sccIntConstant(sccFindFunctionIndex("Destructor", pdtClass));
    const INDEX iOffset = sccIntConstant(sccGetAdapterDataOffset(pdtClass));
    sccEmitInstruction(OP_CALL_VIRTUAL, {iObject, iOffset, iSlot});
  }
  sccEmitInstruction(OP_CALL_EXIT, {sccIntConstant(0)});
}

INDEX sccEmitArrayConstructLoop(CDataType *pdtElement, INDEX iArray, SLONG ctElements, INDEX iMode) {
  const INDEX iCounter = sccAddTemporary(sccGetBasicType(BTY_SLONG));
  const INDEX iCondition = sccAddTemporary(sccGetBasicType(BTY_ULONG));
  const INDEX iPointer = sccAddTemporary(sccGetEngineType(ETY_VOIDPTR));
  const INDEX iCount = sccIntConstant(ctElements);
  const INDEX iZero = sccIntConstant(0);
  sccEmitInstruction(OP_MOV_L2L, {iCounter, iZero});
  sccEmitInstruction(OP_LADDR, {iPointer, iArray});
  // The jump at the bottom returns here, so the condition is tested before each element, the first
  // included.
  const SLONG slHead = _vm_slIP;
  sccEmitInstruction(OP_CMP_LT_LS, {iCondition, iCounter, iCount});
  const SLONG slBranch = _vm_slIP;
  // The end of the loop is not known yet, so this only reserves room for the condition operand and
  // a 4-byte offset. The instruction is written again below.
  sccEmitOpcode(OP_BRA_NE, sccGetSymbolOperandSize(iCondition) + 4);
  CSymbol *psym = sccGetSymbol(iPointer);
  // The temporary counts as an object only during the call; afterwards it is a local again so that
  // the pointer itself can be stepped. Its symbol is fetched anew then, since emitting the call
  // may add symbols.
  psym->sym_iKind = SYK_OBJECT;
  sccEmitScriptConstructorCall(pdtElement, iPointer, iMode);
  sccGetSymbol(iPointer)->sym_iKind = SYK_LOCAL;
  sccEmitInstruction(OP_INC_LS, {iCounter, sccIntConstant(1)});
  // The step is the element's size in bytes: with size 24 the third element is reached at offset
  // 48.
  sccEmitInstruction(OP_ADD_L2PTR, {iPointer, iPointer, sccIntConstant(pdtElement->dt_slSize)});
  // Both offsets count from the end of their instruction, which ends with
  // the offset's 4 bytes.
  sccEmitOpcode(OP_JUMP, 0);
  // With the head at 100 and this operand starting at 180, the offset is 100 - 184 = -84.
  sccEmitSymbolOperand(sccIntConstant(slHead - (_vm_slIP + 4)));
  const SLONG slEnd = _vm_slIP;
  // Goes back to fill in the reserved branch, which must take exactly the bytes set aside for it.
  // If its offset operand starts at 107 and the loop ends at 160, the offset is 160 - 111 = 49.
  // The position is then restored so that later code follows the loop.
  _vm_slIP = slBranch;
  sccEmitOpcode(OP_BRA_NE, 0);
  sccEmitSymbolOperand(iCondition);
  sccEmitSymbolOperand(sccIntConstant(slEnd - (_vm_slIP + 4)));
  _vm_slIP = slEnd;
  sccGetSymbol(iPointer)->sym_pdtType = scrFindDataTypeByName("void");
  return iPointer;
}

void sccEmitScopeDestruction(INDEX iScopeLevel) {
  if (iScopeLevel < 0) return;
  CSymbolTable &st = sccGetCompiler()->sc_stSymbols;
  if (iScopeLevel >= st.st_assScopes.Count()) return;
  const INDEX ctKept = st.st_assScopes[iScopeLevel].ss_ctBindings;
  // Every block end and return passes over the scope's bindings, nearly all
  // of them plain numbers, so the test of each is kept short: a simple type
  // is destroyed only as CString or IDENT. The records are read afresh after
  // each destruction, which may add to them.
  CDataType *pdtString = nullptr;
  CDataType *pdtIdent = nullptr;
  BOOL bBasicsKnown = FALSE;
  // With 5 bindings kept and 8 present, this visits 7, 6 and 5. The start is read once, so
  // bindings added on the way are not visited. None is removed here, so several exits can each
  // emit destruction for the same scope.
  for (INDEX iBinding = st.GetBindingCount() - 1; iBinding >= ctKept; iBinding--) {
    const INDEX iSymbol = st.st_asbBindings[iBinding].sb_iSymbol;
    const CSymbol *psym = st.GetSymbol(iSymbol);
    // The range test relies on the order of the SYK_ values; code symbols and constants hold
    // nothing to destroy.
    if (psym == nullptr || psym->sym_iKind < SYK_ARGUMENT || psym->sym_iKind > SYK_TEMPORARY) continue;
    CDataType *pdt = psym->sym_pdtType;
    if (pdt != nullptr && pdt->dt_slKind == DTT_SIMPLE) {
      if (!bBasicsKnown) {
        pdtString = sccGetBasicType(BTY_CSTRING);
        pdtIdent = sccGetBasicType(BTY_IDENT);
        bBasicsKnown = TRUE;
      }
      if (pdt != pdtString && pdt != pdtIdent) continue;
    } else if (!IsDestroyed(pdt)) {
      continue;
    }
    sccEmitConstructDestruct(pdt, iSymbol, CSM_DESTRUCT);
  }
}

void sccEmitScopeExitJump(INDEX iKind, CParseNode *ppnStatement) {
  CCompilationState &cs = sccGetState();
  const INDEX ctEnclosing = cs.cs_aslEnclosingStatements.Count();
  // The innermost enclosing statement gives the level; without one, -1 makes the call do nothing.
  sccEmitScopeDestruction(ctEnclosing > 0 ? INDEX(cs.cs_aslEnclosingStatements[ctEnclosing - 1]) : -1);
  CPendingJump &pj = cs.cs_apjPendingJumps.Push();
  pj.pj_iKind = iKind;
  // Taken after the destruction code, so it is the position of the jump's opcode, with its 4
  // offset bytes still to be filled.
  pj.pj_slCodePos = _vm_slIP;
  pj.pj_ppnNode = ppnStatement;
  sccEmitOpcode(OP_JUMP, 4);
}

void sccEmitLatentReturn(void) {
  CCompilationState &cs = sccGetState();
  CDataType *pdtOwner = cs.cs_pdtLatentOwner;
  // A latent's type leads to the class that owns it; the current class serves when no owner is
  // found.
  if (sccTypeKind(pdtOwner) == DTT_SCRIPTLATENT) {
    pdtOwner = static_cast<CDataType_ScriptLatent *>(pdtOwner)->dtsl_dtrOwner.Resolve();
  }
  if (pdtOwner == nullptr) pdtOwner = cs.cs_pdtCurrentClass;
  sccEmitInstruction(OP_RET_LATENT, {sccEntitySlot(), sccIntConstant(sccGetAdapterDataOffset(pdtOwner))});
}

void sccEmitBreakpoint(void) { sccEmitOpcode(OP_BREAK, 0); }

INDEX sccFindFunctionIndex(const char *strFunction, CDataType *pdt) {
  try {
    // The engine's exception becomes a compile error. sccReportError must not return, as no value
    // follows it.
    return scrFindFunctionIndex(strFunction, pdt);
  } catch (CException &ex) {
    sccReportError(ex.GetMessage());
  }
}

SLONG sccGetAdapterDataOffset(CDataType *pdtClass) {
  try {
    return scrGetAdapterDataOffset(pdtClass);
  } catch (CException &ex) {
    sccReportError(ex.GetMessage());
  }
}
