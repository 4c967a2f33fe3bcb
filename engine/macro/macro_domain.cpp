#include "engine/macro/macro_domain.h"

#include "core/meta/types/declare.h"

// Neutral until the macro domain exists.
CMacroDomain::CMacroDomain(void) {}

// Neutral until the macro domain exists.
CMacroDomain::~CMacroDomain() {}

MD_DECLARATIONS(Engine) {
  MD_STRUCT(CMacroDomain, 1)
  MD_END_CLASS()
}
