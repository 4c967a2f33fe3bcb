/*
 * Turns the queue of parsed function, latent, state, constructor and destructor bodies into script
 * code, one after another, and ends the code with OP_END. Each body gets its scopes and a
 * placeholder entry instruction, then its prologue and block; only then is its frame size known,
 * so the write position goes back to fill the entry in. The work runs on shared state: the
 * compilation state, the write position _vm_slIP and the frame byte count _vm_slSP. A class's
 * member scope stays open between neighbouring bodies of that class, while the scopes of a body
 * close even when it fails.
 */
#include "engine/script/compiler/function_bodies.h"

#include <cstring>

#include "core/errors/exception.h"
#include "core/meta/script/script_stack.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/meta_global.h"
#include "engine/script/compiler/body_prefetch.h"
#include "engine/script/compiler/class_scopes.h"
#include "engine/script/compiler/codegen_support.h"
#include "engine/script/compiler/compile_error.h"
#include "engine/script/compiler/compiler_state.h"
#include "engine/script/compiler/declarations.h"
#include "engine/script/compiler/node_names.h"
#include "engine/script/compiler/parse_node.h"
#include "engine/script/compiler/statements.h"
#include "engine/script/compiler/type_resolution.h"
#include "engine/script/emit.h"
#include "engine/script/opcodes.h"
#include "engine/script/script_lookup.h"
#include "engine/script/script_module.h"

using QuorvelEngine::CException;

namespace {
// The placeholder of a body's entry: no opcode the machine runs, with room
// for the entry instruction's two 4-byte operands.
constexpr INDEX SCC_ENTRY_PLACEHOLDER = 252;
constexpr INDEX SCC_ENTRY_OPERAND_BYTES = 8;

// Whether the current class's member scope is open.
BOOL &ClassScopeOpen(void) {
  // Kept outside the single body, because the scope opened for one body is reused by the next one
  // of the same class.
  static BOOL _b = FALSE;
  return _b;
}

// Does nothing to the scopes when no class scope is open. Otherwise it pops the innermost scope,
// so the scopes of a body must be closed before the call. Clearing the current class makes the
// next class body open its scope anew.
void CloseClassScope(void) {
  if (ClassScopeOpen()) sccPopScope();
  ClassScopeOpen() = FALSE;
  sccGetState().cs_pdtCurrentClass = nullptr;
}

// The class that declares a body's function, or null at module level.
CDataType *OwnerOf(CDataType *pdtFunction, INDEX iKind) {
  if (iKind == BDK_STATE) {
    return sccTypeKind(pdtFunction) == DTT_SCRIPTSTATE
               ? static_cast<CDataType_ScriptState *>(pdtFunction)->dtst_dtrOwner.Resolve()
               : nullptr;
  }
  if (sccTypeKind(pdtFunction) != DTT_FUNCTION) return nullptr;
  CDataType *pdtOwner = static_cast<CDataType_Function *>(pdtFunction)->dtfn_dtrOwner.Resolve();
  // The order of these two steps matters: a latent may itself be owned by a state, so a latent
  // part is followed from latent to state to class. With the steps swapped, the result would stop
  // at the state.
  if (sccTypeKind(pdtOwner) == DTT_SCRIPTLATENT) {
    pdtOwner = static_cast<CDataType_ScriptLatent *>(pdtOwner)->dtsl_dtrOwner.Resolve();
  }
  if (sccTypeKind(pdtOwner) == DTT_SCRIPTSTATE) {
    pdtOwner = static_cast<CDataType_ScriptState *>(pdtOwner)->dtst_dtrOwner.Resolve();
  }
  return pdtOwner;
}

// "this" and "super" both get SCC_THIS_OFFSET: they name the same place in the frame and differ
// only in symbol kind and type.
INDEX DeclareObject(IDENT idName, INDEX iKind, CDataType *pdtType) {
  const INDEX iSymbol = sccDeclareName(idName, iKind, pdtType);
  if (CSymbol *psym = sccGetSymbol(iSymbol)) psym->sym_slValue = SCC_THIS_OFFSET;
  return iSymbol;
}

// Every body of a class declares these; their texts are hashed once.
IDENT ThisName(void) {
  static const IDENT _id = IDENT::FromStaticText("this");
  return _id;
}
IDENT SuperName(void) {
  static const IDENT _id = IDENT::FromStaticText("super");
  return _id;
}
IDENT ReturnValueName(void) {
  static const IDENT _id = IDENT::FromStaticText(CCompilationState::cs_strReturnValue);
  return _id;
}

INDEX DeclareThis(CDataType *pdtClass) { return DeclareObject(ThisName(), SYK_OBJECT, sccMakePointerType(pdtClass)); }

// Gets null from sccCompileBody for module-level bodies and relies on sccTypeKind accepting it.
CDataType *BaseOf(CDataType *pdtClass) {
  return sccTypeKind(pdtClass) == DTT_STRUCT ? static_cast<CDataType_Struct *>(pdtClass)->dts_dtrBase.Resolve()
                                             : nullptr;
}

// Both uses pass a negative offset: the result and the arguments were placed by the caller and lie
// below the frame's own data.
INDEX DeclareArgument(IDENT idName, CDataType *pdtType, SLONG slOffset) {
  const INDEX iSymbol = sccDeclareName(idName, SYK_ARGUMENT, pdtType);
  if (CSymbol *psym = sccGetSymbol(iSymbol)) psym->sym_slValue = slOffset;
  return iSymbol;
}

// The latent's "Run" part returns to the state's code when it ends.
BOOL IsRunPart(const CPendingFunctionBody &pfb) {
  CDataType *pdtf = pfb.pfb_pmgFunction->mg_dtrType.Resolve();
  if (sccTypeKind(pdtf) != DTT_FUNCTION) return FALSE;
  CDataType *pdtOwner = static_cast<CDataType_Function *>(pdtf)->dtfn_dtrOwner.Resolve();
  // A latent has other parts too, so being owned by one is not enough; the function must be the
  // very one recorded as its run part.
  return sccTypeKind(pdtOwner) == DTT_SCRIPTLATENT &&
         static_cast<CDataType_ScriptLatent *>(pdtOwner)->dtsl_pmgRun == pfb.pfb_pmgFunction;
}

// The class's type into its adapter data: a virtual call then reaches the
// functions of that class.
void EmitStoreClassType(CDataType *pdtClass, INDEX iUsedType) {
  // The instruction takes the member offset as a 16-bit operand, so the adapter data must lie
  // within that range of the object's start.
  const SWORD swOffset = SWORD(sccGetAdapterDataOffset(pdtClass));
  sccEmitOpcode(OP_LPDT, 0);
  sccEmitMemberOperand(&swOffset);
  sccEmitSymbolOperand(sccIntConstant(iUsedType));
}
}  // namespace

// Declares the result, the arguments and "this", and leaves one scope open. sccCheckReturn closes
// it for functions, and sccCompileBody itself does so for latent parts.
void sccDeclareFrame(CDataType *pdtFunction, const CPendingFunctionBody &pfb) {
  CCompilationState &cs = sccGetState();
  CDataType_Function *pdtf =
      sccTypeKind(pdtFunction) == DTT_FUNCTION ? static_cast<CDataType_Function *>(pdtFunction) : nullptr;
  // The code below dereferences pdtf, so it depends on sccError not returning.
  if (pdtf == nullptr) sccError("invalid function type.");
  cs.cs_bHasReturn = FALSE;
  CDataType *pdtReturn = sccResolveTypeRef(pdtf->dtfn_dtrReturn);
  const SLONG slReturn = pdtReturn->dt_slSize;
  // Declared before the push below, so the result belongs to the body's scope and not to the
  // primary one.
  cs.cs_iReturnValueSymbol = DeclareArgument(ReturnValueName(), pdtReturn, -slReturn - SCC_CALL_LINKAGE);
  const CStaticArray<CDataType_FunctionArgument> *paarg = &pdtf->dtfn_aargArguments;
  CDataType *pdtOwner = pdtf->dtfn_dtrOwner.Resolve();
  // Below a latent part's own linkage lies the latent call's: the object and
  // return words the call pushes, and the call's ULONG result; the latent's
  // arguments lie below that.
  SLONG slBelowLinkage = slReturn;
  if (pfb.pfb_iKind == BDK_LATENT && sccTypeKind(pdtOwner) == DTT_SCRIPTLATENT) {
    paarg = &static_cast<CDataType_ScriptLatent *>(pdtOwner)->dtsl_aargArguments;
    slBelowLinkage = 2 * VM_SLOT_SIZE + SLONG(sizeof(ULONG));
  }
  // Only ever set here; sccCompilePendingBodies clears it before each body.
  if (pdtf->dt_ulFlags & 0x2000) cs.cs_bNative = TRUE;
  sccPushScope();
  // Taken after the push, so the recorded depth is that of the scope holding the arguments;
  // sccCheckReturn emits destruction from this depth.
  cs.cs_iPrimaryScopeDepth = sccGetScopeDepth();
  // The arguments lie in the order they are pushed, the first of the list
  // (the last one written) lowest, the last of the list right below the
  // result.
  for (INDEX i = 0; i < paarg->Count(); i++) {
    SLONG slBelow = 0;
    // The sum includes argument i itself, since an offset marks an argument's low end. With a
    // 4-byte result and two 4-byte arguments, the first gets -4 - 8 = -12 and the second -4 - 4 =
    // -8, each less SCC_CALL_LINKAGE; the result lies at -4 less the linkage.
    for (INDEX j = i; j < paarg->Count(); j++) slBelow += sccResolveTypeRef((*paarg)[j].arg_dtrType)->dt_slSize;
    DeclareArgument(IDENT::FromText((*paarg)[i].arg_strName.Text()), (*paarg)[i].arg_dtrType.Resolve(),
                    -slBelowLinkage - slBelow - SCC_CALL_LINKAGE);
  }
  CDataType *pdtClass = OwnerOf(pdtFunction, pfb.pfb_iKind);
  if (pdtClass != nullptr) DeclareThis(pdtClass);
}

void sccCheckReturn(CDataType *pdtFunction, const CPendingFunctionBody &) {
  CCompilationState &cs = sccGetState();
  // Must come before the pop, while the objects of the scope are still known.
  sccEmitScopeDestruction(cs.cs_iPrimaryScopeDepth);
  cs.cs_iPrimaryScopeDepth = -1;
  const CDataType_Function &dtf = *static_cast<CDataType_Function *>(pdtFunction);
  CDataType *pdtReturn = dtf.dtfn_dtrReturn.Resolve();
  // Only a return type named "void" may go without a return. The scope is popped on both paths,
  // before the error is raised as well.
  if (!cs.cs_bHasReturn && strcmp(sccTypeName(pdtReturn), "void") != 0) {
    sccPopScope();
    sccError("Function %1 does not have a 'return' in it's primary scope.", dtf.GetName().GetText());
  }
  sccPopScope();
}

void sccEmitSpecialPrologue(CDataType *pdtClass, const CPendingFunctionBody &pfb) {
  CDataType_Struct &dts = *static_cast<CDataType_Struct *>(pdtClass);
  CDataType *pdtBase = dts.dts_dtrBase.Resolve();
  const BOOL bConstructor = pfb.pfb_iKind == BDK_CONSTRUCTOR;
  if (bConstructor) {
    // The base has already been constructed by sccCompileBody, so only the bytes this class adds
    // are cleared. For a class of 48 bytes on a base of 32, that is 16 bytes from offset 32; a
    // class that adds nothing needs no instruction.
    const SLONG slBase = pdtBase != nullptr ? pdtBase->dt_slSize : 0;
    const SLONG slOwn = dts.dt_slSize - slBase;
    if (slOwn > 0) {
      const INDEX iThis = DeclareThis(pdtClass);
      sccEmitInstruction(OP_STOSB, {iThis, sccIntConstant(slOwn), sccIntConstant(slBase), sccIntConstant(0)});
    }
  }
  const INDEX iUsed = sccFindUsedDataType(pdtClass);
  EmitStoreClassType(pdtClass, iUsed);
  if (bConstructor) {
    // A new object is in no state yet.
    const SWORD swState = SWORD(sccGetAdapterDataOffset(pdtClass) + SLONG(sizeof(void *)));
    sccEmitOpcode(OP_LCSI, 0);
    sccEmitMemberOperand(&swState);
    sccEmitSymbolOperand(sccIntConstant(iUsed));
    sccEmitSymbolOperand(sccIntConstant(-1));
  }
  for (INDEX i = 0; i < dts.dts_asmMembers.Count(); i++) {
    const CDataType_StructMember &sm = dts.dts_asmMembers[i];
    CDataType *pdtMember = sm.sm_dtrType.Resolve();
    sccRegisterName(sm.GetName());
    // Plain members are declared as well, but emit no code here.
    const INDEX iMember = sccDeclareMember(sm.GetName(), pdtMember, sm.sm_slOffset);
    if (scrIsObjectType(pdtMember)) {
      sccEmitConstructDestruct(pdtMember, iMember, bConstructor ? CSM_CONSTRUCT : CSM_DESTRUCT);
    }
  }
}

// Opens the state's code at label 0, creating that label if the source gave none. The 4 bytes
// after the opcode are room for the frame size, which sccEndStateBody writes; that function also
// closes the scope pushed here.
void sccBeginStateBody(CDataType *pdtState) {
  CDataType_ScriptState &dtst = *static_cast<CDataType_ScriptState *>(pdtState);
  sccMakePointerType(dtst.dtst_dtrOwner.Resolve());
  if (dtst.dtst_alblLabels.Count() == 0) sccAppendStateLabel(dtst, CCompilationState::cs_strLabelStateStart, -1, 0);
  dtst.dtst_alblLabels[0].lbl_slCodePos = _vm_slIP;
  dtst.dtst_alblLabels[0].lbl_slByteCount = 0;
  sccEmitOpcode(OP_STATE_ENTER, 4);
  sccPushScope();
}

void sccEndStateBody(CDataType *pdtState) {
  CDataType_ScriptState &dtst = *static_cast<CDataType_ScriptState *>(pdtState);
  CStaticArray<CDataType_StateLabel> &albl = dtst.dtst_alblLabels;
  // The labels keep their order: "sleep" and "yield" name theirs by index,
  // and a label declared in the source may lie after one of theirs.
  const SLONG slEnd = _vm_slIP;
  for (INDEX i = albl.Count() - 1; i >= 0; i--) {
    // All labels get the final frame size of the whole body, since execution may enter at each of
    // them. It is read from _vm_slSP, so sccCompileBody must have rounded that before the call.
    albl[i].lbl_slByteCount = _vm_slSP;
    // A label the body never reached has no placeholder to fill.
    if (albl[i].lbl_slCodePos < 0) continue;
    _vm_slIP = albl[i].lbl_slCodePos;
    sccEmitOpcode(OP_STATE_ENTER, 0);
    sccEmitSymbolOperand(sccIntConstant(albl[i].lbl_slByteCount));
  }
  // Without this the code that follows would overwrite the state's body from a label on.
  _vm_slIP = slEnd;
  sccPopScope();
}

void sccCompileBody(const CPendingFunctionBody &pfb) {
  CCompilationState &cs = sccGetState();
  CMetaGlobal *pmg = pfb.pfb_pmgFunction;
  if (pmg == nullptr) return;
  CDataType *pdtFunction = pmg->mg_dtrType.Resolve();
  const INDEX iKind = pfb.pfb_iKind;
  CDataType *pdtOwner = OwnerOf(pdtFunction, iKind);
  CDataType *pdtClass = nullptr;
  if (pdtOwner != nullptr) {
    // The type registered under the owner's name is preferred. The comparison below is by pointer,
    // so bodies of one class share a scope only if they arrive at the same type object.
    pdtClass = scrFindDataType(pdtOwner->GetName());
    if (pdtClass == nullptr) pdtClass = pdtOwner;
    if (sccTypeKind(pdtClass) == DTT_STRUCT && pdtClass != cs.cs_pdtCurrentClass) {
      CloseClassScope();
      sccPushScope();
      ClassScopeOpen() = TRUE;
      sccDeclareClassScope(CDataTypeRef(pdtClass));
    }
    // Set after CloseClassScope, which resets it to null.
    cs.cs_pdtCurrentClass = pdtClass;
  } else {
    CloseClassScope();
    // Declared outside the body's scope, so the name remains for the bodies that follow.
    sccDeclareName(pdtFunction != nullptr ? pdtFunction->GetName() : IDENT(), SYK_CODE, pdtFunction);
  }

  sccPushScope();
  // The depth includes the scope just pushed. The loops at the end pop down to below it, which
  // removes the body's scope and leaves the class scope open.
  const INDEX iBodyDepth = sccGetScopeDepth();
  try {
    if (iKind == BDK_STATE) sccDeclareStateRecordMembers(pdtFunction);
    INDEX iThis = -1;
    CDataType *pdtBase = BaseOf(pdtClass);
    if (pdtClass != nullptr) {
      iThis = DeclareThis(pdtClass);
      if (pdtBase != nullptr) {
        sccMakePointerType(pdtBase);
        DeclareObject(SuperName(), SYK_SUPER, pdtBase);
      }
    }

    const SLONG slEntry = _vm_slIP;
    pmg->mg_slScriptCodePos = slEntry;
    // A state has no placeholder here, as sccBeginStateBody emits one at its first label.
    if (iKind != BDK_STATE) sccEmitOpcode(SCC_ENTRY_PLACEHOLDER, SCC_ENTRY_OPERAND_BYTES);
    _vm_slSP = 0;
    // The base comes before the prologue, so that the class type stored there is this class's
    // while the rest of the constructor runs.
    if (iKind == BDK_CONSTRUCTOR && pdtBase != nullptr) sccEmitConstructDestruct(pdtBase, iThis, CSM_CONSTRUCT);

    switch (iKind) {
      case BDK_CONSTRUCTOR:
      case BDK_DESTRUCTOR: sccEmitSpecialPrologue(pdtClass, pfb); break;
      case BDK_STATE:
        sccBeginStateBody(pdtFunction);
        cs.cs_pdtCurrentState = pdtFunction;
        break;
      case BDK_FUNCTION: sccDeclareFrame(pdtFunction, pfb); break;
      case BDK_LATENT:
        sccDeclareFrame(pdtFunction, pfb);
        cs.cs_pdtLatentOwner = static_cast<CDataType_Function *>(pdtFunction)->dtfn_dtrOwner.Resolve();
        break;
    }

    sccCompileBlock(pfb.pfb_ppnBody);

    if (iKind == BDK_DESTRUCTOR && pdtBase != nullptr) {
      const INDEX iUsed = sccFindUsedDataType(pdtBase);
      // A base that is not among the used types has no index to store, but is still destroyed
      // below.
      if (iUsed >= 0) {
        EmitStoreClassType(pdtBase, iUsed);
        // The state belonged to the class being destroyed; the base's
        // destructor must not be looked up in it.
        const SWORD swState = SWORD(sccGetAdapterDataOffset(pdtBase) + SLONG(sizeof(void *)));
        sccEmitOpcode(OP_LCSI, 0);
        sccEmitMemberOperand(&swState);
        sccEmitSymbolOperand(sccIntConstant(iUsed));
        sccEmitSymbolOperand(sccIntConstant(-1));
      }
      sccEmitConstructDestruct(pdtBase, iThis, CSM_DESTRUCT);
    }
    if (iKind == BDK_FUNCTION) sccCheckReturn(pdtFunction, pfb);
    if (iKind == BDK_LATENT) {
      sccPopScope();
      cs.cs_iPrimaryScopeDepth = -1;
    }

    // A frame keeps the stack slot-aligned, so that the next frame's objects
    // lie aligned as they do in this one.
    _vm_slSP = (_vm_slSP + VM_SLOT_SIZE - 1) / VM_SLOT_SIZE * VM_SLOT_SIZE;
    const SLONG slFrame = _vm_slSP;
    const INDEX iFrame = sccIntConstant(slFrame);
    if (iKind == BDK_STATE) {
      sccEndStateBody(pdtFunction);
    } else {
      const SLONG slEnd = _vm_slIP;
      // Goes back over the placeholder. Both entry instructions have two operands, which fill
      // exactly the bytes reserved; a third would run into the body's first instruction.
      _vm_slIP = slEntry;
      if (pdtFunction->dt_ulFlags & (DTF_RPC | DTF_SERVER)) {
        const INDEX iSlot = sccFindFunctionIndex(pdtFunction->GetName().GetText(), cs.cs_pdtCurrentClass);
        sccEmitInstruction(OP_CALL_ENTER_RPC, {iFrame, sccIntConstant(iSlot)});
      } else {
        sccEmitInstruction(OP_CALL_ENTER, {iFrame, sccIntConstant(-1)});
      }
      _vm_slIP = slEnd;
    }

    if (iKind == BDK_LATENT && IsRunPart(pfb)) {
      sccEmitLatentReturn();
    } else {
      sccEmitOpcode(OP_RET, 0);
      // The same rounded size that the entry instruction received, so entry and return agree on
      // the frame.
      sccEmitInlineOperand(&slFrame, 4);
    }
  } catch (...) {
    // The body's scopes close however it ends.
    while (sccGetScopeDepth() >= iBodyDepth) sccPopScope();
    // Reset here as on the normal path, or the next body would compile as if inside this latent or
    // state.
    cs.cs_pdtLatentOwner = nullptr;
    cs.cs_pdtCurrentState = nullptr;
    cs.cs_iPrimaryScopeDepth = -1;
    throw;
  }
  while (sccGetScopeDepth() >= iBodyDepth) sccPopScope();
  cs.cs_pdtLatentOwner = nullptr;
  cs.cs_pdtCurrentState = nullptr;
  cs.cs_iPrimaryScopeDepth = -1;
}

void sccCompilePendingBodies(void) {
  CCompilationState &cs = sccGetState();
  CloseClassScope();
  // Counted once, so a body queued while the loop runs is not compiled by it.
  const INDEX ctBodies = cs.cs_apfbPendingBodies.Count();
  auto BlockOf = [&](INDEX iBody) { return iBody < ctBodies ? cs.cs_apfbPendingBodies[iBody].pfb_ppnBody : nullptr; };
  for (INDEX i = 0; i < ctBodies; i++) {
    const CPendingFunctionBody pfb = cs.cs_apfbPendingBodies[i];
    // The next three blocks are handed over before this body is compiled. With 5 bodies and i = 3,
    // the first is the last body's block and the other two are null.
    sccStartBodyPrefetch(BlockOf(i + 1), BlockOf(i + 2), BlockOf(i + 3));
    cs.cs_iSourceIndex = pfb.pfb_iSourceIndex;
    cs.cs_bNative = FALSE;
    try {
      sccCompileBody(pfb);
    } catch (CException &) {
      // Reported and counted; the next body follows.
    }
  }
  sccEndBodyPrefetch();
  sccEmitOpcode(OP_END, 0);
  CloseClassScope();
}
