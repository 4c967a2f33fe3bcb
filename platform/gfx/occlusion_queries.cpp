#include "platform/gfx/occlusion_queries.h"

// Neutral until the occlusion-query pool exists.
void gfxInitOcclusionQueries(void) {}

// Neutral until the occlusion-query pool exists.
void gfxResetOcclusionQueries(void) {}

// Neutral until the occlusion-query pool exists.
void gfxUpdateOcclusionQueries(void) {}
