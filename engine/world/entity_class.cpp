/*
 * Keeps one process-wide list of the entity classes in existence and makes properties records from
 * them. Construction and destruction enter and leave the list, so membership follows object
 * lifetime. A new record is instantiated from the class's properties type, then linked to the
 * class and given its own count on it. The reverse lookup goes from a script type to the class
 * resource stored on it.
 */
#include "engine/world/entity_class.h"

#include "core/errors/exception.h"
#include "core/log/console.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/declare.h"
#include "engine/physics/collision_domain.h"
#include "engine/world/entity_properties.h"

namespace {
CDynamicContainer<CEntityClass> &EntityClasses(void) {
  // Built on first use, so an entity class constructed during static initialisation already finds
  // the list.
  static CDynamicContainer<CEntityClass> cec;
  return cec;
}

CString DescribeEntityClass(CDataType *, void *pv) {
  const CEntityClass *pec = static_cast<CEntityClass *>(static_cast<CObject *>(pv));
  if (pec->ec_pdtEntityType == nullptr) return CString();
  return CString(pec->ec_pdtEntityType->GetName().GetText());
}
}  // namespace

CEntityClass::CEntityClass(void) { EntityClasses().Add(this); }

CEntityClass::~CEntityClass() {
  mdDeleteObject(mdGetType<CCollisionRecord>(), ec_pcrCollision);
  ec_pcrCollision = nullptr;
  EntityClasses().Remove(this);
}

CString CEntityClass::GetThumbnailName(void) {
  if (ec_pdtPropertiesType == nullptr || ec_pdtPropertiesType->dt_slKind != DTT_STRUCT) return CString();
  return static_cast<CDataType_Struct *>(ec_pdtPropertiesType)->GetHint("thumbnail");
}

CEntityProperties *CEntityClass::CreateProperties(void) {
  // The missing-type exception thrown here is caught below too, so callers see one failure result:
  // null.
  try {
    if (ec_pdtPropertiesType == nullptr)
      excThrowF("Entity class %1 has no properties class.", DescribeEntityClass(nullptr, this));
    const CMetaPointer mp = mdCreateObject(ec_pdtPropertiesType);
    CEntityProperties *pep = static_cast<CEntityProperties *>(static_cast<CObject *>(mp.mp_pvObject));
    pep->ep_pecClass = this;
    pep->HoldClassReference(this);
    return pep;
  } catch (const QuorvelEngine::CException &ex) {
    conError("%1\n", ex.GetMessage());
    return nullptr;
  }
}

const CDynamicContainer<CEntityClass> &entGetEntityClasses(void) { return EntityClasses(); }

CEntityClass *entGetTypeEntityClass(CDataType *pdt) {
  if (pdt == nullptr || pdt->dt_slKind != DTT_STRUCT) return nullptr;
  // The kind test above makes the downcast valid; an empty slot or a resource of another class
  // gives null.
  return dynamic_cast<CEntityClass *>(static_cast<CDataType_Struct *>(pdt)->dts_presEntityClass.Get());
}

MD_DECLARATIONS(Engine) {
  MD_CLASS(CEntityClass, CResource, 1)
    MD_OPERATION(MDF_DESCRIBE, &DescribeEntityClass)
  MD_END_CLASS()
}
