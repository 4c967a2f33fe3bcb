#include "engine/physics/hull.h"

#include "core/meta/types/declare.h"
#include "engine/physics/body.h"

CHull::CHull(void) { ClearFlags(ASF_WASTESTED); }

void CHull::SetBody(CBody *pbo) {
  for (CAspect *pas = as_pasFirstChild; pas != nullptr; pas = pas->as_pasNextSibling) {
    if (hulIsHull(pas)) static_cast<CHull *>(pas)->SetBody(pbo);
  }
  hu_pboBody = pbo;
}

BOOL hulIsHull(const CAspect *pas) {
  return pas != nullptr && CDataType::IsDerivedFrom(pas->mdGetDataType(), mdGetType<CHull>());
}

MD_DECLARATIONS(Engine) {
  MD_ENUM(HullAspectFlags, 1)
    MD_VALUE(ASF_WASTESTED, "Was tested")
  MD_END_ENUM()
  MD_CLASS(CHull, CAspect, 7)
    MD_MEMBER(CBody *, hu_pboBody, 1, 0)
    MD_MEMBER(IDENT, hu_idCategory, 2, 0)
    MD_MEMBER(INDEX, hu_ix0, 3, 0)
    MD_MEMBER(INDEX, hu_ix1, 4, 0)
    MD_MEMBER(INDEX, hu_iy0, 5, 0)
    MD_MEMBER(INDEX, hu_iy1, 6, 0)
    MD_MEMBER(INDEX, hu_iSubLevel, 7, 0)
    MD_MEMBER(BOOL, hu_bHullTested, 8, 0)
    MD_MEMBER(INDEX, hu_iPartIndex, 10, 0)
  MD_END_CLASS()
}
