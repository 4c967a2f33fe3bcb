/*
 * Decodes script instructions into operand addresses and looks up entries of the running module's
 * tables. vmFetchOpcodeFully comes first: it reads the opcode, notes where the kind word lies and
 * resets the operand counter; each vmDecodeOperandFully then takes the next operand, so operands
 * have to be decoded in order. The position, kind word and counter are shared globals of the
 * virtual machine. Bad code, indices and stack ranges end in exceptions, while a null address is
 * passed on and can be swapped for a scratch buffer.
 */
#include "engine/script/bytecode.h"

#include "core/errors/exception.h"
#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/meta/types/meta_global.h"
#include "engine/script/script_vm.h"

// Reads and writes have separate buffers, so what a script writes through null does not turn up
// when it reads through null.
UBYTE _vm_aubReadScratch[VM_SCRATCH_SIZE] = {};
UBYTE _vm_aubWriteScratch[VM_SCRATCH_SIZE] = {};
CVMFetched _vm_vfFetched;

namespace {

CScriptModule &CurrentModule(void) {
  if (_vm_pscmCurrent == nullptr) excThrowF(strTranslate("ZODUScript.NoModule=No script module to run."));
  return *_vm_pscmCurrent;
}

[[noreturn]] void ThrowCodeEnds(SLONG slPos) {
  excThrowF(strTranslate("ZODUScript.CodeEnds=Script code ends inside the instruction at %1."), strFmt(slPos, "#08X"));
}

template <class T> T ReadCode(CScriptModule &scm, SLONG slPos) { return vmLoad<T>(scm.GetCode() + slPos); }

// The frame cell at FP + d of ctBytes bytes, checked against the stack.
UBYTE *FrameCell(SQUAD sqDisplacement, INDEX ctBytes) {
  // Added in the wider type, so that an extreme displacement is caught by the check instead of
  // wrapping round.
  const SQUAD sqOffset = SQUAD(_vm_slFP) + sqDisplacement;
  vmCheckStackRange(sqOffset, ctBytes);
  return _vm_aubStack + sqOffset;
}

void *HeldPointer(SQUAD sqDisplacement) { return vmLoad<void *>(FrameCell(sqDisplacement, VM_SLOT_SIZE)); }

[[noreturn]] void ThrowTableIndex(const char *strTable, SQUAD sqIndex) {
  excThrowF(strTranslate("ZODUScript.TableIndex=Script code refers to %1 %2, which does not exist."), strTable,
            sqIndex);
}

// TRUE when the address was not null; otherwise logs, dumps the stack, points the address at the
// scratch buffer and returns FALSE, so execution can go on.
BOOL SubstituteNull(void *&pvAddress, UBYTE *pubScratch, const char *strMessage) {
  if (pvAddress != nullptr) return TRUE;
  conError(strMessage);
  vmDumpStackOnError();
  pvAddress = pubScratch;
  return FALSE;
}
}  // namespace

// Measures blocks that start in the stack, a scratch buffer or the constant pool; a start anywhere
// else has no bounds known here and returns. With 8 bytes left in the stack, a block of 16 throws.
void vmCheckBlock(const void *pv, SQUAD sqBytes) {
  const UBYTE *pub = static_cast<const UBYTE *>(pv);
  auto Inside = [&](const UBYTE *pubStart, SQUAD sqSize) {
    if (pubStart == nullptr || pub < pubStart || pub > pubStart + sqSize) return FALSE;
    if (sqBytes < 0 || (pub - pubStart) + sqBytes > sqSize) {
      excThrowF(strTranslate("ZODUScript.BlockOutside=A block of %1 bytes leaves the memory it starts in."), sqBytes);
    }
    return TRUE;
  };
  if (Inside(_vm_aubStack, VM_STACK_SIZE)) return;
  if (Inside(_vm_aubReadScratch, VM_SCRATCH_SIZE)) return;
  if (Inside(_vm_aubWriteScratch, VM_SCRATCH_SIZE)) return;
  if (_vm_pscmCurrent != nullptr) {
    CStaticStackArray<UBYTE> &aub = _vm_pscmCurrent->scm_aubConstants;
    Inside(aub.ssa_saStorage.sa_pArray, aub.Count());
  }
}

BOOL vmFetchOpcodeFully(UWORD &uwOpcode) {
  CScriptModule &scm = CurrentModule();
  if (_vm_slIP < 0 || SQUAD(_vm_slIP) + 4 > scm.GetCodeSize()) ThrowCodeEnds(_vm_slIP);
  uwOpcode = ReadCode<UWORD>(scm, _vm_slIP);
  // Opcode and kind word take two bytes each: from position 100 the kinds lie at 102 and the
  // operands start at 104.
  _vm_slKindWord = _vm_slIP + 2;
  _vm_slIP += 4;
  _vm_ubOperand = 0;
  return TRUE;
}

BOOL vmDecodeOperandFully(void *&pvAddress, INDEX ctBytes) {
  CScriptModule &scm = CurrentModule();
  const SLONG slStart = _vm_slKindWord - 2;
  if (_vm_ubOperand >= 4 || _vm_slKindWord < 0 || SQUAD(_vm_slKindWord) + 2 > scm.GetCodeSize()) {
    ThrowCodeEnds(slStart);
  }
  const UWORD uwKinds = ReadCode<UWORD>(scm, _vm_slKindWord);
  // Four bits per operand, lowest first: 0x0021 gives kind 1 for operand 0 and kind 2 for operand
  // 1, and there is room for four.
  const INDEX iKind = (uwKinds >> (4 * _vm_ubOperand)) & 0xF;
  // Bytes the operand takes up in the code, not the ctBytes it addresses; 0 marks a kind that does
  // not exist.
  const INDEX ctSize = VM_KIND_SIZES[iKind];
  if (ctSize == 0) {
    excThrowF(strTranslate("ZODUScript.OperandKind=Invalid operand kind %1 in the instruction at %2."), iKind,
              strFmt(slStart, "#08X"));
  }
  if (_vm_slIP < 0 || SQUAD(_vm_slIP) + ctSize > scm.GetCodeSize()) ThrowCodeEnds(slStart);

  void *pv = nullptr;
  switch (iKind) {
    case 1: pv = FrameCell(ReadCode<SBYTE>(scm, _vm_slIP), ctBytes); break;
    case 2: pv = FrameCell(ReadCode<SWORD>(scm, _vm_slIP), ctBytes); break;
    case 3: {
      // The cell holds a displacement, again from FP: with FP 1000 and a cell value of -16 the
      // operand is at 984.
      const SLONG slHeld = vmLoad<SLONG>(FrameCell(ReadCode<SWORD>(scm, _vm_slIP), 4));
      pv = FrameCell(slHeld, ctBytes);
      break;
    }
    case 4: {
      const ULONG ulOffset = ReadCode<ULONG>(scm, _vm_slIP);
      if (SQUAD(ulOffset) + ctBytes > scm.scm_aubConstants.Count()) ThrowTableIndex("constant", ulOffset);
      pv = scm.scm_aubConstants.ssa_saStorage.sa_pArray + ulOffset;
      break;
    }
    case 5: pv = HeldPointer(ReadCode<SLONG>(scm, _vm_slIP)); break;
    case 6: {
      const ULONG ulIndex = ReadCode<ULONG>(scm, _vm_slIP);
      if (SQUAD(ulIndex) >= scm.scm_apmgDataInstances.Count()) ThrowTableIndex("data instance", ulIndex);
      const CMetaGlobal *pmg = scm.scm_apmgDataInstances[INDEX(ulIndex)];
      // A null entry gives a null address, not an exception.
      pv = pmg != nullptr ? pmg->mg_pvAddress : nullptr;
      break;
    }
    case 7: {
      // A null this gives no cell, whatever the offset.
      UBYTE *pubThis = static_cast<UBYTE *>(HeldPointer(-3 * SQUAD(VM_SLOT_SIZE)));
      pv = pubThis != nullptr ? pubThis + ReadCode<SWORD>(scm, _vm_slIP) : nullptr;
      break;
    }
    case 8: pv = HeldPointer(ReadCode<SWORD>(scm, _vm_slIP)); break;
    case 9: {
      const SWORD swIndex = ReadCode<SWORD>(scm, _vm_slIP);
      if (swIndex < 0 || swIndex >= scm.scm_astrStrings.Count() || ctBytes > VM_SLOT_SIZE) {
        ThrowTableIndex("string constant", swIndex);
      }
      // The address is that of the table entry, so no more than a slot may be read from it.
      pv = &scm.scm_astrStrings[swIndex];
      break;
    }
    case 10: {
      const SWORD swIndex = ReadCode<SWORD>(scm, _vm_slIP);
      if (swIndex < 0 || swIndex >= scm.scm_aidIdents.Count() || ctBytes > VM_SLOT_SIZE) {
        ThrowTableIndex("identifier constant", swIndex);
      }
      pv = &scm.scm_aidIdents[swIndex];
      break;
    }
  }
  // Pointers may lead back into the stack or the pool; what they reach
  // there must stay inside.
  if (pv != nullptr && (iKind == 5 || iKind == 7 || iKind == 8)) vmCheckBlock(pv, ctBytes);
  pvAddress = pv;
  // Moved on last, so a throw leaves position and counter at this operand.
  _vm_slIP += ctSize;
  _vm_ubOperand++;
  return TRUE;
}

BOOL vmSubstituteNullRead(void *&pvAddress) {
  return SubstituteNull(pvAddress, _vm_aubReadScratch, "Read access on an invalid pointer detected.\n");
}

BOOL vmSubstituteNullWrite(void *&pvAddress) {
  return SubstituteNull(pvAddress, _vm_aubWriteScratch, "Write access on an invalid pointer detected.\n");
}

namespace {
// Rejects a negative index or one past the end; a null entry is returned as it is.
template <class T> T *TableEntry(CStaticStackArray<T *> &a, SQUAD sqIndex, const char *strTable) {
  if (sqIndex < 0 || sqIndex >= a.Count()) ThrowTableIndex(strTable, sqIndex);
  return a[INDEX(sqIndex)];
}
CScriptModule &RunningModule(void) {
  if (_vm_pscmCurrent == nullptr) excThrowF(strTranslate("ZODUScript.NoModule=No script module to run."));
  return *_vm_pscmCurrent;
}
}  // namespace

CDataType *vmGetUsedType(SQUAD sqIndex) { return TableEntry(RunningModule().scm_apdtUsedTypes, sqIndex, "used type"); }
CDataType *vmGetExternalType(SQUAD sqIndex) {
  return TableEntry(RunningModule().scm_apdtExternalTypes, sqIndex, "external type");
}
CMetaGlobal *vmGetDataInstance(SQUAD sqIndex) {
  return TableEntry(RunningModule().scm_apmgDataInstances, sqIndex, "data instance");
}
CMetaGlobal *vmGetModuleFunction(SQUAD sqIndex) {
  return TableEntry(RunningModule().scm_apmgFunctions, sqIndex, "function");
}
