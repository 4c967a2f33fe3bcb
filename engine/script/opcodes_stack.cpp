// Pushes and pops. String, identifier, smart-pointer and pointer slots are
// pointer-sized.

#include <cstring>

#include "core/objects/smart_object.h"
#include "engine/script/bytecode.h"
#include "engine/script/script_vm.h"
#include "engine/script/stack_objects.h"

namespace {
// The value comes out of the instruction itself, so a push of this kind needs no operand decoding.
template <class T> void PushValue(void) { vmPushValue(vmReadValue<T>()); }

template <class T> void PopValue(void) {
  // The destination is decoded before the pop, and the value is held in a local between the pop
  // and the store.
  T *pd = vmWriteOperand<T>();
  const T t = vmPopValue<T>();
  vmStore(pd, t);
}

void PushBlock(void) {
  void *pvA;
  vmGetReadOperand(pvA, 0);
  const ULONG ulBytes = vmReadValue<ULONG>();
  vmCheckBlock(pvA, ulBytes);
  // The length is unsigned, and a huge one could turn negative in the cast to INDEX. A length
  // above the whole stack therefore asks for one byte more than the stack has, a request that
  // cannot be met, before the cast is reached.
  if (ulBytes > ULONG(VM_STACK_SIZE)) vmCheckRoom(VM_STACK_SIZE + 1);
  vmPushBytes(pvA, INDEX(ulBytes));
}

void PopBlock(void) {
  void *pvD;
  vmGetWriteOperand(pvD, 0);
  const ULONG ulBytes = vmReadValue<ULONG>();
  vmCheckBlock(pvD, ulBytes);
  // As in PushBlock, an oversized length fails here as a depth that the stack cannot have.
  if (ulBytes > ULONG(VM_STACK_SIZE)) vmCheckDepth(VM_STACK_SIZE + 1);
  const UBYTE *pub = vmPop(INDEX(ulBytes));
  // The destination may itself lie on the stack and overlap the popped bytes, which memcpy would
  // not allow.
  memmove(pvD, pub, ulBytes);
}

// An unconstructed source leaves an unconstructed slot.
void PushString(void) {
  void *pvA;
  vmGetReadOperand(pvA, VM_SLOT_SIZE);
  vmCheckRoom(VM_SLOT_SIZE);
  const CHAR *pchA = vmGetStringCellBuffer(pvA);
  UBYTE *pubSlot = vmPush(VM_SLOT_SIZE);
  if (pchA != nullptr) {
    vmConstructStringCell(pubSlot, pchA);
    // The slot is recorded once its string exists; PopString drops the record again.
    vmKeepStackObjects(pubSlot, nullptr, 1);
  } else {
    // PopString finds a null buffer in a zeroed slot and returns early.
    memset(pubSlot, 0, size_t(VM_SLOT_SIZE));
  }
}

// The slot's string moves into a constructed destination, else is destroyed;
// an unconstructed slot holds nothing to move or destroy.
void PopString(void) {
  void *pvD;
  vmGetWriteOperand(pvD, VM_SLOT_SIZE);
  UBYTE *pubSlot = vmPop(VM_SLOT_SIZE);
  vmDropStackObjects(pubSlot);
  CHAR *pchSlot = vmGetStringCellBuffer(pubSlot);
  if (pchSlot == nullptr) return;
  // A destination that is the popped slot itself is not assigned from its own buffer.
  if (vmIsStringCellConstructed(pvD) && pvD != pubSlot) vmAssignStringCell(pvD, pchSlot);
  vmDestroyStringCell(pubSlot);
}

void PushIdent(void) {
  const uintptr_t uIdent = vmReadValue<uintptr_t>();
  vmPushValue(uIdent);
}

// A destination that holds 0 keeps it: the value is popped all the same, so the stack stays
// balanced, but it is not stored.
void PopIdent(void) {
  void *pvD = vmWriteOperand<uintptr_t>();
  const uintptr_t uIdent = vmPopValue<uintptr_t>();
  if (vmLoad<uintptr_t>(pvD) != 0) vmStore(pvD, uIdent);
}

void PushSmartPointer(void) {
  CSmartObject *pso = static_cast<CSmartObject *>(vmReadValue<void *>());
  vmCheckRoom(VM_SLOT_SIZE);
  // The slot holds a reference of its own. Room is checked first, because a check that failed
  // after AddRef would leave a reference that nothing releases.
  CSmartObject::AddRef(pso);
  vmPushPointer(pso);
}
}  // namespace

void vmInstallStackHandlers(void) {
  vmSetHandler(OP_PUSH_D, &PushValue<DOUBLE>);
  // The bits travel as an integer, without conversion.
  vmSetHandler(OP_PUSH_F, &PushValue<ULONG>);
  vmSetHandler(OP_PUSH_L, &PushValue<ULONG>);
  vmSetHandler(OP_PUSH_W, &PushValue<UWORD>);
  vmSetHandler(OP_PUSH_B, &PushValue<UBYTE>);
  vmSetHandler(OP_PUSH_S, &PushString);
  vmSetHandler(OP_PUSH_ID, &PushIdent);
  vmSetHandler(OP_PUSH_N, &PushBlock);
  vmSetHandler(OP_PUSH_SP, &PushSmartPointer);
  vmSetHandler(OP_POP_D, &PopValue<DOUBLE>);
  vmSetHandler(OP_POP_F, &PopValue<ULONG>);
  vmSetHandler(OP_POP_L, &PopValue<ULONG>);
  vmSetHandler(OP_POP_W, &PopValue<UWORD>);
  vmSetHandler(OP_POP_B, &PopValue<UBYTE>);
  vmSetHandler(OP_POP_S, &PopString);
  vmSetHandler(OP_POP_ID, &PopIdent);
  vmSetHandler(OP_POP_N, &PopBlock);
  // Raw pointers are copied as numbers; unlike OP_PUSH_SP this takes no reference.
  vmSetHandler(OP_PUSH_P, &PushValue<uintptr_t>);
  vmSetHandler(OP_POP_P, &PopValue<uintptr_t>);
}
