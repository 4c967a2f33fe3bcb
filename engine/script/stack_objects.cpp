/*
 * Keeps a list of the objects that live in the script stack, so that they can be destroyed when
 * the part of the stack holding them is given up. Creating code records an address, code that
 * disposes of the object itself drops the record, and ending a range pops records from the newest
 * back and destroys what they describe. All of them share one list and measure against the stack
 * pointer.
 */
#include "engine/script/stack_objects.h"

#include <vector>

#include "core/errors/exception.h"
#include "core/log/console.h"
#include "core/meta/script/script_stack.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/type_operations.h"
#include "engine/script/bytecode.h"
#include "engine/script/class_functions.h"

namespace {
struct CStackObjects {
  SLONG so_slOffset;
  CDataType *so_pdt;  // nullptr: a string cell
  SLONG so_ctElements;
};
std::vector<CStackObjects> &Kept(void) {
  static std::vector<CStackObjects> _aso;
  return _aso;
}
// The stack offset of an address in the stack; -1 for any other.
SLONG StackOffset(const void *pv) {
  const UBYTE *pub = static_cast<const UBYTE *>(pv);
  if (_vm_aubStack == nullptr || pub < _vm_aubStack || pub >= _vm_aubStack + VM_STACK_SIZE) return -1;
  return SLONG(pub - _vm_aubStack);
}
}  // namespace

void vmDestroyObjects(CDataType *pdt, void *pvFirst, SLONG ctElements) {
  for (SLONG i = 0; i < ctElements; i++) {
    UBYTE *pubElement = static_cast<UBYTE *>(pvFirst) + SQUAD(i) * pdt->dt_slSize;
    if (pdt->dt_ulFlags & DTF_ADAPTER) {
      try {
        UBYTE *pubAdapter = pubElement + scrGetAdapterDataOffset(pdt);
        vmStore(pubAdapter, pdt);
        // An element already destroyed carries the dead marker.
        if (vmLoad<ULONG>(pubAdapter + sizeof(void *)) == VM_DEAD_STATE) continue;
      } catch (const QuorvelEngine::CException &ex) {
        // A failure in the check is only logged; the element is still destructed below.
        conError("%1\n", ex.GetMessage());
      }
    }
    mdDestructInPlace(pdt, pubElement);
  }
}

void vmKeepStackObjects(void *pvFirst, CDataType *pdt, SLONG ctElements) {
  const SLONG slOffset = StackOffset(pvFirst);
  if (slOffset < 0) return;
  std::vector<CStackObjects> &aso = Kept();
  // Three elements of 16 bytes at offset 64 end at 112, so records starting at 64 to 111 give way
  // to the new one.
  const SQUAD sqEnd = SQUAD(slOffset) + (pdt != nullptr ? SQUAD(ctElements) * pdt->dt_slSize : VM_SLOT_SIZE);
  for (size_t i = aso.size(); i-- > 0;) {
    const CStackObjects &so = aso[i];
    // Whatever starts at or above the stack pointer is already gone, so its record is stale.
    if (so.so_slOffset >= _vm_slSP || (so.so_slOffset >= slOffset && so.so_slOffset < sqEnd)) {
      aso.erase(aso.begin() + std::ptrdiff_t(i));
    }
  }
  aso.push_back({slOffset, pdt, ctElements});
}

void vmDropStackObjects(void *pvFirst) {
  const SLONG slOffset = StackOffset(pvFirst);
  if (slOffset < 0) return;
  std::vector<CStackObjects> &aso = Kept();
  for (size_t i = aso.size(); i-- > 0;) {
    if (aso[i].so_slOffset == slOffset) {
      aso.erase(aso.begin() + std::ptrdiff_t(i));
      return;
    }
  }
}

void vmEndStackObjects(SLONG slFrom, BOOL bDestroy) {
  std::vector<CStackObjects> &aso = Kept();
  // Taken once, since destructors that run script may move the stack pointer.
  const SLONG slTop = _vm_slSP;
  while (!aso.empty() && aso.back().so_slOffset >= slFrom) {
    // Copied and popped before destruction, because a nested run may change the list and
    // invalidate references into it.
    const CStackObjects so = aso.back();
    aso.pop_back();
    if (!bDestroy || so.so_slOffset >= slTop) continue;
    // A destructor may run script code of its own, in a run above this one.
    try {
      UBYTE *pub = _vm_aubStack + so.so_slOffset;
      if (so.so_pdt == nullptr) {
        vmDestroyStringCell(pub);
      } else {
        vmDestroyObjects(so.so_pdt, pub, so.so_ctElements);
      }
    } catch (const QuorvelEngine::CException &ex) {
      conError("%1\n", ex.GetMessage());
    }
  }
}

INDEX vmCountStackObjects(void) { return INDEX(Kept().size()); }
