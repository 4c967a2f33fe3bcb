#pragma once
// The payload of data drags: an owning list of objects known by their data
// types. Whoever drops it reads the objects; deleting the container deletes
// them.

#include "core/containers/static_stack_array.h"
#include "core/meta/types/meta_pointer.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"

class CMetaContainer : public CObject {
public:
  MD_DECLARE_TYPE()
  CStaticStackArray<CMetaPointer> mc_ampObjects;  // owned objects

  CMetaContainer(void);
  ~CMetaContainer(void) override;
  CMetaContainer(const CMetaContainer &) = delete;
  CMetaContainer &operator=(const CMetaContainer &) = delete;

  // Takes the object, which creation by type made.
  void Add(const CMetaPointer &mp);
  INDEX Count(void) const { return mc_ampObjects.Count(); }
  CMetaPointer &operator[](INDEX i) { return mc_ampObjects[i]; }
  // Deletes every object through its data type, the last one first.
  void Clear(void);
};
