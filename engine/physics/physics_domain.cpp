#include "engine/physics/physics_domain.h"

#include "core/meta/types/declare.h"

// Neutral until the physics domain exists.
CPhysicsDomain::CPhysicsDomain(void) {}

// Neutral until the physics domain exists.
CPhysicsDomain::~CPhysicsDomain() {}

MD_DECLARATIONS(Engine) {
  MD_STRUCT(CPhysicsDomain, 2)
  MD_END_CLASS()
}
