#pragma once
// Decoding the machine's instructions. An instruction is a 16-bit opcode, a
// 16-bit operand-kind word (four bits per operand, operand i in bits 4i to
// 4i+3) and its operands, packed without alignment, little-endian. Every
// operand denotes the address of a cell:
//
//   kind size  address
//   1    1     stack + FP + signed 8-bit d
//   2    2     stack + FP + signed 16-bit d
//   3    2     stack + FP + s, s the SLONG held at stack + FP + d
//   4    4     constant pool + unsigned 32-bit offset
//   5    4     the pointer held at stack + FP + signed 32-bit d
//   6    4     the storage of data instance i
//   7    2     this (the word at FP - 3 slots) + signed 16-bit d
//   8    2     the pointer held at stack + FP + signed 16-bit d
//   9    2     string constant i (a CString cell)
//   10   2     identifier constant i (an IDENT cell)
//   0, 11 to 15: invalid.
//
// Code comes from disk without a verifier, so decoding checks everything it
// reads against what holds it: the instruction and its operands against the
// module's code, constant-table indices against their tables, frame and
// constant-pool cells (of the width the handler asks for) against the stack
// and the pool. A violation throws, which ends the run. A null address (a
// null pointer in a frame cell, a null this, a data instance without
// storage) is reported and replaced by a scratch cell, and the run goes on.

#include <cstring>

#include "core/meta/script/script_stack.h"
#include "engine/script/script_module.h"

// The decoder runs for every operand of every instruction: its common paths
// are inlined into each handler.
#define VM_DECODE_INLINE inline __attribute__((always_inline))

// Bytes of each scratch area.
constexpr INDEX VM_SCRATCH_SIZE = 1024;
extern UBYTE _vm_aubReadScratch[VM_SCRATCH_SIZE];
extern UBYTE _vm_aubWriteScratch[VM_SCRATCH_SIZE];

// Reads the opcode at _vm_slIP, sets the kind word's position and advances
// past the instruction head. Throws when the head does not lie in the code.
VM_DECODE_INLINE BOOL vmFetchOpcode(UWORD &uwOpcode);
// The same out of line, where the head is out of the code or no module runs.
BOOL vmFetchOpcodeFully(UWORD &uwOpcode);
// Decodes the next operand into the address of a cell of ctBytes bytes
// (0 when the width is given later, as for blocks; see vmCheckBlock).
// Throws on an invalid kind or an access outside code, tables or stack.
VM_DECODE_INLINE BOOL vmDecodeOperand(void *&pvAddress, INDEX ctBytes);
// Every kind, every check; vmDecodeOperand takes it for all but the common
// frame and constant operands.
BOOL vmDecodeOperandFully(void *&pvAddress, INDEX ctBytes);
// As vmDecodeOperand; a null address is reported ("Read access on an invalid
// pointer detected.\n") and replaced by the read scratch area, giving FALSE.
VM_DECODE_INLINE BOOL vmGetReadOperand(void *&pvAddress, INDEX ctBytes);
// The same for writing, with the write scratch area.
VM_DECODE_INLINE BOOL vmGetWriteOperand(void *&pvAddress, INDEX ctBytes);
// Reports a null operand and puts the scratch area in its place.
BOOL vmSubstituteNullRead(void *&pvAddress);
BOOL vmSubstituteNullWrite(void *&pvAddress);
// Throws unless ctBytes bytes from the address stay inside the area the
// address lies in (stack, scratch area, constant pool); memory outside these
// belongs to objects and is not checked.
void vmCheckBlock(const void *pv, SQUAD sqBytes);

// What the fetch learned of the current instruction, so that decoding its
// operands need not look at the module again: the module and kind word it
// belongs to, the code, the kinds and where the instruction ends. Decoding
// trusts it only while the module and kind-word position are still those.
struct CVMFetched {
  const CScriptModule *vf_pscm = nullptr;
  const UBYTE *vf_pubCode = nullptr;
  SLONG vf_slKindWord = -1;
  SLONG vf_slEnd = -1;
  UWORD vf_uwKinds = 0;
};
extern CVMFetched _vm_vfFetched;
// Bytes of an operand of each kind; 0 for the invalid kinds.
constexpr UBYTE VM_KIND_SIZES[16] = {0, 1, 2, 2, 4, 4, 4, 2, 2, 2, 2, 0, 0, 0, 0, 0};

VM_DECODE_INLINE BOOL vmFetchOpcode(UWORD &uwOpcode) {
  const CScriptModule *pscm = _vm_pscmCurrent;
  const SLONG slIP = _vm_slIP;
  if (pscm == nullptr || slIP < 0 || SQUAD(slIP) + 4 > pscm->scm_aubCode.ssa_ctUsed) {
    return vmFetchOpcodeFully(uwOpcode);
  }
  const UBYTE *pubCode = pscm->scm_aubCode.ssa_saStorage.sa_pArray;
  UWORD uwKinds;
  memcpy(&uwOpcode, pubCode + slIP, 2);
  memcpy(&uwKinds, pubCode + slIP + 2, 2);
  const SLONG slEnd = slIP + 4 + VM_KIND_SIZES[uwKinds & 0xF] + VM_KIND_SIZES[(uwKinds >> 4) & 0xF] +
                      VM_KIND_SIZES[(uwKinds >> 8) & 0xF] + VM_KIND_SIZES[uwKinds >> 12];
  _vm_vfFetched = {pscm, pubCode, slIP + 2, slEnd <= pscm->scm_aubCode.ssa_ctUsed ? slEnd : -1, uwKinds};
  _vm_slKindWord = slIP + 2;
  _vm_slIP = slIP + 4;
  _vm_ubOperand = 0;
  return TRUE;
}

// Frame cells of kinds 1 and 2 and pool constants are most operands; they
// are decoded here, with the same checks, and the rest out of line.
VM_DECODE_INLINE BOOL vmDecodeOperand(void *&pvAddress, INDEX ctBytes) {
  const CVMFetched &vf = _vm_vfFetched;
  const INDEX iOperand = _vm_ubOperand;
  const SLONG slIP = _vm_slIP;
  if (vf.vf_pscm != _vm_pscmCurrent || vf.vf_slKindWord != _vm_slKindWord || iOperand >= 4 || slIP < 0) {
    return vmDecodeOperandFully(pvAddress, ctBytes);
  }
  const INDEX iKind = (vf.vf_uwKinds >> (4 * iOperand)) & 0xF;
  const INDEX ctSize = VM_KIND_SIZES[iKind];
  // The operand must lie inside the instruction, which lies inside the code.
  if (slIP + ctSize > vf.vf_slEnd) return vmDecodeOperandFully(pvAddress, ctBytes);
  const UBYTE *pubOperand = vf.vf_pubCode + slIP;
  SQUAD sqOffset;
  if (iKind == 1) {
    sqOffset = SQUAD(_vm_slFP) + SBYTE(*pubOperand);
  } else if (iKind == 2) {
    SWORD sw;
    memcpy(&sw, pubOperand, 2);
    sqOffset = SQUAD(_vm_slFP) + sw;
  } else if (iKind == 4) {
    ULONG ul;
    memcpy(&ul, pubOperand, 4);
    const CStaticStackArray<UBYTE> &aubPool = vf.vf_pscm->scm_aubConstants;
    if (SQUAD(ul) + ctBytes > aubPool.ssa_ctUsed) return vmDecodeOperandFully(pvAddress, ctBytes);
    pvAddress = aubPool.ssa_saStorage.sa_pArray + ul;
    _vm_slIP = slIP + 4;
    _vm_ubOperand = UBYTE(iOperand + 1);
    return TRUE;
  } else {
    return vmDecodeOperandFully(pvAddress, ctBytes);
  }
  UBYTE *pubStack = _vm_aubStack;
  if (sqOffset < 0 || sqOffset + ctBytes > VM_STACK_SIZE || pubStack == nullptr) {
    return vmDecodeOperandFully(pvAddress, ctBytes);
  }
  pvAddress = pubStack + sqOffset;
  _vm_slIP = slIP + ctSize;
  _vm_ubOperand = UBYTE(iOperand + 1);
  return TRUE;
}

VM_DECODE_INLINE BOOL vmGetReadOperand(void *&pvAddress, INDEX ctBytes) {
  vmDecodeOperand(pvAddress, ctBytes);
  return pvAddress != nullptr ? TRUE : vmSubstituteNullRead(pvAddress);
}
VM_DECODE_INLINE BOOL vmGetWriteOperand(void *&pvAddress, INDEX ctBytes) {
  vmDecodeOperand(pvAddress, ctBytes);
  return pvAddress != nullptr ? TRUE : vmSubstituteNullWrite(pvAddress);
}

// Typed operands.
template <class T> VM_DECODE_INLINE T *vmReadOperand(void) {
  void *pv;
  vmGetReadOperand(pv, INDEX(sizeof(T)));
  return static_cast<T *>(pv);
}
template <class T> VM_DECODE_INLINE T *vmWriteOperand(void) {
  void *pv;
  vmGetWriteOperand(pv, INDEX(sizeof(T)));
  return static_cast<T *>(pv);
}
// Unaligned loads and stores of a cell.
template <class T> inline T vmLoad(const void *pv) {
  T t;
  memcpy(&t, pv, sizeof(T));
  return t;
}
template <class T> inline void vmStore(void *pv, const T &t) { memcpy(pv, &t, sizeof(T)); }
template <class T> VM_DECODE_INLINE T vmReadValue(void) { return vmLoad<T>(vmReadOperand<T>()); }

// Entries of the current module's tables that operands name by index; an
// index outside its table throws, as for broken code.
CDataType *vmGetUsedType(SQUAD sqIndex);
CDataType *vmGetExternalType(SQUAD sqIndex);
CMetaGlobal *vmGetDataInstance(SQUAD sqIndex);
CMetaGlobal *vmGetModuleFunction(SQUAD sqIndex);
// The data types of two combined type references: bit 31 set names the
// external-type table, with the index in bits 0 to 30; clear, the used-type
// table.
void vmResolveTypeReferences(ULONG ulFirst, ULONG ulSecond, CDataType *&pdtFirst, CDataType *&pdtSecond);
