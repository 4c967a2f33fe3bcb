/*
 * Provides one process-wide byte stack and one register record, both built as function-local
 * statics on first use. vmGetStack allocates the bytes if needed and hands out the record; pushes
 * and pops on it pass CheckRoom or CheckDepth before ss_iTop moves, so a throw leaves the top
 * unchanged.
 */
#include "core/meta/script_stack.h"

#include "core/errors/exception.h"
#include "core/format/translate.h"
#include "core/memory/memory.h"



namespace {
CScriptStack &StackRecord(void) {
  static CScriptStack ss;
  return ss;
}
}  // namespace

void vmInitStack(void) {
  CScriptStack &ss = StackRecord();
  // A later call keeps the stack's contents and its top.
  if (ss.ss_pubBase != nullptr) return;
  ss.ss_pubBase = static_cast<UBYTE *>(memAllocate(size_t(VM_STACK_SIZE), nullptr));
  ss.ss_iTop = 0;
}

CScriptStack &vmGetStack(void) {
  vmInitStack();
  return StackRecord();
}

CScriptRegisters &vmGetRegisters(void) {
  static CScriptRegisters sr;
  return sr;
}

void CScriptStack::CheckRoom(INDEX ctBytes) const {
  // The machine's own call instruction reports an overflow with this text;
  // stubs and generic calls share it rather than write past the stack.
  if (ctBytes < 0 || ctBytes > VM_STACK_SIZE - ss_iTop) {
    excThrowF(strTranslate("ZODUScript.StackOverflow=Fatal error in script execution: stack overflow."));
  }
}

UBYTE *CScriptStack::Push(INDEX ctBytes) {
  // Only the room is tested here, not the base pointer, so the stack must have been allocated
  // through vmGetStack or vmInitStack before a push.
  CheckRoom(ctBytes);
  UBYTE *pub = ss_pubBase + ss_iTop;
  ss_iTop += ctBytes;
  return pub;
}

void CScriptStack::PushBytes(const void *pv, INDEX ctBytes) {
  UBYTE *pub = Push(ctBytes);
  // With a count of 0 the source is not touched and may be null.
  if (ctBytes > 0) memcpy(pub, pv, size_t(ctBytes));
}

void CScriptStack::PushZeros(INDEX ctBytes) {
  UBYTE *pub = Push(ctBytes);
  if (ctBytes > 0) memset(pub, 0, size_t(ctBytes));
}

void CScriptStack::CheckDepth(INDEX ctBytes) const {
  if (ss_pubBase == nullptr || ctBytes < 0 || ctBytes > ss_iTop) {
    excThrowF(strTranslate("ZODUScript.StackUnderflow=Fatal error in script execution: stack underflow."));
  }
}

UBYTE *CScriptStack::Pop(INDEX ctBytes) {
  CheckDepth(ctBytes);
  ss_iTop -= ctBytes;
  return ss_pubBase + ss_iTop;
}

void *vmAllocateObjectBlock(size_t size) { return memAllocate(size, nullptr); }
void vmFreeObjectBlock(void *pv) { memFree(pv); }
