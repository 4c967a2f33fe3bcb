#include "engine/world/terrain_surface.h"

#include "core/meta/types/declare.h"

void CTerrainSurface::Bake(CBakeTarget &, CTerrainSurface *, BakeDestinationChannel) {
  // Neutral until terrain surfaces exist.
}

MD_DECLARATIONS(Engine) {
  MD_CLASS(CTerrainSurface, CResource, 4)
  MD_END_CLASS()
}
