#pragma once
// Model configurations: the resource that ties a model's skeleton, meshes,
// animations, mechanism and destruction together. Destruction configurations
// name the model they show through it.

#include "core/containers/static_array.h"
#include "core/math/box.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/ptr.h"
#include "core/resources/resource.h"
#include "engine/model/mesh.h"

// One mesh of a configuration.
struct CMeshInstance {
  Ptr<CMesh> mshi_spMesh;
};

class CModelConfiguration : public CResource {
public:
  MD_DECLARE_TYPE()
  CStaticArray<CMeshInstance> mc_amshMeshes;
  Box3f mc_boxBoundingBox = {-0.55f, -0.55f, -0.55f, 0.55f, 0.55f, 0.55f};  // in model space
  FLOAT mc_fFadeOutStart = 3.0e38f;                                         // where fading out starts
  FLOAT mc_fMaxDistance = 3.0e38f;                                          // beyond it the model is not drawn
};
