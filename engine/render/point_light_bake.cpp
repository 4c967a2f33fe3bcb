#include "engine/render/light_source.h"

BOOL CPointLightSource::BakeLightMap(CBakeTarget &, CTextureBakerLightMap &) { return FALSE; }
