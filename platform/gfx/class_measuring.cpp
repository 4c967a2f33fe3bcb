/*
 * Walks the base at the same address, then the members at their offsets, leaving out those that
 * carry SMF_EDIT, or inherit it, when edit data is stripped.
 */
#include "platform/gfx/class_measuring.h"

#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/type_linking.h"
#include "core/meta/walk/walker.h"

void gfxWalkClassMembers(CMetaValueContext &mvc) {
  CDataType_Struct *pdts = static_cast<CDataType_Struct *>(mvc.mvc_pdtType);
  UBYTE *pub = static_cast<UBYTE *>(mvc.mvc_pvValue);
  const ULONG ulFlags = mvc.mvc_ulMemberFlags;
  if (!pdts->dts_dtrBase.IsEmpty()) mdWalkValue(pdts->dts_dtrBase.ResolveOrThrow(), pub, ulFlags);
  const CWalkContext *pwc = mdGetWalkContext();
  const BOOL bStripEdit = !md_bKeepEditData || (pwc != nullptr && (pwc->wc_ulMode & WLKM_STRIPEDIT));
  for (INDEX i = 0; i < pdts->dts_asmMembers.Count(); i++) {
    const CDataType_StructMember &sm = pdts->dts_asmMembers[i];
    if (bStripEdit && ((sm.sm_ulFlags | ulFlags) & SMF_EDIT)) continue;
    // Of the incoming flags only SMF_EDIT is passed on, so everything nested in an edit value
    // stays marked.
    mdWalkValue(sm.sm_dtrType.ResolveOrThrow(), pub + sm.sm_slOffset, sm.sm_ulFlags | (ulFlags & SMF_EDIT));
  }
}
