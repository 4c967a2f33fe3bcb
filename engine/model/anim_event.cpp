/*
 * Describes animation events to the type system and deletes the events a holder owns. While
 * reading, a hook turns the first-loop setting of older data into a flag, so other code needs to
 * look only at ae_ulFlags. The base event's methods are neutral defaults for derived classes to
 * override.
 */
#include "engine/model/anim_event.h"

#include "core/memory/memory.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/declare.h"

namespace {
// Data written before the rules became flags kept the first-loop rule in a
// BOOL of its own.
void EventAfterRead(CDataType *pdt, void *pv) {
  // The void pointer is taken as a CObject first, then cast down, so that any base offset is
  // applied.
  CAnimEvent *pae = static_cast<CAnimEvent *>(static_cast<CObject *>(pv));
  const CDataType *pdtStored = pdt != nullptr ? pdt->dt_pdtTwin : nullptr;
  // Only stored descriptions below version 9, the version declared for CAnimEvent here, are
  // converted. The new flag is added to those already read.
  if (pdtStored == nullptr || pdtStored->dt_slVersion >= 9) return;
  if (pae->ae_bOIFL_OLD) pae->ae_ulFlags = AnimEventFlags(pae->ae_ulFlags | AEF_ONLY_FIRST_LOOP);
}

CString DescribeEvent(CDataType *, void *pv) {
  return static_cast<CAnimEvent *>(static_cast<CObject *>(pv))->GetText();
}
}  // namespace

CString CAnimEvent::GetText(void) { return CString(""); }
INDEX CAnimEvent::Compare(CAnimEvent *, INDEX) { return 0; }
void CAnimEvent::Apply(CObject *, INDEX) {}

CAnimEventHolder::CAnimEventHolder(void) { aeh_caeEvents.SetGrowStep(16); }

CAnimEventHolder::~CAnimEventHolder() {
  for (INDEX i = 0; i < aeh_caeEvents.Count(); i++) {
    // Entries may be null and are skipped.
    if (aeh_caeEvents[i] != nullptr) memDeleteObject(aeh_caeEvents[i]);
  }
  aeh_caeEvents.Clear();
}

MD_DECLARATIONS(Engine) {
  MD_ENUM(AnimEventFlags, 1)
    MD_VALUE(AEF_ONLY_FIRST_LOOP, "First loop only")
    MD_VALUE(AEF_ONLY_FORWARD, "Forward only")
    MD_VALUE(AEF_ONLY_REVERSE, "Reverse only")
  MD_END_ENUM()

  MD_CLASS(CAnimEvent, CObject, 9)
    MD_MEMBER(FLOAT, ae_fFrame, 1, 0, "Frame")
    MD_MEMBER(AnimEventFlags, ae_ulFlags, 2, 0, "Event rules")
    MD_MEMBER(BOOL, ae_bOIFL_OLD, ae_bOnlyInFirstLoop, 0)
    MD_OPERATION(MDF_AFTERREAD, &EventAfterRead)
    MD_OPERATION(MDF_DESCRIBE, &DescribeEvent)
  MD_END_CLASS()

  MD_CLASS(CAnimEventHandler, CObject, 1)
  MD_END_CLASS()

  MD_CLASS(CAnimEventHolder, CObject, 1)
    MD_MEMBER(CDynamicContainer<CAnimEvent>, aeh_caeEvents, 1, SMF_OWNED | SMF_RESIZE | SMF_REARRANGE, "Events")
  MD_END_CLASS()
}
