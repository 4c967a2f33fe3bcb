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
//
// Checks are paid where their answer can change rather than per operand:
// - an instruction runs here only when the head of the one after it lies
//   inside the code as well, so a straight run of instructions fetches
//   without checking; only a jump, call or return checks where it lands;
// - the labels come in two sets: one for a frame pointer at least a byte
//   offset's reach away from both ends of the stack, where no one-byte
//   frame cell can leave it, and one that checks each such cell. Only the
//   instructions that move the frame pointer (and the handlers) choose
//   the set again.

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
// runs. Code and stack positions are kept as addresses; where a jump or a
// handler may have put them outside, they are made and compared as integers
// and never dereferenced before a check.
struct CFastRegisters {
  const UBYTE *fr_pubIP;  // the instruction running
  UBYTE *fr_pubFrame;     // the stack at the frame pointer
  SLONG fr_slSP;
  UBYTE *fr_pubStack;
  const UBYTE *fr_pubLastHead;  // the last place where an instruction head fits
};

// The widest cell an operand of the short path reads or writes.
constexpr INDEX VM_WIDEST_CELL = 8;

// What it reads of the running module, less often: loaded again after every
// handler (a handler may switch modules, and a nested run loads its own),
// and left in memory so that the registers go to what every instruction
// uses.
struct CFastModule {
  CScriptModule *fm_pscm;
  const UBYTE *fm_pubCode;
  const UBYTE *fm_pubPool;
  SQUAD fm_ctPool;
  // By width, the last offset where a constant of that width fits in the
  // pool (negative when none does).
  SQUAD fm_asqLastConstant[VM_WIDEST_CELL + 1];
  SLONG fm_slLastHead;  // the last position where an instruction head fits
};
CFastModule _vm_fmRunning;

// Everything the loop runs is forced inline where speed counts; a checking
// build leaves it to the compiler, which would otherwise spend minutes on
// the one function the loop becomes.
#ifdef NDEBUG
#define VM_FAST inline __attribute__((always_inline))
#define VM_FAST_LAMBDA __attribute__((always_inline))
#else
#define VM_FAST inline
#define VM_FAST_LAMBDA
#endif
// A check that sends the instruction to its handler; rarely taken.
#define VM_UNLESS(condition) \
  if (__builtin_expect(!(condition), 0)) return FALSE

template <class T> VM_FAST T Load(const void *pv) {
  T t;
  memcpy(&t, pv, sizeof(T));
  return t;
}
template <class T> VM_FAST void Store(void *pv, T t) { memcpy(pv, &t, sizeof(T)); }

// Address arithmetic on positions that may lie outside their block.
template <class T> VM_FAST T *Displaced(T *p, SQUAD sq) { return reinterpret_cast<T *>(uintptr_t(p) + uintptr_t(sq)); }
VM_FAST SQUAD Distance(const void *pv, const void *pvBase) { return SQUAD(uintptr_t(pv) - uintptr_t(pvBase)); }
// Tells the compiler what a check above has made sure of.
template <class T> VM_FAST T *Valid(T *p) {
  if (p == nullptr) __builtin_unreachable();
  return p;
}

VM_FAST SLONG FramePointer(const CFastRegisters &r) { return SLONG(Distance(r.fr_pubFrame, r.fr_pubStack)); }
VM_FAST SLONG CodePosition(const UBYTE *pub) { return SLONG(Distance(pub, _vm_fmRunning.fm_pubCode)); }

// The frame pointers at which every one-byte frame cell of up to 8 bytes
// lies inside the stack.
constexpr INDEX VM_NEAR_REACH = 128;
VM_FAST BOOL FrameWellInside(const CFastRegisters &r) {
  return ULONG(FramePointer(r) - VM_NEAR_REACH) <= ULONG(VM_STACK_SIZE - 2 * VM_NEAR_REACH - VM_WIDEST_CELL);
}

// Whether an instruction head at the code position lies inside the code.
// Jumps, calls and returns check where they land before they go, so that
// only the start of a stretch checks the position it starts from.
VM_FAST BOOL HeadInside(SLONG slPosition) { return ULONG(slPosition) <= ULONG(_vm_fmRunning.fm_slLastHead); }
VM_FAST BOOL HeadInside(const CFastRegisters &r) {
  return UQUAD(Distance(r.fr_pubIP, _vm_fmRunning.fm_pubCode)) <=
         UQUAD(Distance(r.fr_pubLastHead, _vm_fmRunning.fm_pubCode));
}

// Whether an address a pointer operand gives lies where the handlers check
// that a cell stays inside (the stack, the scratch areas, the pool); such
// rare cells are left to them.
VM_FAST BOOL InCheckedArea(const UBYTE *pubStack, const UBYTE *pubPool, SQUAD ctPool, const UBYTE *pub) {
  const uintptr_t u = uintptr_t(pub);
  const auto Within = [u](const void *pvStart, SQUAD sqSize) VM_FAST_LAMBDA {
    return pvStart != nullptr && u >= uintptr_t(pvStart) && u - uintptr_t(pvStart) <= UQUAD(sqSize);
  };
  return Within(pubStack, VM_STACK_SIZE) || Within(_vm_aubReadScratch, VM_SCRATCH_SIZE) ||
         Within(_vm_aubWriteScratch, VM_SCRATCH_SIZE) || Within(pubPool, ctPool);
}

// ctBytes at the stack offset, or null when they leave the stack.
VM_FAST UBYTE *StackCell(UBYTE *pubStack, SQUAD sqOffset, INDEX ctBytes) {
  if (UQUAD(sqOffset) > UQUAD(VM_STACK_SIZE - ctBytes)) return nullptr;
  return Valid(pubStack + sqOffset);
}

// The pointer a frame cell holds, when it is no null and leads outside the
// checked areas.
VM_FAST UBYTE *HeldPointer(const CFastRegisters &r, SQUAD sqDisplacement, SQUAD sqAdd) {
  const UBYTE *pubCell = StackCell(r.fr_pubStack, SQUAD(FramePointer(r)) + sqDisplacement, VM_SLOT_SIZE);
  if (pubCell == nullptr) return nullptr;
  UBYTE *pub = Load<UBYTE *>(pubCell);
  if (pub == nullptr) return nullptr;
  pub += sqAdd;
  return InCheckedArea(r.fr_pubStack, _vm_fmRunning.fm_pubPool, _vm_fmRunning.fm_ctPool, pub) ? nullptr : pub;
}

// Operands of the other kinds: wide frame cells and the pointer kinds 5, 7
// and 8; null for the kinds left to the handlers. Inline like the rest: a
// call out of the loop would cost the registers it keeps.
VM_FAST UBYTE *OtherOperand(const CFastRegisters &r, ULONG uKind, const UBYTE *pub, INDEX ctBytes) {
  switch (uKind) {
    case 2: return StackCell(r.fr_pubStack, SQUAD(FramePointer(r)) + Load<SWORD>(pub), ctBytes);
    case 5: return HeldPointer(r, Load<SLONG>(pub), 0);
    case 7: return HeldPointer(r, -3 * SQUAD(VM_SLOT_SIZE), Load<SWORD>(pub));
    case 8: return HeldPointer(r, Load<SWORD>(pub), 0);
    default: return nullptr;
  }
}

// The operand kinds an instruction is compiled for (0: any, decoded as they
// come), and whether its frame cells are known to lie inside the stack.
template <ULONG uKinds_, BOOL bNear_> struct Form {
  static constexpr ULONG uKinds = uKinds_;
  static constexpr BOOL bNear = bNear_;
};

// The address of operand iOperand, advancing past it; null sends the
// instruction to its handler (an invalid kind, a cell outside the stack or
// the pool, a null pointer, a kind the short path leaves alone). ulKinds
// are the instruction's kinds, read when the form does not fix them.
// Byte-offset frame cells and pool constants, most operands, come first.
template <class F, INDEX iOperand, INDEX ctBytes>
VM_FAST UBYTE *Operand(const CFastRegisters &r, ULONG ulKinds, const UBYTE *&pub) {
  static_assert(ctBytes <= VM_WIDEST_CELL);
  constexpr ULONG uKnown = (F::uKinds >> (4 * iOperand)) & 0xF;
  const ULONG uKind = F::uKinds != 0 ? uKnown : (ulKinds >> (4 * iOperand)) & 0xF;
  if (uKind == 1) {
    const SBYTE sb = SBYTE(*pub++);
    UBYTE *pubCell = Displaced(r.fr_pubFrame, sb);
    if constexpr (F::bNear) return Valid(pubCell);
    return StackCell(r.fr_pubStack, Distance(pubCell, r.fr_pubStack), ctBytes);
  }
  if (uKind == 4) {
    const ULONG ul = Load<ULONG>(pub);
    pub += 4;
    if (SQUAD(ul) > _vm_fmRunning.fm_asqLastConstant[ctBytes]) return nullptr;
    UBYTE *pubConstant = const_cast<UBYTE *>(_vm_fmRunning.fm_pubPool) + ul;
    // A pool holding the bytes asked for is allocated.
    if constexpr (ctBytes > 0) return Valid(pubConstant);
    return pubConstant;
  }
  UBYTE *pubCell = OtherOperand(r, uKind, pub, ctBytes);
  pub += VM_KIND_SIZES[uKind];
  return pubCell;
}

// What a short-path instruction returns besides TRUE (it ran) and FALSE (its
// handler is to run it): it is to run from the checking set of labels.
constexpr INDEX VM_OTHER_FORM = 2;

// An instruction decoded as its kinds come, placed away from the hot code.
template <class Run> __attribute__((cold)) VM_FAST INDEX OtherForm(const Run &run) { return run(Form<0, FALSE>()); }

// Runs the instruction in the form of its kinds when they are one of the
// two commonest of its opcode (one compare of the whole head each), else
// decoded as they come.
template <ULONG uFirst, ULONG uSecond, class Near, class Op, class Run>
VM_FAST INDEX WithKinds(ULONG ulHead, Near, Op, const Run &run) {
  if (ulHead == (uFirst << 16 | Op::value)) [[likely]]
    return run(Form<uFirst, Near::value>());
  if (ulHead == (uSecond << 16 | Op::value)) [[likely]]
    return run(Form<uSecond, Near::value>());
  // The other forms are decoded in one place, the checking set's, out of
  // the common forms' way.
  if constexpr (Near::value) return VM_OTHER_FORM;
  // The tables are reached by the opcode's low bits only.
  if ((ulHead & 0xFFFF) != Op::value) return FALSE;
  return OtherForm(run);
}

// Whether the instruction at IP, its ctOperands operands of the form's
// kinds (any: at most 4 bytes each), and the head of the instruction after
// it lie inside the code.
template <class F, INDEX ctOperands> VM_FAST BOOL Fits(const CFastRegisters &r) {
  SQUAD sqOperandBytes = 4 * ctOperands;
  if constexpr (F::uKinds != 0) {
    sqOperandBytes = 0;
    for (INDEX i = 0; i < ctOperands; i++) sqOperandBytes += VM_KIND_SIZES[(F::uKinds >> (4 * i)) & 0xF];
  }
  return uintptr_t(r.fr_pubIP) + 4 + sqOperandBytes <= uintptr_t(r.fr_pubLastHead);
}

// Whether ctBytes can be pushed; whether ctBytes can be popped. The stack
// top may be anything a handler left; one unsigned compare covers both
// ends.
VM_FAST BOOL RoomFor(const CFastRegisters &r, SQUAD ctBytes) {
  return UQUAD(SQUAD(r.fr_slSP)) <= UQUAD(VM_STACK_SIZE - ctBytes);
}
VM_FAST BOOL Holds(const CFastRegisters &r, SQUAD ctBytes) {
  return UQUAD(SQUAD(r.fr_slSP) - ctBytes) <= UQUAD(VM_STACK_SIZE - ctBytes);
}

// First operand of the instruction at IP.
VM_FAST const UBYTE *Operands(const CFastRegisters &r) { return r.fr_pubIP + 4; }
// Continues at the code position; a head fits there (the instruction has
// checked, or after a handler the loop does).
VM_FAST void JumpTo(CFastRegisters &r, SLONG slPosition) {
  r.fr_pubIP = Displaced(_vm_fmRunning.fm_pubCode, slPosition);
}

// ---- the instructions of the short path, each as its handler does it

// d = a op b
template <class T, T (*pfOp)(T, T), class Near, class Op>
VM_FAST INDEX FastBinary(CFastRegisters &r, ULONG ulHead, Near n, Op o) {
  return WithKinds<0x111, 0x411>(ulHead, n, o, [&](auto f) VM_FAST_LAMBDA {
    using F = decltype(f);
    VM_UNLESS((Fits<F, 3>(r)));
    const UBYTE *pub = Operands(r);
    UBYTE *pubD = Operand<F, 0, sizeof(T)>(r, ulHead >> 16, pub);
    VM_UNLESS(pubD != nullptr);
    const UBYTE *pubA = Operand<F, 1, sizeof(T)>(r, ulHead >> 16, pub);
    VM_UNLESS(pubA != nullptr);
    const UBYTE *pubB = Operand<F, 2, sizeof(T)>(r, ulHead >> 16, pub);
    VM_UNLESS(pubB != nullptr);
    Store(pubD, pfOp(Load<T>(pubA), Load<T>(pubB)));
    r.fr_pubIP = pub;
    return TRUE;
  });
}

// d = op a
template <class T, T (*pfOp)(T, T), class Near, class Op>
VM_FAST INDEX FastUnary(CFastRegisters &r, ULONG ulHead, Near n, Op o) {
  return WithKinds<0x11, 0x41>(ulHead, n, o, [&](auto f) VM_FAST_LAMBDA {
    using F = decltype(f);
    VM_UNLESS((Fits<F, 2>(r)));
    const UBYTE *pub = Operands(r);
    UBYTE *pubD = Operand<F, 0, sizeof(T)>(r, ulHead >> 16, pub);
    VM_UNLESS(pubD != nullptr);
    const UBYTE *pubA = Operand<F, 1, sizeof(T)>(r, ulHead >> 16, pub);
    VM_UNLESS(pubA != nullptr);
    const T a = Load<T>(pubA);
    Store(pubD, pfOp(a, a));
    r.fr_pubIP = pub;
    return TRUE;
  });
}

// d = d op a
template <class T, T (*pfOp)(T, T), class Near, class Op>
VM_FAST INDEX FastCompound(CFastRegisters &r, ULONG ulHead, Near n, Op o) {
  return WithKinds<0x11, 0x41>(ulHead, n, o, [&](auto f) VM_FAST_LAMBDA {
    using F = decltype(f);
    VM_UNLESS((Fits<F, 2>(r)));
    const UBYTE *pub = Operands(r);
    UBYTE *pubD = Operand<F, 0, sizeof(T)>(r, ulHead >> 16, pub);
    VM_UNLESS(pubD != nullptr);
    const UBYTE *pubA = Operand<F, 1, sizeof(T)>(r, ulHead >> 16, pub);
    VM_UNLESS(pubA != nullptr);
    const T a = Load<T>(pubA);
    Store(pubD, pfOp(Load<T>(pubD), a));
    r.fr_pubIP = pub;
    return TRUE;
  });
}

template <class T, BOOL (*pfRelation)(T, T), class Near, class Op>
VM_FAST INDEX FastCompare(CFastRegisters &r, ULONG ulHead, Near n, Op o) {
  return WithKinds<0x111, 0x411>(ulHead, n, o, [&](auto f) VM_FAST_LAMBDA {
    using F = decltype(f);
    VM_UNLESS((Fits<F, 3>(r)));
    const UBYTE *pub = Operands(r);
    UBYTE *pubD = Operand<F, 0, sizeof(BOOL)>(r, ulHead >> 16, pub);
    VM_UNLESS(pubD != nullptr);
    const UBYTE *pubA = Operand<F, 1, sizeof(T)>(r, ulHead >> 16, pub);
    VM_UNLESS(pubA != nullptr);
    const UBYTE *pubB = Operand<F, 2, sizeof(T)>(r, ulHead >> 16, pub);
    VM_UNLESS(pubB != nullptr);
    Store(pubD, pfRelation(Load<T>(pubA), Load<T>(pubB)));
    r.fr_pubIP = pub;
    return TRUE;
  });
}

template <class S, class D, class Near, class Op>
VM_FAST INDEX FastMove(CFastRegisters &r, ULONG ulHead, Near n, Op o) {
  return WithKinds<0x11, 0x41>(ulHead, n, o, [&](auto f) VM_FAST_LAMBDA {
    using F = decltype(f);
    VM_UNLESS((Fits<F, 2>(r)));
    const UBYTE *pub = Operands(r);
    UBYTE *pubD = Operand<F, 0, sizeof(D)>(r, ulHead >> 16, pub);
    VM_UNLESS(pubD != nullptr);
    const UBYTE *pubA = Operand<F, 1, sizeof(S)>(r, ulHead >> 16, pub);
    VM_UNLESS(pubA != nullptr);
    Store(pubD, Convert<S, D>(Load<S>(pubA)));
    r.fr_pubIP = pub;
    return TRUE;
  });
}

template <class T, class Near, class Op> VM_FAST INDEX FastPush(CFastRegisters &r, ULONG ulHead, Near n, Op o) {
  return WithKinds<0x1, 0x4>(ulHead, n, o, [&](auto f) VM_FAST_LAMBDA {
    using F = decltype(f);
    VM_UNLESS((Fits<F, 1>(r)));
    const UBYTE *pub = Operands(r);
    const UBYTE *pubA = Operand<F, 0, sizeof(T)>(r, ulHead >> 16, pub);
    VM_UNLESS(pubA != nullptr);
    VM_UNLESS(RoomFor(r, sizeof(T)));
    Store(r.fr_pubStack + r.fr_slSP, Load<T>(pubA));
    r.fr_slSP += INDEX(sizeof(T));
    r.fr_pubIP = pub;
    return TRUE;
  });
}

template <class T, class Near, class Op> VM_FAST INDEX FastPop(CFastRegisters &r, ULONG ulHead, Near n, Op o) {
  return WithKinds<0x1, 0x5>(ulHead, n, o, [&](auto f) VM_FAST_LAMBDA {
    using F = decltype(f);
    VM_UNLESS((Fits<F, 1>(r)));
    const UBYTE *pub = Operands(r);
    UBYTE *pubD = Operand<F, 0, sizeof(T)>(r, ulHead >> 16, pub);
    VM_UNLESS(pubD != nullptr);
    VM_UNLESS(Holds(r, sizeof(T)));
    r.fr_slSP -= INDEX(sizeof(T));
    Store(pubD, Load<T>(r.fr_pubStack + r.fr_slSP));
    r.fr_pubIP = pub;
    return TRUE;
  });
}

template <BOOL bOnTrue, class Near, class Op> VM_FAST INDEX FastBranch(CFastRegisters &r, ULONG ulHead, Near n, Op o) {
  return WithKinds<0x41, 0x44>(ulHead, n, o, [&](auto f) VM_FAST_LAMBDA {
    using F = decltype(f);
    VM_UNLESS((Fits<F, 2>(r)));
    const UBYTE *pub = Operands(r);
    const UBYTE *pubCondition = Operand<F, 0, 4>(r, ulHead >> 16, pub);
    VM_UNLESS(pubCondition != nullptr);
    const UBYTE *pubDisplacement = Operand<F, 1, 4>(r, ulHead >> 16, pub);
    VM_UNLESS(pubDisplacement != nullptr);
    if ((Load<ULONG>(pubCondition) != 0) != bOnTrue) {
      r.fr_pubIP = pub;
      return TRUE;
    }
    const SLONG slTarget = CodePosition(pub) + Load<SLONG>(pubDisplacement);
    VM_UNLESS(HeadInside(slTarget));
    JumpTo(r, slTarget);
    return TRUE;
  });
}

template <class Near, class Op> VM_FAST INDEX FastJump(CFastRegisters &r, ULONG ulHead, Near n, Op o) {
  return WithKinds<0x4, 0x1>(ulHead, n, o, [&](auto f) VM_FAST_LAMBDA {
    using F = decltype(f);
    VM_UNLESS((Fits<F, 1>(r)));
    const UBYTE *pub = Operands(r);
    const UBYTE *pubDisplacement = Operand<F, 0, 4>(r, ulHead >> 16, pub);
    VM_UNLESS(pubDisplacement != nullptr);
    const SLONG slTarget = CodePosition(pub) + Load<SLONG>(pubDisplacement);
    VM_UNLESS(HeadInside(slTarget));
    JumpTo(r, slTarget);
    return TRUE;
  });
}

template <class Near, class Op> VM_FAST INDEX FastArray(CFastRegisters &r, ULONG ulHead, Near n, Op o) {
  return WithKinds<0x1411, 0x1441>(ulHead, n, o, [&](auto f) VM_FAST_LAMBDA {
    using F = decltype(f);
    VM_UNLESS((Fits<F, 4>(r)));
    const UBYTE *pub = Operands(r);
    UBYTE *pubD = Operand<F, 0, VM_SLOT_SIZE>(r, ulHead >> 16, pub);
    VM_UNLESS(pubD != nullptr);
    const UBYTE *pubIndex = Operand<F, 1, 4>(r, ulHead >> 16, pub);
    VM_UNLESS(pubIndex != nullptr);
    const UBYTE *pubSize = Operand<F, 2, 4>(r, ulHead >> 16, pub);
    VM_UNLESS(pubSize != nullptr);
    const UBYTE *pubBase = Operand<F, 3, VM_SLOT_SIZE>(r, ulHead >> 16, pub);
    VM_UNLESS(pubBase != nullptr);
    const SLONG slIndex = Load<SLONG>(pubIndex);
    UBYTE *pubArray = Load<UBYTE *>(pubBase);
    UBYTE *pubElement = nullptr;
    if (slIndex >= 0 && pubArray != nullptr) pubElement = pubArray + UQUAD(ULONG(slIndex)) * Load<ULONG>(pubSize);
    Store(pubD, pubElement);
    r.fr_pubIP = pub;
    return TRUE;
  });
}

// A call of a function of the running module: the object, then the
// position after the call.
template <class Near, class Op> VM_FAST INDEX FastCall(CFastRegisters &r, ULONG ulHead, Near n, Op o) {
  return WithKinds<0x41, 0x42>(ulHead, n, o, [&](auto f) VM_FAST_LAMBDA {
    using F = decltype(f);
    VM_UNLESS((Fits<F, 2>(r)));
    const UBYTE *pub = Operands(r);
    UBYTE *pubThis = Operand<F, 0, 0>(r, ulHead >> 16, pub);
    VM_UNLESS(pubThis != nullptr);
    const UBYTE *pubFunction = Operand<F, 1, 4>(r, ulHead >> 16, pub);
    VM_UNLESS(pubFunction != nullptr);
    const ULONG ulFunction = Load<ULONG>(pubFunction);
    CScriptModule *pscm = _vm_fmRunning.fm_pscm;
    const CStaticStackArray<CMetaGlobal *> &apmg = pscm->scm_apmgFunctions;
    VM_UNLESS(ulFunction < ULONG(apmg.ssa_ctUsed));
    const CMetaGlobal *pmg = apmg.ssa_saStorage.sa_pArray[ulFunction];
    VM_UNLESS(pmg != nullptr && pmg->mg_slScriptCodePos >= 0 && HeadInside(pmg->mg_slScriptCodePos));
    VM_UNLESS(pmg->mg_pmodModule == nullptr || pmg->mg_pmodModule == pscm);
    VM_UNLESS(RoomFor(r, 2 * VM_SLOT_SIZE));
    Store(r.fr_pubStack + r.fr_slSP, pubThis);
    Store(r.fr_pubStack + r.fr_slSP + VM_SLOT_SIZE, SQUAD(CodePosition(pub)));
    r.fr_slSP += 2 * VM_SLOT_SIZE;
    JumpTo(r, pmg->mg_slScriptCodePos);
    return TRUE;
  });
}

// The frame: the caller's frame pointer, then the locals zeroed.
template <class Near, class Op> VM_FAST INDEX FastCallEnter(CFastRegisters &r, ULONG ulHead, Near n, Op o) {
  return WithKinds<0x44, 0x11>(ulHead, n, o, [&](auto f) VM_FAST_LAMBDA {
    using F = decltype(f);
    VM_UNLESS((Fits<F, 2>(r)));
    const UBYTE *pub = Operands(r);
    const UBYTE *pubLocals = Operand<F, 0, 4>(r, ulHead >> 16, pub);
    VM_UNLESS(pubLocals != nullptr);
    const UBYTE *pubIndex = Operand<F, 1, 4>(r, ulHead >> 16, pub);
    VM_UNLESS(pubIndex != nullptr);
    const SLONG slLocals = Load<SLONG>(pubLocals);
    VM_UNLESS(slLocals >= 0 && RoomFor(r, VM_SLOT_SIZE));
    const SLONG slFP = r.fr_slSP + VM_SLOT_SIZE;
    VM_UNLESS(SQUAD(slFP) + slLocals < VM_STACK_SIZE);
    Store(r.fr_pubStack + r.fr_slSP, SQUAD(FramePointer(r)));
    UBYTE *pubLocalArea = r.fr_pubStack + slFP;
    // Whole words, without a call: a call would cost the loop's registers.
    UBYTE *pubZero = pubLocalArea;
    for (SLONG ctWords = slLocals >> 3; ctWords > 0; ctWords--, pubZero += 8) {
      Store(pubZero, UQUAD(0));
      // Keeps the compiler from turning the loop into a call after all.
      __asm__("" : "+r"(pubZero));
    }
    for (SLONG ctBytes = slLocals & 7; ctBytes > 0; ctBytes--) *pubZero++ = 0;
    r.fr_pubFrame = pubLocalArea;
    r.fr_slSP = slFP + slLocals;
    r.fr_pubIP = pub;
    return TRUE;
  });
}

template <class Near, class Op> VM_FAST INDEX FastCallExit(CFastRegisters &r, ULONG ulHead, Near n, Op o) {
  return WithKinds<0x4, 0x1>(ulHead, n, o, [&](auto f) VM_FAST_LAMBDA {
    using F = decltype(f);
    VM_UNLESS((Fits<F, 1>(r)));
    const UBYTE *pub = Operands(r);
    const UBYTE *pubBytes = Operand<F, 0, 2>(r, ulHead >> 16, pub);
    VM_UNLESS(pubBytes != nullptr);
    const INDEX ctBytes = Load<UWORD>(pubBytes);
    VM_UNLESS(Holds(r, ctBytes));
    r.fr_slSP -= ctBytes;
    r.fr_pubIP = pub;
    return TRUE;
  });
}

// A return into a caller's frame; the outermost return and broken frames
// are the handler's.
template <class Near, class Op> VM_FAST INDEX FastReturn(CFastRegisters &r, ULONG ulHead, Near, Op) {
  VM_UNLESS((ulHead & 0xFFFF) == Op::value);
  const SLONG slFrame = FramePointer(r);
  VM_UNLESS(slFrame >= 3 * VM_SLOT_SIZE && slFrame <= VM_STACK_SIZE);
  const SQUAD sqFP = Load<SQUAD>(r.fr_pubFrame - VM_SLOT_SIZE);
  const SQUAD sqIP = Load<SQUAD>(r.fr_pubFrame - 2 * VM_SLOT_SIZE);
  VM_UNLESS(sqFP >= 0 && sqFP <= slFrame - 3 * VM_SLOT_SIZE && sqIP >= 0 && sqIP <= 0x7FFFFFFF);
  VM_UNLESS(HeadInside(SLONG(sqIP)));
  r.fr_slSP = slFrame - 3 * VM_SLOT_SIZE;
  r.fr_pubFrame = r.fr_pubStack + sqFP;
  JumpTo(r, SLONG(sqIP));
  return TRUE;
}

// The registers of the running module, or FALSE when there is none to run
// from (left to the handlers' decoding, which reports it).
VM_FAST BOOL LoadRegisters(CFastRegisters &r) {
  CScriptModule *pscm = _vm_pscmCurrent;
  if (pscm == nullptr || _vm_aubStack == nullptr || pscm->scm_aubCode.ssa_ctUsed < 4) return FALSE;
  _vm_fmRunning.fm_pscm = pscm;
  _vm_fmRunning.fm_pubCode = pscm->scm_aubCode.ssa_saStorage.sa_pArray;
  _vm_fmRunning.fm_slLastHead = pscm->scm_aubCode.ssa_ctUsed - 4;
  r.fr_pubLastHead = _vm_fmRunning.fm_pubCode + _vm_fmRunning.fm_slLastHead;
  _vm_fmRunning.fm_pubPool = pscm->scm_aubConstants.ssa_saStorage.sa_pArray;
  _vm_fmRunning.fm_ctPool = pscm->scm_aubConstants.ssa_ctUsed;
  for (INDEX i = 0; i <= VM_WIDEST_CELL; i++) _vm_fmRunning.fm_asqLastConstant[i] = _vm_fmRunning.fm_ctPool - i;
  r.fr_pubStack = _vm_aubStack;
  r.fr_pubFrame = Displaced(_vm_aubStack, _vm_slFP);
  r.fr_slSP = _vm_slSP;
  JumpTo(r, _vm_slIP);
  return TRUE;
}

VM_FAST void StoreRegisters(const CFastRegisters &r) {
  _vm_slIP = CodePosition(r.fr_pubIP);
  _vm_slFP = FramePointer(r);
  _vm_slSP = r.fr_slSP;
}
}  // namespace

// The opcodes of the short path with the instruction each runs, and whether
// it leaves a new frame (after which the set of labels is chosen again).
// clang-format off
#define VM_FAST_OPCODES(X)                                        \
  X(OP_ADD_L,       NEXT,  FastBinary<ULONG, Add<ULONG>>)         \
  X(OP_SUB_L,       NEXT,  FastBinary<ULONG, Sub<ULONG>>)         \
  X(OP_MUL_L,       NEXT,  FastBinary<ULONG, IntMul<ULONG>>)      \
  X(OP_DIV_L,       NEXT,  FastBinary<ULONG, IntDiv<ULONG>>)      \
  X(OP_MOD_L,       NEXT,  FastBinary<ULONG, IntMod<ULONG>>)      \
  X(OP_INC_L,       NEXT,  FastCompound<ULONG, Add<ULONG>>)       \
  X(OP_DEC_L,       NEXT,  FastCompound<ULONG, Sub<ULONG>>)       \
  X(OP_MUL_LS,      NEXT,  FastBinary<ULONG, IntMul<ULONG>>)      \
  X(OP_DIV_LS,      NEXT,  FastBinary<SLONG, IntDiv<SLONG>>)      \
  X(OP_MOD_LS,      NEXT,  FastBinary<SLONG, IntMod<SLONG>>)      \
  X(OP_INC_LS,      NEXT,  FastCompound<ULONG, Add<ULONG>>)       \
  X(OP_DEC_LS,      NEXT,  FastCompound<ULONG, Sub<ULONG>>)       \
  X(OP_NEG_L,       NEXT,  FastUnary<ULONG, IntNeg<ULONG>>)       \
  X(OP_ADD_F,       NEXT,  FastBinary<FLOAT, Add<FLOAT>>)         \
  X(OP_SUB_F,       NEXT,  FastBinary<FLOAT, Sub<FLOAT>>)         \
  X(OP_MUL_F,       NEXT,  FastBinary<FLOAT, Mul<FLOAT>>)         \
  X(OP_DIV_F,       NEXT,  FastBinary<FLOAT, Div<FLOAT>>)         \
  X(OP_NEG_F,       NEXT,  FastUnary<FLOAT, FloatNeg<FLOAT>>)     \
  X(OP_LOG_AND_L,   NEXT,  FastBinary<ULONG, LogAnd<ULONG>>)      \
  X(OP_LOG_OR_L,    NEXT,  FastBinary<ULONG, LogOr<ULONG>>)       \
  X(OP_LOG_NOT_L,   NEXT,  FastUnary<ULONG, LogNot<ULONG>>)       \
  X(OP_BIT_AND_L,   NEXT,  FastBinary<ULONG, BitAnd<ULONG>>)      \
  X(OP_BIT_OR_L,    NEXT,  FastBinary<ULONG, BitOr<ULONG>>)       \
  X(OP_BIT_XOR_L,   NEXT,  FastBinary<ULONG, BitXor<ULONG>>)      \
  X(OP_BIT_NOT_L,   NEXT,  FastUnary<ULONG, BitNot<ULONG>>)       \
  X(OP_BIT_SHL_L,   NEXT,  FastBinary<ULONG, Shl<ULONG>>)         \
  X(OP_BIT_SHR_L,   NEXT,  FastBinary<ULONG, Shr<ULONG>>)         \
  X(OP_CMP_EQ_L,    NEXT,  FastCompare<ULONG, Eq<ULONG>>)         \
  X(OP_CMP_NE_L,    NEXT,  FastCompare<ULONG, Ne<ULONG>>)         \
  X(OP_CMP_GT_L,    NEXT,  FastCompare<ULONG, Gt<ULONG>>)         \
  X(OP_CMP_GE_L,    NEXT,  FastCompare<ULONG, Ge<ULONG>>)         \
  X(OP_CMP_LT_L,    NEXT,  FastCompare<ULONG, Lt<ULONG>>)         \
  X(OP_CMP_LE_L,    NEXT,  FastCompare<ULONG, Le<ULONG>>)         \
  X(OP_CMP_GT_LS,   NEXT,  FastCompare<SLONG, Gt<SLONG>>)         \
  X(OP_CMP_GE_LS,   NEXT,  FastCompare<SLONG, Ge<SLONG>>)         \
  X(OP_CMP_LT_LS,   NEXT,  FastCompare<SLONG, Lt<SLONG>>)         \
  X(OP_CMP_LE_LS,   NEXT,  FastCompare<SLONG, Le<SLONG>>)         \
  X(OP_CMP_EQ_F,    NEXT,  FastCompare<FLOAT, Eq<FLOAT>>)         \
  X(OP_CMP_NE_F,    NEXT,  FastCompare<FLOAT, Ne<FLOAT>>)         \
  X(OP_CMP_GT_F,    NEXT,  FastCompare<FLOAT, Gt<FLOAT>>)         \
  X(OP_CMP_GE_F,    NEXT,  FastCompare<FLOAT, Ge<FLOAT>>)         \
  X(OP_CMP_LT_F,    NEXT,  FastCompare<FLOAT, Lt<FLOAT>>)         \
  X(OP_CMP_LE_F,    NEXT,  FastCompare<FLOAT, Le<FLOAT>>)         \
  X(OP_CMP_EQ_P,    NEXT,  FastCompare<uintptr_t, Eq<uintptr_t>>) \
  X(OP_CMP_NE_P,    NEXT,  FastCompare<uintptr_t, Ne<uintptr_t>>) \
  X(OP_MOV_L2L,     NEXT,  FastMove<ULONG, ULONG>)                \
  X(OP_MOV_F2F,     NEXT,  FastMove<ULONG, ULONG>)                \
  X(OP_MOV_P2P,     NEXT,  FastMove<uintptr_t, uintptr_t>)        \
  X(OP_MOV_L2F,     NEXT,  FastMove<ULONG, FLOAT>)                \
  X(OP_MOV_LS2F,    NEXT,  FastMove<SLONG, FLOAT>)                \
  X(OP_MOV_F2L,     NEXT,  FastMove<FLOAT, ULONG>)                \
  X(OP_PUSH_L,      NEXT,  FastPush<ULONG>)                       \
  X(OP_PUSH_F,      NEXT,  FastPush<ULONG>)                       \
  X(OP_PUSH_D,      NEXT,  FastPush<DOUBLE>)                      \
  X(OP_PUSH_P,      NEXT,  FastPush<uintptr_t>)                   \
  X(OP_POP_L,       NEXT,  FastPop<ULONG>)                        \
  X(OP_POP_F,       NEXT,  FastPop<ULONG>)                        \
  X(OP_POP_P,       NEXT,  FastPop<uintptr_t>)                    \
  X(OP_BRA_EQ,      NEXT,  FastBranch<TRUE>)                      \
  X(OP_BRA_NE,      NEXT,  FastBranch<FALSE>)                     \
  X(OP_JUMP,        NEXT,  FastJump)                              \
  X(OP_ARRAY,       NEXT,  FastArray)                             \
  X(OP_CALL,        NEXT,  FastCall)                              \
  X(OP_CALL_ENTER,  FRAME, FastCallEnter)                         \
  X(OP_CALL_EXIT,   NEXT,  FastCallExit)                          \
  X(OP_RET,         FRAME, FastReturn)
// clang-format on

// The tables have a power of two of entries, so that an opcode needs no
// bound check: the label of an opcode whose low bits alias another's checks
// the whole opcode.
constexpr INDEX VM_LABEL_COUNT = 512;
static_assert(VM_OPCODE_COUNT <= VM_LABEL_COUNT);

void vmExecute(void) {
  // The labels are the function's own, so the tables are filled on its first
  // run; every opcode without a label of its own goes to the handlers.
  static void *s_apvChecked[VM_LABEL_COUNT];
  static void *s_apvNear[VM_LABEL_COUNT];
  static BOOL s_bLabels = FALSE;
  if (!s_bLabels) {
    for (void *&pv : s_apvChecked) pv = &&lHandler;
    for (void *&pv : s_apvNear) pv = &&lHandler;
#define VM_FAST_LABEL(op, ...) \
  s_apvChecked[op] = &&l_##op; \
  s_apvNear[op] = &&n_##op;
    VM_FAST_OPCODES(VM_FAST_LABEL)
#undef VM_FAST_LABEL
    s_bLabels = TRUE;
  }

  CFastRegisters r;
  ULONG ulHead;
  for (;;) {
    if (!LoadRegisters(r)) goto lStep;

// Fetches the instruction at IP and jumps to its label in the set given.
#define VM_FETCH(apv)                         \
  do {                                        \
    ulHead = Load<ULONG>(r.fr_pubIP);         \
    goto *apv[ulHead & (VM_LABEL_COUNT - 1)]; \
  } while (0)
#define VM_CONTINUE_NEXT(apv) VM_FETCH(apv)
#define VM_CONTINUE_FRAME(apv)                   \
  do {                                           \
    if (FrameWellInside(r)) VM_FETCH(s_apvNear); \
    VM_FETCH(s_apvChecked);                      \
  } while (0)

    // Where the handlers left off: an instruction head outside the code is
    // theirs to report.
    if (!HeadInside(r)) goto lHandler;
    VM_CONTINUE_FRAME();

#define VM_FAST_BODY(op, how, ...)                                                                             \
  l_##op : if (!__VA_ARGS__(r, ulHead, std::false_type(), std::integral_constant<ULONG, op>())) goto lHandler; \
  _vm_ullInstructions++;                                                                                       \
  VM_CONTINUE_##how(s_apvChecked);                                                                             \
  n_##op : switch (__VA_ARGS__(r, ulHead, std::true_type(), std::integral_constant<ULONG, op>())) {            \
    case FALSE: goto lHandler;                                                                                 \
    case VM_OTHER_FORM: goto l_##op;                                                                           \
  }                                                                                                            \
  _vm_ullInstructions++;                                                                                       \
  VM_CONTINUE_##how(s_apvNear);
    VM_FAST_OPCODES(VM_FAST_BODY)
#undef VM_FAST_BODY
#undef VM_CONTINUE_FRAME
#undef VM_CONTINUE_NEXT
#undef VM_FETCH

  lHandler:
    // The registers as the handlers keep them (the count is kept as they
    // keep it), then the instruction by its handler.
    StoreRegisters(r);
  lStep:
    vmGetScriptVM()->Step();
    if (_vm_bEnd || _vm_bSuspend) return;
  }
}
