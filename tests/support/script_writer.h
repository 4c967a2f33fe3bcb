#pragma once
// Writes script machine code into a module for tests: instructions with
// their operand kinds, numeric constants in the pool, string and identifier
// constants, and branches to labels placed later. Header-only, so that only
// the engine's tests that include it need the engine.

#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/meta/script/script_stack.h"
#include "engine/script/opcodes.h"
#include "engine/script/script_module.h"
#include "engine/script/script_vm.h"

namespace ScriptWriter {

// An operand: its kind and the bytes it stores.
struct Operand {
  INDEX op_iKind = 0;
  std::vector<UBYTE> op_aubBytes;
};

template <class T> inline std::vector<UBYTE> Bytes(T t) {
  std::vector<UBYTE> aub(sizeof(T));
  memcpy(aub.data(), &t, sizeof(T));
  return aub;
}

// A frame cell at FP + d: the short form when d fits a byte.
inline Operand Frame(SLONG slOffset) {
  if (slOffset >= -128 && slOffset <= 127) return {1, Bytes(SBYTE(slOffset))};
  return {2, Bytes(SWORD(slOffset))};
}
inline Operand FrameWide(SLONG slOffset) { return {2, Bytes(SWORD(slOffset))}; }
inline Operand FrameReference(SLONG slOffset) { return {3, Bytes(SWORD(slOffset))}; }
inline Operand Pool(ULONG ulOffset) { return {4, Bytes(ulOffset)}; }
inline Operand Indirect(SLONG slOffset) { return {5, Bytes(slOffset)}; }
inline Operand Instance(ULONG ulIndex) { return {6, Bytes(ulIndex)}; }
inline Operand Member(SLONG slOffset) { return {7, Bytes(SWORD(slOffset))}; }
inline Operand PointerSlot(SLONG slOffset) { return {8, Bytes(SWORD(slOffset))}; }
inline Operand StringConstant(SLONG slIndex) { return {9, Bytes(SWORD(slIndex))}; }
inline Operand IdentConstant(SLONG slIndex) { return {10, Bytes(SWORD(slIndex))}; }
// Any kind with any bytes, for broken code.
inline Operand Raw(INDEX iKind, std::vector<UBYTE> aub) { return {iKind, std::move(aub)}; }

class CWriter {
public:
  CScriptModule &w_scm;

  // A module whose code is empty starts with OP_END at position 0.
  explicit CWriter(CScriptModule &scm) : w_scm(scm) {
    if (scm.GetCodeSize() == 0) Emit(OP_END, {});
  }

  SLONG Position(void) const { return w_scm.GetCodeSize(); }

  // Appends the instruction; returns its position.
  SLONG Emit(EOpcode op, std::initializer_list<Operand> aop) {
    const SLONG slPos = Position();
    UWORD uwKinds = 0;
    INDEX i = 0;
    for (const Operand &o : aop) uwKinds = UWORD(uwKinds | (o.op_iKind << (4 * i++)));
    Append(Bytes(UWORD(op)));
    Append(Bytes(uwKinds));
    for (const Operand &o : aop) Append(o.op_aubBytes);
    return slPos;
  }

  void Append(const std::vector<UBYTE> &aub) {
    for (UBYTE ub : aub) w_scm.scm_aubCode.Push(ub);
  }

  // Constants in the pool; the operand that addresses them.
  template <class T> Operand Constant(T t) {
    const ULONG ulOffset = ULONG(w_scm.scm_aubConstants.Count());
    for (UBYTE ub : Bytes(t)) w_scm.scm_aubConstants.Push(ub);
    return Pool(ulOffset);
  }
  Operand String(const char *strText) {
    w_scm.scm_astrStrings.Push(CString(strText));
    return StringConstant(w_scm.scm_astrStrings.Count() - 1);
  }
  Operand Ident(const char *strText) {
    w_scm.scm_aidIdents.Push(IDENT::FromText(strText));
    return IdentConstant(w_scm.scm_aidIdents.Count() - 1);
  }

  // A branch whose displacement constant is set when the label is placed.
  struct Label {
    ULONG l_ulConstant = 0;  // pool offset of the displacement
    SLONG l_slAfter = 0;     // position after the branch instruction
  };
  Label Branch(EOpcode op, std::initializer_list<Operand> aopCondition) {
    Label l;
    Operand opDisplacement = Constant(SLONG(0));
    l.l_ulConstant = ULONG(w_scm.scm_aubConstants.Count() - 4);
    std::vector<Operand> aop(aopCondition);
    aop.push_back(opDisplacement);
    if (aop.size() == 1) {
      Emit(op, {aop[0]});
    } else {
      Emit(op, {aop[0], aop[1]});
    }
    l.l_slAfter = Position();
    return l;
  }
  // Makes the branch go to the position (the current one by default).
  void Place(const Label &l, SLONG slTarget = -1) {
    if (slTarget < 0) slTarget = Position();
    const SLONG slDisplacement = slTarget - l.l_slAfter;
    memcpy(w_scm.scm_aubConstants.ssa_saStorage.sa_pArray + l.l_ulConstant, &slDisplacement, 4);
  }
};

// Runs the module's code from the position as a fresh run.
inline void RunAt(CScriptModule &scm, SLONG slPos) {
  _vm_pscmCurrent = &scm;
  _vm_slIP = slPos;
  vmGetScriptVM()->Run();
}

// Saves the machine's registers and flags and puts them back.
class CSavedMachine {
public:
  CSavedMachine(void)
      : sm_slSP(_vm_slSP),
        sm_slFP(_vm_slFP),
        sm_slIP(_vm_slIP),
        sm_pscm(_vm_pscmCurrent),
        sm_bEnd(_vm_bEnd),
        sm_bSuspend(_vm_bSuspend),
        sm_bHalted(_vm_bHalted),
        sm_bQuiet(_vm_bQuietPrint) {}
  ~CSavedMachine(void) {
    _vm_slSP = sm_slSP;
    _vm_slFP = sm_slFP;
    _vm_slIP = sm_slIP;
    _vm_pscmCurrent = sm_pscm;
    _vm_bEnd = sm_bEnd;
    _vm_bSuspend = sm_bSuspend;
    _vm_bHalted = sm_bHalted;
    _vm_bQuietPrint = sm_bQuiet;
  }
  CSavedMachine(const CSavedMachine &) = delete;
  CSavedMachine &operator=(const CSavedMachine &) = delete;

private:
  SLONG sm_slSP, sm_slFP, sm_slIP;
  CScriptModule *sm_pscm;
  BOOL sm_bEnd, sm_bSuspend, sm_bHalted, sm_bQuiet;
};

}  // namespace ScriptWriter
