#include "engine/physics/mechanism.h"

#include "core/meta/types/declare.h"

// Neutral until mechanisms exist.
BOOL CMechanism::IgnoresCollisionWith(CMechanism *) { return FALSE; }

MD_DECLARATIONS(Engine) {
  MD_STRUCT(CMechanism, 13)
    MD_MEMBER(Handle<CMechanism>, mch_hmchParentMechanism, 5, 0)
    MD_MEMBER(CDynamicContainer<CMechanism>, mch_cmechIgnoreList, 11, 0)
  MD_END_CLASS()
}
