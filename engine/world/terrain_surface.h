#pragma once
// Terrain surfaces: how a terrain is coloured, as a tree of layers that a
// bake evaluates over the terrain's height field.

#include "core/meta/types/type_variable.h"
#include "core/resources/resource.h"
#include "engine/render/texture_baker.h"

class CTerrainSurface : public CResource {
public:
  MD_DECLARE_TYPE()
  // Bakes the surface's layer distribution into the target's texels, into
  // the channels that the destination names.
  static void Bake(CBakeTarget &bt, CTerrainSurface *pts, BakeDestinationChannel eDestination);
};
