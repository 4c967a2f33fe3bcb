#pragma once
// A mechanism: the run-time form of a mechanism template. What collision
// filtering needs of it so far: its parent and its ignore list.

#include "core/containers/dynamic_container.h"
#include "core/handles/typed_handle.h"
#include "core/meta/types/type_variable.h"
#include "core/types.h"

class CMechanism {
public:
  Handle<CMechanism> mch_hmchParentMechanism;
  CDynamicContainer<CMechanism> mch_cmechIgnoreList;  // kept symmetric

  // TRUE when the two never collide.
  BOOL IgnoresCollisionWith(CMechanism *pmchOther);
};
