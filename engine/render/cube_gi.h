#pragma once
// The spherical harmonics that a directional light's global-illumination
// cube projects to, kept so that they are computed again only when the cube
// changes.

#include "core/math/vector.h"
#include "core/meta/types/type_variable.h"
#include "core/resources/resource.h"

class CCubeGISHC : public CResource {
public:
  MD_DECLARE_TYPE()
  // Red, green, blue and an unused fourth value for each of the nine basis
  // functions.
  Vector4f gi_avSHC[9] = {};

  ~CCubeGISHC() override;
};
