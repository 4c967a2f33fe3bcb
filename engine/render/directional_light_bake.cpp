#include "engine/render/directional_light.h"

BOOL CDirectionalLightSource::BakeLightMap(CBakeTarget &, CTextureBakerLightMap &) { return FALSE; }
