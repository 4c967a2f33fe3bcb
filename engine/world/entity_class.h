#pragma once
// The resource that ties a script entity class to the script class of its
// properties records. Every entity class is listed, from its construction to
// its destruction, in the global list of entity classes.

#include "core/containers/dynamic_container.h"
#include "core/meta/types/type_variable.h"
#include "core/resources/resource.h"

class CCollisionRecord;
class CEntityProperties;

class CEntityClass : public CResource {
public:
  MD_DECLARE_TYPE()
  CDataType *ec_pdtEntityType = nullptr;        // instantiated for each entity of the class
  CDataType *ec_pdtPropertiesType = nullptr;    // the class of its properties records
  CCollisionRecord *ec_pcrCollision = nullptr;  // owned; made by the collision system

  CEntityClass(void);
  ~CEntityClass() override;

  // The "thumbnail" attribute of the properties class; empty when absent.
  CString GetThumbnailName(void) override;
  // A properties record of the class, referring to it and holding one more
  // reference for itself; null after logging the failure.
  virtual CEntityProperties *CreateProperties(void);
};

// Every entity class in existence, in order of construction.
const CDynamicContainer<CEntityClass> &entGetEntityClasses(void);

// The entity class that defines a script entity or properties class; null
// for other types.
CEntityClass *entGetTypeEntityClass(CDataType *pdt);
