// Variants and their implementations as the metadata knows them, so that a
// variant inside a registered object is written to and read from metadata
// files as a polymorphic object through its implementation pointer.

#include "core/meta/types/declare.h"
#include "core/meta/variants/variant.h"
#include "core/meta/variants/variant_imp.h"
#include "core/meta/variants/variant_list.h"
#include "core/resources/resource.h"

MD_DECLARATIONS(Core) {
  MD_CLASS(CVariantImp, CObject, 1)
  MD_END_CLASS()

  MD_CLASS(CVariantImpVoid, CVariantImp, 1)
  MD_END_CLASS()

  MD_CLASS(CVariantImpINDEX, CVariantImp, 1)
    MD_CAPTION("INDEX")
    MD_MEMBER(INDEX, vi_iValue, 1, 0, "Index value")
  MD_END_CLASS()

  MD_CLASS(CVariantImpFLOAT, CVariantImp, 1)
    MD_CAPTION("FLOAT")
    MD_MEMBER(FLOAT, vi_fValue, 1, 0, "Float value")
  MD_END_CLASS()

  MD_CLASS(CVariantImpString, CVariantImp, 1)
    MD_CAPTION("String")
    MD_MEMBER(CString, vi_strString, 1, 0, "String")
  MD_END_CLASS()

  MD_CLASS(CVariantImpHANDLE, CVariantImp, 2)
    MD_CAPTION("Handle")
    MD_MEMBER(CMetaHandle, vi_mh, 1, 0, "Meta handle")
  MD_END_CLASS()

  // The pointer itself is not registered: it reads back as {null, null}.
  MD_CLASS(CVariantImpMetaPointer, CVariantImp, 2)
    MD_CAPTION("Meta pointer")
  MD_END_CLASS()

  MD_CLASS(CVariantImpResourcePointer, CVariantImp, 1)
    MD_CAPTION("Resource")
    MD_MEMBER(Ptr<CResource>, vi_prs, 1, 0, "Resource")
  MD_END_CLASS()

  MD_CLASS(CVariantImpMetaHandleArray, CVariantImp, 2)
    MD_CAPTION("Handle array")
    MD_MEMBER(CStaticStackArray<CMetaHandle>, vi_amh, 1, 0, "Container")
  MD_END_CLASS()

  MD_CLASS(CVariantImpVariantList, CVariantImp, 1)
    MD_CAPTION("Variant list")
    MD_MEMBER(CVariantList, vi_vlList, 1, 0, "List")
  MD_END_CLASS()

  MD_CLASS(CVariantImpV3f, CVariantImp, 1)
    MD_CAPTION("Vector3f")
    MD_MEMBER(Vector3f, vi_vValue, 1, 0, "Vector value")
  MD_END_CLASS()

  MD_CLASS(CVariantImpQ, CVariantImp, 1)
    MD_CAPTION("Quaternion")
    MD_MEMBER(Quaternion4f, vi_qValue, 1, 0, "Quaternion value")
  MD_END_CLASS()

  MD_CLASS(CVariantImpQV, CVariantImp, 1)
    MD_CAPTION("QuatVect")
    MD_MEMBER(QuatVect, vi_qvValue, 1, 0, "Quat vect value")
  MD_END_CLASS()

  MD_STRUCT(CVariant, 1)
    MD_MEMBER(CVariantImp *, vnt_pviVariantImp, 1, SMF_OWNED, "Implementation")
  MD_END_CLASS()

  MD_STRUCT(CVariantList, 1)
    MD_MEMBER(CStaticStackArray<CVariant>, vl_avnt, 1, 0)
  MD_END_CLASS()
}
