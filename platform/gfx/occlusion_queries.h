#pragma once
// The occlusion-query pool.

// At graphics start-up, and after a change of the limit.
void gfxInitOcclusionQueries(void);
// At graphics shut-down, and after a change of the limit.
void gfxResetOcclusionQueries(void);
// The per-frame upkeep, after every present.
void gfxUpdateOcclusionQueries(void);
