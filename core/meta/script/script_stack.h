#pragma once
// The script machine's registers, flags and byte stack. The machine itself
// lives in the engine; the core owns its state so that binding stubs and the
// generic call can work on it without depending on the engine. There is one
// machine per process; its state is used only on the thread that runs
// scripts, so nothing here locks.
//
// The stack grows upward and values are packed without alignment: a push
// writes at _vm_aubStack + _vm_slSP and advances _vm_slSP by the value's
// size, a pop moves it back. Every push checks the room left and every pop
// the bytes held, and throws instead of leaving the stack.
//
// A frame, from lower to higher offsets: the arguments (first argument
// lowest), the result slot (none for void), the this word, the return
// position, the saved frame pointer, then the locals from _vm_slFP upward.
// The three frame words are VM_SLOT_SIZE bytes each.
//
// Cells of particular types, each VM_SLOT_SIZE bytes:
// - a CString cell is the string itself, its buffer pointer; null marks a
//   cell that was never constructed (vmIsStringCellConstructed and kin);
// - an IDENT cell is the interned text's pointer; null marks it unconstructed;
// - a CVariant travels in an object cell: the address of a heap CVariant that
//   the pusher owns (vmPushNewObject, vmPopDeleteObject).

#include <cstring>
#include <new>
#include <type_traits>

#include "core/hooks.h"
#include "core/types.h"

class CScriptModule;  // the engine's compiled script module
class CString;

// Bytes of the machine's stack.
constexpr INDEX VM_STACK_SIZE = 0x4000;
// Bytes of the this word, the return position, the saved frame pointer and
// every pointer-, string-, identifier- and smart-pointer cell: pointer-sized
// on this host.
constexpr INDEX VM_SLOT_SIZE = INDEX(sizeof(void *));

// ---- registers and flags (zero at start, the two positions -1)

extern UBYTE *_vm_aubStack;             // VM_STACK_SIZE bytes, allocated once by vmInitStack
extern SLONG _vm_slSP;                  // first free byte of the stack
extern SLONG _vm_slFP;                  // first local of the current frame
extern SLONG _vm_slIP;                  // position in the current module's code
extern SLONG _vm_slKindWord;            // position of the current instruction's kind word
extern UBYTE _vm_ubOperand;             // next operand of the current instruction
extern CScriptModule *_vm_pscmCurrent;  // module whose code runs
extern BOOL _vm_bEnd;                   // ends the current run
extern BOOL _vm_bSuspend;               // suspends the current run
extern BOOL _vm_bHalted;                // the machine refuses to run, for good
extern BOOL _vm_bQuietPrint;            // the print instructions print nothing
extern INDEX _vm_ctCheckpoints;         // checkpoints reached since start

// Sets the code position and kind word to 0; the first call also empties the
// stack, clears the frame pointer and allocates the stack.
void vmInitStack(void);

// The machine's run loop is the upward hook vm_pfRun (core/hooks.h).

// ---- stack operations, on the registers above

// Throws unless ctBytes more bytes fit (ctBytes may not be negative).
void vmCheckRoom(INDEX ctBytes);
// Throws unless the stack holds at least ctBytes bytes.
void vmCheckDepth(INDEX ctBytes);
// Throws unless ctBytes bytes at the offset lie inside the stack.
void vmCheckStackRange(SQUAD sqOffset, INDEX ctBytes);

// Advances the top by ctBytes and returns where they start, bytes untouched.
UBYTE *vmPush(INDEX ctBytes);
void vmPushBytes(const void *pv, INDEX ctBytes);
void vmPushZeros(INDEX ctBytes);
// Moves the top back by ctBytes and returns where they start.
UBYTE *vmPop(INDEX ctBytes);

template <class T> void vmPushValue(const T &t) {
  static_assert(std::is_trivially_copyable_v<T>);
  vmPushBytes(&t, INDEX(sizeof(T)));
}
template <class T> T vmPopValue(void) {
  static_assert(std::is_trivially_copyable_v<T>);
  T t;
  memcpy(&t, vmPop(INDEX(sizeof(T))), sizeof(T));
  return t;
}
inline void vmPushPointer(const void *pv) { vmPushValue(pv); }
inline void *vmPopPointer(void) { return const_cast<void *>(vmPopValue<const void *>()); }

// Unaligned reads and writes at a byte offset from the stack's base.
template <class T> T vmGetAt(INDEX iOffset) {
  static_assert(std::is_trivially_copyable_v<T>);
  T t;
  memcpy(&t, _vm_aubStack + iOffset, sizeof(T));
  return t;
}
template <class T> void vmSetAt(INDEX iOffset, const T &t) {
  static_assert(std::is_trivially_copyable_v<T>);
  memcpy(_vm_aubStack + iOffset, &t, sizeof(T));
}

// ---- string cells, anywhere (stack, objects, constant tables)

inline CHAR *vmGetStringCellBuffer(const void *pvCell) {
  CHAR *pch;
  memcpy(&pch, pvCell, sizeof(pch));
  return pch;
}
inline BOOL vmIsStringCellConstructed(const void *pvCell) { return vmGetStringCellBuffer(pvCell) != nullptr; }
// The text of a constructed cell; the empty text for an unconstructed one.
inline const CHAR *vmGetStringCellText(const void *pvCell) {
  const CHAR *pch = vmGetStringCellBuffer(pvCell);
  return pch != nullptr ? pch : "";
}
// Constructs the cell as a copy of the text, whatever it held (the caller
// knows it holds no string).
void vmConstructStringCell(void *pvCell, const CHAR *strText);
// Assigns the text to the cell, constructing it when it is unconstructed.
void vmAssignStringCell(void *pvCell, const CHAR *strText);
// Moves the string into the cell, constructing it when unconstructed.
void vmMoveStringIntoCell(void *pvCell, CString &&str);
// Destroys a constructed cell's string and marks the cell unconstructed.
void vmDestroyStringCell(void *pvCell);
// Pushes a new string cell holding a copy of the text.
void vmPushString(const CHAR *strText);
// Pops a string cell and destroys its string.
void vmPopDeleteString(void);

// ---- object cells (CVariant)

void *vmAllocateObjectBlock(size_t size);
void vmFreeObjectBlock(void *pv);

// Constructs a T on the engine heap, pushes its address and returns it.
template <class T, class... Args> T *vmPushNewObject(Args &&...args) {
  vmCheckRoom(VM_SLOT_SIZE);
  void *pv = vmAllocateObjectBlock(sizeof(T));
  T *pt;
  try {
    pt = new (pv) T(static_cast<Args &&>(args)...);
  } catch (...) {
    vmFreeObjectBlock(pv);
    throw;
  }
  vmPushPointer(pt);
  return pt;
}
// Pops a cell and destroys and frees its object.
template <class T> void vmPopDeleteObject(void) {
  T *pt = static_cast<T *>(vmPopPointer());
  if (pt == nullptr) return;
  pt->~T();
  vmFreeObjectBlock(pt);
}
// The object whose address the cell at the offset holds.
template <class T> T &vmObjectAt(INDEX iOffset) { return *static_cast<T *>(vmGetAt<void *>(iOffset)); }
