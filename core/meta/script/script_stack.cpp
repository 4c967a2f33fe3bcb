/*
 * Keeps the script machine's registers as plain globals and works its byte stack and string cells
 * through them. Pushes go through vmPush, which checks the room before _vm_slSP moves, and pops
 * through vmPop, which checks the depth first, so a refused call leaves the top where it was. The
 * string functions keep a CString's raw buffer pointer in unaligned cell bytes, and ownership
 * passes between the cell and a temporary CString.
 */
#include "core/meta/script/script_stack.h"

#include <utility>

#include "core/errors/exception.h"
#include "core/format/translate.h"
#include "core/memory/memory.h"
#include "core/strings/string.h"

UBYTE *_vm_aubStack = nullptr;
SLONG _vm_slSP = 0;
SLONG _vm_slFP = 0;
SLONG _vm_slIP = -1;
SLONG _vm_slKindWord = -1;
UBYTE _vm_ubOperand = 0;
CScriptModule *_vm_pscmCurrent = nullptr;
BOOL _vm_bEnd = FALSE;
BOOL _vm_bSuspend = FALSE;
BOOL _vm_bHalted = FALSE;
BOOL _vm_bQuietPrint = FALSE;
INDEX _vm_ctCheckpoints = 0;

namespace {
// Frees the stack when the process ends.
struct CStackRelease {
  ~CStackRelease(void) {
    if (_vm_aubStack != nullptr) memFree(_vm_aubStack);
    _vm_aubStack = nullptr;
  }
};

[[noreturn]] void ThrowOverflow(void) {
  excThrowF(strTranslate("ZODUScript.StackOverflow=Fatal error in script execution: stack overflow."));
}

// A string that owns the buffer a cell holds, without copying it.
CString AdoptBuffer(CHAR *pch) {
  CString str;
  str.str_pchBuffer = pch;  // the empty string's buffer is shared and not owned
  return str;
}

// Takes the buffer out of a string, leaving it empty.
CHAR *ReleaseBuffer(CString &str) { return std::exchange(str.str_pchBuffer, CString().str_pchBuffer); }

void StoreBuffer(void *pvCell, CHAR *pch) { memcpy(pvCell, &pch, sizeof(pch)); }
}  // namespace

void vmInitStack(void) {
  _vm_slIP = 0;
  _vm_slKindWord = 0;
  if (_vm_aubStack != nullptr) return;
  static CStackRelease sr;
  _vm_slSP = 0;
  _vm_slFP = 0;
  _vm_aubStack = static_cast<UBYTE *>(memAllocate(size_t(VM_STACK_SIZE), nullptr));
  memset(_vm_aubStack, 0, size_t(VM_STACK_SIZE));
}

void vmCheckRoom(INDEX ctBytes) {
  // A push may come before any explicit vmInitStack; this call then also moves the code position
  // and the kind word from -1 to 0.
  if (_vm_aubStack == nullptr) vmInitStack();
  // Comparing with the room left avoids a sum that could overflow: with the top at 16380, 4 bytes
  // fit and 5 throw. A negative top is refused because it would make the room look larger than the
  // stack.
  if (ctBytes < 0 || _vm_slSP < 0 || ctBytes > VM_STACK_SIZE - _vm_slSP) ThrowOverflow();
}

void vmCheckDepth(INDEX ctBytes) {
  if (_vm_aubStack == nullptr || ctBytes < 0 || _vm_slSP > VM_STACK_SIZE || ctBytes > _vm_slSP) {
    excThrowF(strTranslate("ZODUScript.StackUnderflow=Fatal error in script execution: stack underflow."));
  }
}

void vmCheckStackRange(SQUAD sqOffset, INDEX ctBytes) {
  // The limit is the whole allocation, not _vm_slSP, so bytes above the top pass too: 8 bytes at
  // offset 16376 are accepted, at 16377 they throw.
  if (_vm_aubStack == nullptr || ctBytes < 0 || sqOffset < 0 || sqOffset + ctBytes > VM_STACK_SIZE) {
    excThrowF(strTranslate("ZODUScript.StackAccess=Script access outside the stack at offset %1."), sqOffset);
  }
}

UBYTE *vmPush(INDEX ctBytes) {
  vmCheckRoom(ctBytes);
  UBYTE *pub = _vm_aubStack + _vm_slSP;
  _vm_slSP += ctBytes;
  return pub;
}

void vmPushBytes(const void *pv, INDEX ctBytes) {
  UBYTE *pub = vmPush(ctBytes);
  // The source may itself lie in the stack and overlap the target, which memcpy does not allow.
  if (ctBytes > 0) memmove(pub, pv, size_t(ctBytes));
}

void vmPushZeros(INDEX ctBytes) {
  UBYTE *pub = vmPush(ctBytes);
  if (ctBytes > 0) memset(pub, 0, size_t(ctBytes));
}

UBYTE *vmPop(INDEX ctBytes) {
  vmCheckDepth(ctBytes);
  _vm_slSP -= ctBytes;
  // The popped bytes stay intact until something overwrites them; vmPopDeleteString reads its cell
  // from there.
  return _vm_aubStack + _vm_slSP;
}

void vmConstructStringCell(void *pvCell, const CHAR *strText) {
  CString str(strText != nullptr ? strText : "");
  StoreBuffer(pvCell, ReleaseBuffer(str));
}

void vmAssignStringCell(void *pvCell, const CHAR *strText) {
  CHAR *pch = vmGetStringCellBuffer(pvCell);
  if (pch == nullptr) return vmConstructStringCell(pvCell, strText);
  CString str = AdoptBuffer(pch);
  str = strText != nullptr ? strText : "";
  // The assignment may have replaced the buffer, so the cell needs the pointer written back.
  StoreBuffer(pvCell, ReleaseBuffer(str));
}

void vmMoveStringIntoCell(void *pvCell, CString &&str) {
  CString strNew(std::move(str));
  CHAR *pchOld = vmGetStringCellBuffer(pvCell);
  // The cell gets its new buffer before the old one is freed, so it does not point at freed text
  // in between.
  StoreBuffer(pvCell, ReleaseBuffer(strNew));
  if (pchOld != nullptr) CString strOld = AdoptBuffer(pchOld);
}

void vmDestroyStringCell(void *pvCell) {
  CHAR *pch = vmGetStringCellBuffer(pvCell);
  StoreBuffer(pvCell, nullptr);
  if (pch != nullptr) CString strOld = AdoptBuffer(pch);
}

void vmPushString(const CHAR *strText) {
  vmCheckRoom(VM_SLOT_SIZE);
  vmConstructStringCell(vmPush(VM_SLOT_SIZE), strText);
}

void vmPopDeleteString(void) { vmDestroyStringCell(vmPop(VM_SLOT_SIZE)); }

void *vmAllocateObjectBlock(size_t size) { return memAllocate(size, nullptr); }
void vmFreeObjectBlock(void *pv) { memFree(pv); }
