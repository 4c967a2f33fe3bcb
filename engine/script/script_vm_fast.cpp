// The run loop. The instructions that ordinary code executes most run here
// with the machine's registers in locals and each opcode dispatched through
// a table of labels straight to the next. Such an instruction decodes its
// operands with the checks the handlers' decoding makes and executes only
// when every check passes; it cannot fail, report or throw. Every other
// instruction, and every one that would not pass, goes to its handler in the
// opcode table with the registers written back first: whatever the
// handlers see, report, throw or leave behind is what a loop of handler
// calls would give, and so are the instruction count and the registers when
// the run ends (its last instruction is always a handler's).

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/meta/types/meta_global.h"
#include "engine/script/bytecode.h"
#include "engine/script/opcodes_operations.h"
#include "engine/script/script_vm.h"

using namespace VMOps;

namespace {
// What the short path keeps in registers; written back before any handler
// runs.
struct CFastRegisters {
  const UBYTE *fr_pubCode;
  UBYTE *fr_pubStack;
  SLONG fr_slIP;
  SLONG fr_slFP;
  SLONG fr_slSP;
};

// What it reads of the running module, loaded again after every handler (a
// handler may switch modules, and a nested run loads its own).
struct CFastModule {
  CScriptModule *fm_pscm;
  SLONG fm_slLastHead;  // the last position where an instruction head fits
  const UBYTE *fm_pubPool;
  SQUAD fm_ctPool;
};
CFastModule _vm_fmRunning;

#define VM_FAST inline __attribute__((always_inline))
#define VM_FAST_LAMBDA __attribute__((always_inline))

template <class T> VM_FAST T Load(const void *pv) {
  T t;
  memcpy(&t, pv, sizeof(T));
  return t;
}
template <class T> VM_FAST void Store(void *pv, T t) { memcpy(pv, &t, sizeof(T)); }

// Whether an address a pointer operand gives lies where the handlers check
// that a cell stays inside (the stack, the scratch areas, the pool); such
// rare cells are left to them.
BOOL InCheckedArea(const UBYTE *pubStack, const UBYTE *pub) {
  const uintptr_t u = uintptr_t(pub);
  const auto Within = [u](const void *pvStart, SQUAD sqSize) {
    return pvStart != nullptr && u >= uintptr_t(pvStart) && u - uintptr_t(pvStart) <= UQUAD(sqSize);
  };
  return Within(pubStack, VM_STACK_SIZE) || Within(_vm_aubReadScratch, VM_SCRATCH_SIZE) ||
         Within(_vm_aubWriteScratch, VM_SCRATCH_SIZE) || Within(_vm_fmRunning.fm_pubPool, _vm_fmRunning.fm_ctPool);
}

// ctBytes at the stack offset, or null when they leave the stack.
VM_FAST UBYTE *StackCell(UBYTE *pubStack, SQUAD sqOffset, INDEX ctBytes) {
  if (UQUAD(sqOffset) > UQUAD(VM_STACK_SIZE - ctBytes)) return nullptr;
  return pubStack + sqOffset;
}

// The pointer a frame cell holds, when it is no null and leads outside the
// checked areas.
UBYTE *HeldPointer(UBYTE *pubStack, SLONG slFP, SQUAD sqDisplacement, SQUAD sqAdd) {
  const UBYTE *pubCell = StackCell(pubStack, SQUAD(slFP) + sqDisplacement, VM_SLOT_SIZE);
  if (pubCell == nullptr) return nullptr;
  UBYTE *pub = Load<UBYTE *>(pubCell);
  if (pub == nullptr) return nullptr;
  pub += sqAdd;
  return InCheckedArea(pubStack, pub) ? nullptr : pub;
}

// Operands of the other kinds: wide frame cells and the pointer kinds 5, 7
// and 8, out of the common path's way; null for the kinds left to the
// handlers.
__attribute__((noinline, cold)) UBYTE *OtherOperand(UBYTE *pubStack, SLONG slFP, ULONG uKind, const UBYTE *pub,
                                                    INDEX ctBytes) {
  switch (uKind) {
    case 2: return StackCell(pubStack, SQUAD(slFP) + Load<SWORD>(pub), ctBytes);
    case 5: return HeldPointer(pubStack, slFP, Load<SLONG>(pub), 0);
    case 7: return HeldPointer(pubStack, slFP, -3 * SQUAD(VM_SLOT_SIZE), Load<SWORD>(pub));
    case 8: return HeldPointer(pubStack, slFP, Load<SWORD>(pub), 0);
    default: return nullptr;
  }
}

// The address of operand iOperand, advancing past it; null sends the
// instruction to its handler (an invalid kind, a cell outside the stack or
// the pool, a null pointer, a kind the short path leaves alone). With
// uKinds 0 the kinds are the instruction's; otherwise uKinds are the kinds
// (the caller has checked) and decoding is straight-line. Byte-offset frame
// cells and pool constants, most operands, come first.
template <ULONG uKinds, INDEX iOperand, INDEX ctBytes>
VM_FAST UBYTE *Operand(const CFastRegisters &r, UWORD uwKinds, const UBYTE *&pub) {
  constexpr ULONG uKnown = (uKinds >> (4 * iOperand)) & 0xF;
  const ULONG uKind = uKinds != 0 ? uKnown : (uwKinds >> (4 * iOperand)) & 0xF;
  if (uKind == 1) {
    const SQUAD sqOffset = SQUAD(r.fr_slFP) + SBYTE(*pub++);
    return StackCell(r.fr_pubStack, sqOffset, ctBytes);
  }
  if (uKind == 4) {
    const ULONG ul = Load<ULONG>(pub);
    pub += 4;
    if (SQUAD(ul) + ctBytes > _vm_fmRunning.fm_ctPool) return nullptr;
    return const_cast<UBYTE *>(_vm_fmRunning.fm_pubPool) + ul;
  }
  UBYTE *pubCell = OtherOperand(r.fr_pubStack, r.fr_slFP, uKind, pub, ctBytes);
  pub += VM_KIND_SIZES[uKind];
  return pubCell;
}

// Runs the instruction with its kinds known for the two commonest forms of
// the operands the instruction has (uMask covers them), else decoded as
// they come.
template <ULONG uMask, ULONG uFirst, ULONG uSecond, class Run> VM_FAST BOOL WithKinds(UWORD uwKinds, const Run &run) {
  const ULONG u = uwKinds & uMask;
  if (u == uFirst) return run(std::integral_constant<ULONG, uFirst>());
  if (u == uSecond) return run(std::integral_constant<ULONG, uSecond>());
  return run(std::integral_constant<ULONG, 0>());
}

// Whether the instruction at IP lies inside the code, its ctOperands
// operands of the kinds uKinds (0: of any kind, at most 4 bytes each).
template <ULONG uKinds, INDEX ctOperands> VM_FAST BOOL Fits(const CFastRegisters &r) {
  SLONG slOperandBytes = 4 * ctOperands;
  if constexpr (uKinds != 0) {
    slOperandBytes = 0;
    for (INDEX i = 0; i < ctOperands; i++) slOperandBytes += VM_KIND_SIZES[(uKinds >> (4 * i)) & 0xF];
  }
  return r.fr_slIP <= _vm_fmRunning.fm_slLastHead - slOperandBytes;
}

// First operand of the instruction at IP.
VM_FAST const UBYTE *Operands(const CFastRegisters &r) { return r.fr_pubCode + r.fr_slIP + 4; }
VM_FAST void EndInstruction(CFastRegisters &r, const UBYTE *pub) { r.fr_slIP = SLONG(pub - r.fr_pubCode); }

// ---- the instructions of the short path, each as its handler does it

// d = a op b
template <class T, T (*pfOp)(T, T)> VM_FAST BOOL FastBinary(CFastRegisters &r, UWORD uwKinds) {
  return WithKinds<0xFFF, 0x111, 0x411>(uwKinds, [&](auto k) VM_FAST_LAMBDA {
    if (!Fits<k, 3>(r)) return FALSE;
    const UBYTE *pub = Operands(r);
    UBYTE *pubD = Operand<k, 0, sizeof(T)>(r, uwKinds, pub);
    const UBYTE *pubA = Operand<k, 1, sizeof(T)>(r, uwKinds, pub);
    const UBYTE *pubB = Operand<k, 2, sizeof(T)>(r, uwKinds, pub);
    if (pubD == nullptr || pubA == nullptr || pubB == nullptr) return FALSE;
    Store(pubD, pfOp(Load<T>(pubA), Load<T>(pubB)));
    EndInstruction(r, pub);
    return TRUE;
  });
}

// d = op a
template <class T, T (*pfOp)(T, T)> VM_FAST BOOL FastUnary(CFastRegisters &r, UWORD uwKinds) {
  return WithKinds<0xFF, 0x11, 0x41>(uwKinds, [&](auto k) VM_FAST_LAMBDA {
    if (!Fits<k, 2>(r)) return FALSE;
    const UBYTE *pub = Operands(r);
    UBYTE *pubD = Operand<k, 0, sizeof(T)>(r, uwKinds, pub);
    const UBYTE *pubA = Operand<k, 1, sizeof(T)>(r, uwKinds, pub);
    if (pubD == nullptr || pubA == nullptr) return FALSE;
    const T a = Load<T>(pubA);
    Store(pubD, pfOp(a, a));
    EndInstruction(r, pub);
    return TRUE;
  });
}

// d = d op a
template <class T, T (*pfOp)(T, T)> VM_FAST BOOL FastCompound(CFastRegisters &r, UWORD uwKinds) {
  return WithKinds<0xFF, 0x11, 0x41>(uwKinds, [&](auto k) VM_FAST_LAMBDA {
    if (!Fits<k, 2>(r)) return FALSE;
    const UBYTE *pub = Operands(r);
    UBYTE *pubD = Operand<k, 0, sizeof(T)>(r, uwKinds, pub);
    const UBYTE *pubA = Operand<k, 1, sizeof(T)>(r, uwKinds, pub);
    if (pubD == nullptr || pubA == nullptr) return FALSE;
    const T a = Load<T>(pubA);
    Store(pubD, pfOp(Load<T>(pubD), a));
    EndInstruction(r, pub);
    return TRUE;
  });
}

template <class T, BOOL (*pfRelation)(T, T)> VM_FAST BOOL FastCompare(CFastRegisters &r, UWORD uwKinds) {
  return WithKinds<0xFFF, 0x111, 0x411>(uwKinds, [&](auto k) VM_FAST_LAMBDA {
    if (!Fits<k, 3>(r)) return FALSE;
    const UBYTE *pub = Operands(r);
    UBYTE *pubD = Operand<k, 0, sizeof(BOOL)>(r, uwKinds, pub);
    const UBYTE *pubA = Operand<k, 1, sizeof(T)>(r, uwKinds, pub);
    const UBYTE *pubB = Operand<k, 2, sizeof(T)>(r, uwKinds, pub);
    if (pubD == nullptr || pubA == nullptr || pubB == nullptr) return FALSE;
    Store(pubD, pfRelation(Load<T>(pubA), Load<T>(pubB)));
    EndInstruction(r, pub);
    return TRUE;
  });
}

template <class S, class D> VM_FAST BOOL FastMove(CFastRegisters &r, UWORD uwKinds) {
  return WithKinds<0xFF, 0x11, 0x41>(uwKinds, [&](auto k) VM_FAST_LAMBDA {
    if (!Fits<k, 2>(r)) return FALSE;
    const UBYTE *pub = Operands(r);
    UBYTE *pubD = Operand<k, 0, sizeof(D)>(r, uwKinds, pub);
    const UBYTE *pubA = Operand<k, 1, sizeof(S)>(r, uwKinds, pub);
    if (pubD == nullptr || pubA == nullptr) return FALSE;
    Store(pubD, Convert<S, D>(Load<S>(pubA)));
    EndInstruction(r, pub);
    return TRUE;
  });
}

template <class T> VM_FAST BOOL FastPush(CFastRegisters &r, UWORD uwKinds) {
  return WithKinds<0xF, 0x1, 0x4>(uwKinds, [&](auto k) VM_FAST_LAMBDA {
    if (!Fits<k, 1>(r)) return FALSE;
    const UBYTE *pub = Operands(r);
    const UBYTE *pubA = Operand<k, 0, sizeof(T)>(r, uwKinds, pub);
    if (pubA == nullptr || r.fr_slSP < 0 || INDEX(sizeof(T)) > VM_STACK_SIZE - r.fr_slSP) return FALSE;
    Store(r.fr_pubStack + r.fr_slSP, Load<T>(pubA));
    r.fr_slSP += INDEX(sizeof(T));
    EndInstruction(r, pub);
    return TRUE;
  });
}

template <class T> VM_FAST BOOL FastPop(CFastRegisters &r, UWORD uwKinds) {
  return WithKinds<0xF, 0x1, 0x5>(uwKinds, [&](auto k) VM_FAST_LAMBDA {
    if (!Fits<k, 1>(r)) return FALSE;
    const UBYTE *pub = Operands(r);
    UBYTE *pubD = Operand<k, 0, sizeof(T)>(r, uwKinds, pub);
    if (pubD == nullptr || r.fr_slSP > VM_STACK_SIZE || INDEX(sizeof(T)) > r.fr_slSP) return FALSE;
    r.fr_slSP -= INDEX(sizeof(T));
    Store(pubD, Load<T>(r.fr_pubStack + r.fr_slSP));
    EndInstruction(r, pub);
    return TRUE;
  });
}

template <BOOL bOnTrue> VM_FAST BOOL FastBranch(CFastRegisters &r, UWORD uwKinds) {
  return WithKinds<0xFF, 0x41, 0x44>(uwKinds, [&](auto k) VM_FAST_LAMBDA {
    if (!Fits<k, 2>(r)) return FALSE;
    const UBYTE *pub = Operands(r);
    const UBYTE *pubCondition = Operand<k, 0, 4>(r, uwKinds, pub);
    const UBYTE *pubDisplacement = Operand<k, 1, 4>(r, uwKinds, pub);
    if (pubCondition == nullptr || pubDisplacement == nullptr) return FALSE;
    EndInstruction(r, pub);
    if ((Load<ULONG>(pubCondition) != 0) == bOnTrue) r.fr_slIP += Load<SLONG>(pubDisplacement);
    return TRUE;
  });
}

VM_FAST BOOL FastJump(CFastRegisters &r, UWORD uwKinds) {
  return WithKinds<0xF, 0x4, 0x1>(uwKinds, [&](auto k) VM_FAST_LAMBDA {
    if (!Fits<k, 1>(r)) return FALSE;
    const UBYTE *pub = Operands(r);
    const UBYTE *pubDisplacement = Operand<k, 0, 4>(r, uwKinds, pub);
    if (pubDisplacement == nullptr) return FALSE;
    EndInstruction(r, pub);
    r.fr_slIP += Load<SLONG>(pubDisplacement);
    return TRUE;
  });
}

VM_FAST BOOL FastArray(CFastRegisters &r, UWORD uwKinds) {
  return WithKinds<0xFFFF, 0x1411, 0x1441>(uwKinds, [&](auto k) VM_FAST_LAMBDA {
    if (!Fits<k, 4>(r)) return FALSE;
    const UBYTE *pub = Operands(r);
    UBYTE *pubD = Operand<k, 0, VM_SLOT_SIZE>(r, uwKinds, pub);
    const UBYTE *pubIndex = Operand<k, 1, 4>(r, uwKinds, pub);
    const UBYTE *pubSize = Operand<k, 2, 4>(r, uwKinds, pub);
    const UBYTE *pubBase = Operand<k, 3, VM_SLOT_SIZE>(r, uwKinds, pub);
    if (pubD == nullptr || pubIndex == nullptr || pubSize == nullptr || pubBase == nullptr) return FALSE;
    const SLONG slIndex = Load<SLONG>(pubIndex);
    UBYTE *pubArray = Load<UBYTE *>(pubBase);
    UBYTE *pubElement = nullptr;
    if (slIndex >= 0 && pubArray != nullptr) pubElement = pubArray + UQUAD(ULONG(slIndex)) * Load<ULONG>(pubSize);
    Store(pubD, pubElement);
    EndInstruction(r, pub);
    return TRUE;
  });
}

// A call of a function of the running module: the object, then the
// position after the call.
VM_FAST BOOL FastCall(CFastRegisters &r, UWORD uwKinds) {
  return WithKinds<0xFF, 0x41, 0x42>(uwKinds, [&](auto k) VM_FAST_LAMBDA {
    if (!Fits<k, 2>(r)) return FALSE;
    const UBYTE *pub = Operands(r);
    UBYTE *pubThis = Operand<k, 0, 0>(r, uwKinds, pub);
    const UBYTE *pubFunction = Operand<k, 1, 4>(r, uwKinds, pub);
    if (pubThis == nullptr || pubFunction == nullptr) return FALSE;
    const ULONG ulFunction = Load<ULONG>(pubFunction);
    CScriptModule *pscm = _vm_fmRunning.fm_pscm;
    const CStaticStackArray<CMetaGlobal *> &apmg = pscm->scm_apmgFunctions;
    if (ulFunction >= ULONG(apmg.ssa_ctUsed)) return FALSE;
    const CMetaGlobal *pmg = apmg.ssa_saStorage.sa_pArray[ulFunction];
    if (pmg == nullptr || pmg->mg_slScriptCodePos < 0) return FALSE;
    if (pmg->mg_pmodModule != nullptr && pmg->mg_pmodModule != pscm) return FALSE;
    if (r.fr_slSP < 0 || 2 * VM_SLOT_SIZE > VM_STACK_SIZE - r.fr_slSP) return FALSE;
    Store(r.fr_pubStack + r.fr_slSP, pubThis);
    Store(r.fr_pubStack + r.fr_slSP + VM_SLOT_SIZE, SQUAD(pub - r.fr_pubCode));
    r.fr_slSP += 2 * VM_SLOT_SIZE;
    r.fr_slIP = pmg->mg_slScriptCodePos;
    return TRUE;
  });
}

// The frame: the caller's frame pointer, then the locals zeroed.
VM_FAST BOOL FastCallEnter(CFastRegisters &r, UWORD uwKinds) {
  return WithKinds<0xFF, 0x44, 0x11>(uwKinds, [&](auto k) VM_FAST_LAMBDA {
    if (!Fits<k, 2>(r)) return FALSE;
    const UBYTE *pub = Operands(r);
    const UBYTE *pubLocals = Operand<k, 0, 4>(r, uwKinds, pub);
    const UBYTE *pubIndex = Operand<k, 1, 4>(r, uwKinds, pub);
    if (pubLocals == nullptr || pubIndex == nullptr) return FALSE;
    const SLONG slLocals = Load<SLONG>(pubLocals);
    if (slLocals < 0 || r.fr_slSP < 0 || VM_SLOT_SIZE > VM_STACK_SIZE - r.fr_slSP) return FALSE;
    const SLONG slFP = r.fr_slSP + VM_SLOT_SIZE;
    if (SQUAD(slFP) + slLocals >= VM_STACK_SIZE) return FALSE;
    Store(r.fr_pubStack + r.fr_slSP, SQUAD(r.fr_slFP));
    UBYTE *pubLocalArea = r.fr_pubStack + slFP;
    // Most frames are small: whole words, without a call.
    if (slLocals <= 64) {
      SLONG sl = 0;
      for (; sl + 8 <= slLocals; sl += 8) Store(pubLocalArea + sl, UQUAD(0));
      for (; sl < slLocals; sl++) pubLocalArea[sl] = 0;
    } else {
      memset(pubLocalArea, 0, size_t(slLocals));
    }
    r.fr_slFP = slFP;
    r.fr_slSP = slFP + slLocals;
    EndInstruction(r, pub);
    return TRUE;
  });
}

VM_FAST BOOL FastCallExit(CFastRegisters &r, UWORD uwKinds) {
  return WithKinds<0xF, 0x4, 0x1>(uwKinds, [&](auto k) VM_FAST_LAMBDA {
    if (!Fits<k, 1>(r)) return FALSE;
    const UBYTE *pub = Operands(r);
    const UBYTE *pubBytes = Operand<k, 0, 2>(r, uwKinds, pub);
    if (pubBytes == nullptr) return FALSE;
    const INDEX ctBytes = Load<UWORD>(pubBytes);
    if (r.fr_slSP > VM_STACK_SIZE || ctBytes > r.fr_slSP) return FALSE;
    r.fr_slSP -= ctBytes;
    EndInstruction(r, pub);
    return TRUE;
  });
}

// A return into a caller's frame; the outermost return and broken frames
// are the handler's.
VM_FAST BOOL FastReturn(CFastRegisters &r, UWORD) {
  const SLONG slFrame = r.fr_slFP;
  if (slFrame < 3 * VM_SLOT_SIZE || slFrame > VM_STACK_SIZE) return FALSE;
  const SQUAD sqFP = Load<SQUAD>(r.fr_pubStack + slFrame - VM_SLOT_SIZE);
  const SQUAD sqIP = Load<SQUAD>(r.fr_pubStack + slFrame - 2 * VM_SLOT_SIZE);
  if (sqFP < 0 || sqFP > slFrame - 3 * VM_SLOT_SIZE || sqIP < 0 || sqIP > 0x7FFFFFFF) return FALSE;
  r.fr_slFP = SLONG(sqFP);
  r.fr_slIP = SLONG(sqIP);
  r.fr_slSP = slFrame - 3 * VM_SLOT_SIZE;
  return TRUE;
}

// The registers of the running module, or FALSE when there is none to run
// from (left to the handlers' decoding, which reports it).
BOOL LoadRegisters(CFastRegisters &r) {
  CScriptModule *pscm = _vm_pscmCurrent;
  if (pscm == nullptr || _vm_aubStack == nullptr || pscm->scm_aubCode.ssa_ctUsed < 4) return FALSE;
  _vm_fmRunning.fm_pscm = pscm;
  _vm_fmRunning.fm_slLastHead = pscm->scm_aubCode.ssa_ctUsed - 4;
  _vm_fmRunning.fm_pubPool = pscm->scm_aubConstants.ssa_saStorage.sa_pArray;
  _vm_fmRunning.fm_ctPool = pscm->scm_aubConstants.ssa_ctUsed;
  r.fr_pubCode = pscm->scm_aubCode.ssa_saStorage.sa_pArray;
  r.fr_pubStack = _vm_aubStack;
  r.fr_slIP = _vm_slIP;
  r.fr_slFP = _vm_slFP;
  r.fr_slSP = _vm_slSP;
  return TRUE;
}

void StoreRegisters(const CFastRegisters &r) {
  _vm_slIP = r.fr_slIP;
  _vm_slFP = r.fr_slFP;
  _vm_slSP = r.fr_slSP;
}
}  // namespace

// The opcodes of the short path with the instruction each runs.
// clang-format off
#define VM_FAST_OPCODES(X)                                   \
  X(OP_ADD_L,       FastBinary<ULONG, Add<ULONG>>)           \
  X(OP_SUB_L,       FastBinary<ULONG, Sub<ULONG>>)           \
  X(OP_MUL_L,       FastBinary<ULONG, IntMul<ULONG>>)        \
  X(OP_DIV_L,       FastBinary<ULONG, IntDiv<ULONG>>)        \
  X(OP_MOD_L,       FastBinary<ULONG, IntMod<ULONG>>)        \
  X(OP_INC_L,       FastCompound<ULONG, Add<ULONG>>)         \
  X(OP_DEC_L,       FastCompound<ULONG, Sub<ULONG>>)         \
  X(OP_MUL_LS,      FastBinary<ULONG, IntMul<ULONG>>)        \
  X(OP_DIV_LS,      FastBinary<SLONG, IntDiv<SLONG>>)        \
  X(OP_MOD_LS,      FastBinary<SLONG, IntMod<SLONG>>)        \
  X(OP_INC_LS,      FastCompound<ULONG, Add<ULONG>>)         \
  X(OP_DEC_LS,      FastCompound<ULONG, Sub<ULONG>>)         \
  X(OP_NEG_L,       FastUnary<ULONG, IntNeg<ULONG>>)         \
  X(OP_ADD_F,       FastBinary<FLOAT, Add<FLOAT>>)           \
  X(OP_SUB_F,       FastBinary<FLOAT, Sub<FLOAT>>)           \
  X(OP_MUL_F,       FastBinary<FLOAT, Mul<FLOAT>>)           \
  X(OP_DIV_F,       FastBinary<FLOAT, Div<FLOAT>>)           \
  X(OP_NEG_F,       FastUnary<FLOAT, FloatNeg<FLOAT>>)       \
  X(OP_LOG_AND_L,   FastBinary<ULONG, LogAnd<ULONG>>)        \
  X(OP_LOG_OR_L,    FastBinary<ULONG, LogOr<ULONG>>)         \
  X(OP_LOG_NOT_L,   FastUnary<ULONG, LogNot<ULONG>>)         \
  X(OP_BIT_AND_L,   FastBinary<ULONG, BitAnd<ULONG>>)        \
  X(OP_BIT_OR_L,    FastBinary<ULONG, BitOr<ULONG>>)         \
  X(OP_BIT_XOR_L,   FastBinary<ULONG, BitXor<ULONG>>)        \
  X(OP_BIT_NOT_L,   FastUnary<ULONG, BitNot<ULONG>>)         \
  X(OP_BIT_SHL_L,   FastBinary<ULONG, Shl<ULONG>>)           \
  X(OP_BIT_SHR_L,   FastBinary<ULONG, Shr<ULONG>>)           \
  X(OP_CMP_EQ_L,    FastCompare<ULONG, Eq<ULONG>>)           \
  X(OP_CMP_NE_L,    FastCompare<ULONG, Ne<ULONG>>)           \
  X(OP_CMP_GT_L,    FastCompare<ULONG, Gt<ULONG>>)           \
  X(OP_CMP_GE_L,    FastCompare<ULONG, Ge<ULONG>>)           \
  X(OP_CMP_LT_L,    FastCompare<ULONG, Lt<ULONG>>)           \
  X(OP_CMP_LE_L,    FastCompare<ULONG, Le<ULONG>>)           \
  X(OP_CMP_GT_LS,   FastCompare<SLONG, Gt<SLONG>>)           \
  X(OP_CMP_GE_LS,   FastCompare<SLONG, Ge<SLONG>>)           \
  X(OP_CMP_LT_LS,   FastCompare<SLONG, Lt<SLONG>>)           \
  X(OP_CMP_LE_LS,   FastCompare<SLONG, Le<SLONG>>)           \
  X(OP_CMP_EQ_F,    FastCompare<FLOAT, Eq<FLOAT>>)           \
  X(OP_CMP_NE_F,    FastCompare<FLOAT, Ne<FLOAT>>)           \
  X(OP_CMP_GT_F,    FastCompare<FLOAT, Gt<FLOAT>>)           \
  X(OP_CMP_GE_F,    FastCompare<FLOAT, Ge<FLOAT>>)           \
  X(OP_CMP_LT_F,    FastCompare<FLOAT, Lt<FLOAT>>)           \
  X(OP_CMP_LE_F,    FastCompare<FLOAT, Le<FLOAT>>)           \
  X(OP_CMP_EQ_P,    FastCompare<uintptr_t, Eq<uintptr_t>>)   \
  X(OP_CMP_NE_P,    FastCompare<uintptr_t, Ne<uintptr_t>>)   \
  X(OP_MOV_L2L,     FastMove<ULONG, ULONG>)                  \
  X(OP_MOV_F2F,     FastMove<ULONG, ULONG>)                  \
  X(OP_MOV_P2P,     FastMove<uintptr_t, uintptr_t>)          \
  X(OP_MOV_L2F,     FastMove<ULONG, FLOAT>)                  \
  X(OP_MOV_LS2F,    FastMove<SLONG, FLOAT>)                  \
  X(OP_MOV_F2L,     FastMove<FLOAT, ULONG>)                  \
  X(OP_PUSH_L,      FastPush<ULONG>)                         \
  X(OP_PUSH_F,      FastPush<ULONG>)                         \
  X(OP_PUSH_D,      FastPush<DOUBLE>)                        \
  X(OP_PUSH_P,      FastPush<uintptr_t>)                     \
  X(OP_POP_L,       FastPop<ULONG>)                          \
  X(OP_POP_F,       FastPop<ULONG>)                          \
  X(OP_POP_P,       FastPop<uintptr_t>)                      \
  X(OP_BRA_EQ,      FastBranch<TRUE>)                        \
  X(OP_BRA_NE,      FastBranch<FALSE>)                       \
  X(OP_JUMP,        FastJump)                                \
  X(OP_ARRAY,       FastArray)                               \
  X(OP_CALL,        FastCall)                                \
  X(OP_CALL_ENTER,  FastCallEnter)                           \
  X(OP_CALL_EXIT,   FastCallExit)                            \
  X(OP_RET,         FastReturn)
// clang-format on

void vmExecute(void) {
  // The labels are the function's own, so the table is filled on its first
  // run; every opcode without a label of its own goes to the handlers.
  static void *s_apvLabels[VM_OPCODE_COUNT];
  static BOOL s_bLabels = FALSE;
  if (!s_bLabels) {
    for (void *&pv : s_apvLabels) pv = &&lHandler;
#define VM_FAST_LABEL(op, ...) s_apvLabels[op] = &&l_##op;
    VM_FAST_OPCODES(VM_FAST_LABEL)
#undef VM_FAST_LABEL
    s_bLabels = TRUE;
  }

  CFastRegisters r;
  UQUAD ctFast = 0;
  for (;;) {
    if (!LoadRegisters(r)) goto lHandler;

// Fetches the next instruction and jumps to its label; an instruction head
// outside the code is the handlers' to report.
#define VM_DISPATCH()                                                         \
  do {                                                                        \
    if (ULONG(r.fr_slIP) > ULONG(_vm_fmRunning.fm_slLastHead)) goto lHandler; \
    const UWORD uwOpcode = Load<UWORD>(r.fr_pubCode + r.fr_slIP);             \
    goto *(uwOpcode < VM_OPCODE_COUNT ? s_apvLabels[uwOpcode] : &&lHandler);  \
  } while (0)

    VM_DISPATCH();

#define VM_FAST_BODY(op, ...)                                                             \
  l_##op : if (!__VA_ARGS__(r, Load<UWORD>(r.fr_pubCode + r.fr_slIP + 2))) goto lHandler; \
  ctFast++;                                                                               \
  VM_DISPATCH();
    VM_FAST_OPCODES(VM_FAST_BODY)
#undef VM_FAST_BODY
#undef VM_DISPATCH

  lHandler:
    // The registers and the count as the handlers keep them, then the
    // instruction by its handler.
    if (ctFast != 0) {
      StoreRegisters(r);
      _vm_ullInstructions += ctFast;
      ctFast = 0;
    }
    vmGetScriptVM()->Step();
    if (_vm_bEnd || _vm_bSuspend) return;
  }
}
