/*
 * Copies a value whose type is known only through its run-time description. mdCopyValue takes the
 * first way that applies: the installed clone hook for the whole value, then the type's own assign
 * operation, then a walk by kind. The walk calls mdCopyValue again for members and elements, so
 * each part gets the same choice. Plain bytes are the last resort.
 */
#include "core/meta/element_copy.h"

#include <cstring>

#include "core/meta/container_by_type.h"
#include "core/meta/container_layout.h"
#include "core/meta/data_type_functions.h"
#include "core/meta/data_type_kinds.h"
#include "core/meta/type_tests.h"

void (*md_pfCloneInto)(CDataType *pdt, void *pvDst, const void *pvSrc) = nullptr;
BOOL md_bCloneKeepsReferences = FALSE;

// The old value is taken in the initialiser, before the body sets the flag. Scopes can therefore
// nest: an inner one ends by restoring TRUE, the outermost by restoring what was there before.
CKeepReferences::CKeepReferences(void) : kr_bPrevious(md_bCloneKeepsReferences) { md_bCloneKeepsReferences = TRUE; }
CKeepReferences::~CKeepReferences(void) { md_bCloneKeepsReferences = kr_bPrevious; }

namespace {
// The type's size is the stride, so with 12-byte elements the third one is at offset 24. A count
// of 0 touches neither pointer.
void CopyElements(CDataType *pdtElement, UBYTE *pubDst, const UBYTE *pubSrc, INDEX ct) {
  const size_t size = size_t(pdtElement->dt_slSize);
  for (INDEX i = 0; i < ct; i++) mdCopyValue(pdtElement, pubDst + size * size_t(i), pubSrc + size * size_t(i));
}
}  // namespace

// Equal pointers must return early: the container case, for one, clears the destination before it
// reads the source.
void mdCopyValue(CDataType *pdt, void *pvDst, const void *pvSrc) {
  if (pdt == nullptr || pvDst == nullptr || pvSrc == nullptr || pvDst == pvSrc) return;
  if (md_pfCloneInto != nullptr) {
    md_pfCloneInto(pdt, pvDst, pvSrc);
    return;
  }
  if (pdt->dt_pdtfFunctions != nullptr) {
    MetaAssignFunction pfAssign = pdt->dt_pdtfFunctions->Get<MDS_ASSIGN>();
    if (pfAssign != nullptr) {
      pfAssign(pdt, pvDst, pdt, pvSrc, 0);
      return;
    }
  }
  UBYTE *pubDst = static_cast<UBYTE *>(pvDst);
  const UBYTE *pubSrc = static_cast<const UBYTE *>(pvSrc);
  switch (pdt->dt_slKind) {
    case DTT_TYPEDEF:
      mdCopyValue(mdElementType(pdt), pvDst, pvSrc);
      return;
    case DTT_STRUCT:
      if (pdt->dt_ulFlags & DTF_PLAIN) break;
      // Goes from the most derived class up through its bases. Every offset is applied to the
      // start of the whole object, and bytes that belong to no member stay as they were.
      for (CDataType *pdtClass = pdt; pdtClass != nullptr; pdtClass = mdGetBaseClass(pdtClass)) {
        const CDataType_Struct *pdts = static_cast<const CDataType_Struct *>(pdtClass);
        for (INDEX i = 0; i < pdts->dts_asmMembers.Count(); i++) {
          const CDataType_StructMember &sm = pdts->dts_asmMembers[i];
          mdCopyValue(sm.sm_dtrType.ResolveOrThrow(), pubDst + sm.sm_slOffset, pubSrc + sm.sm_slOffset);
        }
      }
      return;
    case DTT_ARRAY: {
      CDataType *pdtElement = mdElementType(pdt);
      // The count comes from the sizes: 48 bytes of 12-byte elements make 4. The test keeps an
      // element type of size 0 from dividing by zero.
      if (pdtElement->dt_slSize > 0) CopyElements(pdtElement, pubDst, pubSrc, pdt->dt_slSize / pdtElement->dt_slSize);
      return;
    }
    case DTT_SMARTPOINTER:
      mdSetPointerTarget(pdt, pvDst, nullptr, *static_cast<void *const *>(pvSrc));
      return;
    case DTT_STATICARRAY: {
      const CAnyStaticArray &saSrc = *static_cast<const CAnyStaticArray *>(pvSrc);
      mdResizeStaticArray(pdt, pvDst, saSrc.sa_ctCount);
      // The destination's array pointer is read only after the resize, which may have replaced the
      // storage.
      CopyElements(mdElementType(pdt), static_cast<CAnyStaticArray *>(pvDst)->sa_pArray, saSrc.sa_pArray,
                   saSrc.sa_ctCount);
      return;
    }
    case DTT_STATICSTACKARRAY: {
      const CAnyStackArray &ssaSrc = *static_cast<const CAnyStackArray *>(pvSrc);
      CAnyStackArray &ssaDst = *static_cast<CAnyStackArray *>(pvDst);
      // The storage keeps the larger count: with 10 allocated, a source using 4 leaves 10, one
      // using 16 makes it 16. Only the used elements are copied.
      mdResizeStorage(mdElementType(pdt), ssaDst.ssa_saStorage,
                      ssaDst.ssa_saStorage.sa_ctCount > ssaSrc.ssa_ctUsed ? ssaDst.ssa_saStorage.sa_ctCount
                                                                          : ssaSrc.ssa_ctUsed);
      ssaDst.ssa_ctUsed = ssaSrc.ssa_ctUsed;
      ssaDst.ssa_ctGrowStep = ssaSrc.ssa_ctGrowStep;
      CopyElements(mdElementType(pdt), ssaDst.ssa_saStorage.sa_pArray, ssaSrc.ssa_saStorage.sa_pArray,
                   ssaSrc.ssa_ctUsed);
      return;
    }
    case DTT_DYNAMICCONTAINER: {
      const CAnyContainer &cSrc = *static_cast<const CAnyContainer *>(pvSrc);
      CAnyContainer &cDst = *static_cast<CAnyContainer *>(pvDst);
      cDst.Clear();
      cDst.SetGrowStep(cSrc.ssa_ctGrowStep);
      // Entries are pushed as they are; what they point to is not copied.
      for (INDEX i = 0; i < cSrc.Count(); i++) cDst.Push(cSrc[i]);
      return;
    }
    default:
      break;
  }
  // Reached by plain structs and by kinds without a case above.
  std::memcpy(pvDst, pvSrc, size_t(pdt->dt_slSize));
}
