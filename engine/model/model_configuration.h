#pragma once
// Model configurations: the resource that ties a model's skeleton, meshes,
// animations, mechanism and destruction together. Destruction configurations
// name the model they show through it.

#include "core/meta/types/type_variable.h"
#include "core/resources/resource.h"

class CModelConfiguration : public CResource {
public:
  MD_DECLARE_TYPE()
};
