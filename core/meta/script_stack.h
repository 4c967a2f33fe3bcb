#pragma once
// The script machine's byte stack and the registers that a native call saves
// and restores. The machine itself lives in the engine; the core owns its
// stack so that binding stubs and the generic call can work on it without
// depending on the engine.
//
// Values are packed without alignment: a push writes at base + top and
// advances the top by the value's size, a pop moves the top back. Every push
// checks the room left and throws instead of writing past the end.
//
// The native call frame, from the top downward: the object pointer (one
// slot), the result slot (the result type's size; none for void), then the
// arguments in source order, the first directly below the result slot.
//
// Object values (CString, CVariant, ...) would often land on unaligned
// addresses, so an object cell holds the address of an object that the
// pusher owns, one slot wide; stubs read and assign through that address.

#include <cstring>
#include <new>
#include <type_traits>

#include "core/types.h"

class CScriptModule;  // the engine's compiled script module

// Bytes of the machine's stack.
constexpr INDEX VM_STACK_SIZE = 16384;
// Bytes of the object pointer, of an object cell and of every frame word the
// machine pushes: pointer-sized on this host.
constexpr INDEX VM_SLOT_SIZE = INDEX(sizeof(void *));

class CScriptStack {
public:
  UBYTE *ss_pubBase = nullptr;  // VM_STACK_SIZE bytes on the engine heap
  INDEX ss_iTop = 0;            // in bytes; 0 when empty

  // Throws unless ctBytes more bytes fit (ctBytes may not be negative).
  void CheckRoom(INDEX ctBytes) const;
  // Throws unless the stack holds at least ctBytes bytes, so that nothing
  // reads below its base.
  void CheckDepth(INDEX ctBytes) const;

  // Advances the top by ctBytes and returns where they start; the bytes are
  // left as they were.
  UBYTE *Push(INDEX ctBytes);
  void PushBytes(const void *pv, INDEX ctBytes);
  void PushZeros(INDEX ctBytes);
  // Moves the top back by ctBytes and returns where they start; throws when
  // fewer bytes are on the stack.
  UBYTE *Pop(INDEX ctBytes);

  // Plain values: numbers, handles, identifiers, vectors, quaternions.
  template <class T>
  void PushValue(const T &t) {
    static_assert(std::is_trivially_copyable_v<T>);
    PushBytes(&t, INDEX(sizeof(T)));
  }
  template <class T>
  T PopValue(void) {
    static_assert(std::is_trivially_copyable_v<T>);
    T t;
    memcpy(&t, Pop(INDEX(sizeof(T))), sizeof(T));
    return t;
  }

  // Pointer slots: the object pointer of a frame, pointer arguments,
  // reference arguments and object cells.
  void PushPointer(const void *pv) { PushValue(pv); }
  void *PopPointer(void) { return const_cast<void *>(PopValue<const void *>()); }

  // Reads and writes at a byte offset from the base, unaligned.
  template <class T>
  T GetAt(INDEX iOffset) const {
    static_assert(std::is_trivially_copyable_v<T>);
    T t;
    memcpy(&t, ss_pubBase + iOffset, sizeof(T));
    return t;
  }
  template <class T>
  void SetAt(INDEX iOffset, const T &t) {
    static_assert(std::is_trivially_copyable_v<T>);
    memcpy(ss_pubBase + iOffset, &t, sizeof(T));
  }
  // The object whose address the cell at the offset holds.
  template <class T>
  T &ObjectAt(INDEX iOffset) const {
    return *static_cast<T *>(GetAt<void *>(iOffset));
  }
};

// The machine's registers that a native or generic call saves and restores.
struct CScriptRegisters {
  SLONG sr_slCodePos = -1;               // offset into the current module's code; -1 when idle
  CScriptModule *sr_psmCurrent = nullptr;  // the current script module
  ULONG sr_ulStop = 0;                   // the run loop stops when set
};

// Allocates the stack on first use; the machine's creation calls it too.
void vmInitStack(void);
// The stack, allocated on first use. Stubs and the generic call run on the
// thread that runs the machine, so neither takes a lock.
CScriptStack &vmGetStack(void);
CScriptRegisters &vmGetRegisters(void);


// Object cells: constructs a T on the engine heap, pushes its address and
// returns it; pops a cell and destroys and frees its object.
template <class T, class... Args>
T *vmPushNewObject(CScriptStack &ss, Args &&...args);
template <class T>
void vmPopDeleteObject(CScriptStack &ss);

// ---- templates

void *vmAllocateObjectBlock(size_t size);
void vmFreeObjectBlock(void *pv);

template <class T, class... Args>
T *vmPushNewObject(CScriptStack &ss, Args &&...args) {
  ss.CheckRoom(VM_SLOT_SIZE);
  void *pv = vmAllocateObjectBlock(sizeof(T));
  T *pt;
  try {
    pt = new (pv) T(static_cast<Args &&>(args)...);
  } catch (...) {
    vmFreeObjectBlock(pv);
    throw;
  }
  ss.PushPointer(pt);
  return pt;
}

template <class T>
void vmPopDeleteObject(CScriptStack &ss) {
  T *pt = static_cast<T *>(ss.PopPointer());
  if (pt == nullptr) return;
  pt->~T();
  vmFreeObjectBlock(pt);
}
