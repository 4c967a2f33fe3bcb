#pragma once
// The ambient-occlusion mask that light-map baking weights a sky light's
// ambient by: one grey byte per light-map texel saying how much of the sky
// the texel sees. The light-map baker keeps it between bakes and computes it
// again only when its size or the baker's occlusion settings change.

#include <vector>

#include "core/containers/static_array.h"
#include "core/math/vector.h"
#include "core/meta/types/type_variable.h"
#include "core/resources/resource.h"
#include "core/types.h"

class CAmbientMaskCache : public CResource {
public:
  MD_DECLARE_TYPE()
  INDEX amc_pixSizeX = 0;
  INDEX amc_pixSizeY = 0;
  CStaticArray<UBYTE> amc_aubMask;  // row by row

  // Whether the mask holds exactly one byte per texel of its size.
  BOOL IsConsistent(void) const;
  // Back to the empty 0 x 0 mask.
  void Clear(void);
};

// The directions around a model that the mask is rendered from: a spiral
// over the sphere from pole to pole, one unit vector per sample.
std::vector<Vector3f> bkrAmbientSampleDirections(INDEX ctSamples);
