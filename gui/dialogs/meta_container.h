#pragma once
// The payload of data drags: an owning list of typed objects.

#include "core/containers/static_stack_array.h"
#include "core/meta/types/meta_pointer.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"

class CMetaContainer : public CObject {
public:
  MD_DECLARE_TYPE()
  CStaticStackArray<CMetaPointer> mc_ampObjects;  // owned objects

  CMetaContainer(void) { mc_ampObjects.SetGrowStep(16); }
  ~CMetaContainer(void) override { Clear(); }
  CMetaContainer(const CMetaContainer &) = delete;
  CMetaContainer &operator=(const CMetaContainer &) = delete;

  INDEX Count(void) const { return mc_ampObjects.Count(); }
  CMetaPointer &operator[](INDEX i) { return mc_ampObjects[i]; }
  // Takes the object.
  void Add(const CMetaPointer &mp) { mc_ampObjects.Push() = mp; }
  // Deletes every object through its type, last first, and frees the storage.
  void Clear(void);
};
