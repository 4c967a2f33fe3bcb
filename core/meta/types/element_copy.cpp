/*
 * Copies one typed value over another by cloning, and keeps a flag that scoped objects raise.
 */
#include "core/meta/types/element_copy.h"

#include "core/meta/walk/clone.h"
#include "core/meta/types/meta_pointer.h"

BOOL md_bCloneKeepsReferences = FALSE;

CKeepReferences::CKeepReferences(void) : kr_bPrevious(md_bCloneKeepsReferences) { md_bCloneKeepsReferences = TRUE; }
// Restoring the earlier value rather than FALSE lets scopes nest: an inner one leaves the outer
// one's TRUE.
CKeepReferences::~CKeepReferences(void) { md_bCloneKeepsReferences = kr_bPrevious; }

void mdCopyValue(CDataType *pdt, void *pvDst, const void *pvSrc) {
  if (pdt == nullptr || pvDst == nullptr || pvSrc == nullptr || pvDst == pvSrc) return;
  CMetaPointer mpResult(pdt, pvDst);
  mdCloneObject(mpResult, CMetaPointer(pdt, const_cast<void *>(pvSrc)));
}
