#pragma once
// Anim hosts own the anim sets of something that can be animated, in the
// order their animations are searched; the anim queues of that thing look
// animations up through its host.

#include "core/containers/static_array.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "engine/model/anim_set.h"

class CResource;

// Editors' data of an anim host; nothing in the engine makes one.
class CEditAnimHost : public CObject {
public:
  MD_DECLARE_TYPE()
};

class CAnimHost : public CObject {
public:
  MD_DECLARE_TYPE()
  CStaticArray<CAnimSetInstance> ah_aasiAnimSets;  // in search order
  CEditAnimHost *ah_peahEdit = nullptr;            // owned edit data

  CAnimHost(void) = default;
  ~CAnimHost() override;
  CAnimHost(const CAnimHost &) = delete;
  CAnimHost &operator=(const CAnimHost &) = delete;

  // Told of a change by its editor; the base does nothing.
  virtual void Notify(INDEX iArgument);
  // What owns the host (whose file names it in messages), or null.
  virtual CResource *GetOwner(void);
};
