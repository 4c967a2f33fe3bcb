#pragma once
// The occlusion-query pool: queries begun and ended around a test shape
// under a key of the caller's choosing and read in a later frame; assumed
// results for objects that were not tested; important queries push out
// unimportant ones when the pool is full, and forgotten ones age out a few
// records per frame. A record's index is the API's query index.

#include "core/types.h"

// Takes a record for the key and begins an API query on it; FALSE when the
// API has no occlusion queries or the pool is full.
BOOL gfxBeginOcclusionTest(ULONG ulKey, FLOAT fImportance, UBYTE ubUserValue);
// Ends the query begun last.
void gfxEndOcclusionTest(void);
// Stores an assumed result under the key, without the API; FALSE when the
// pool is full.
BOOL gfxSetOcclusionTestResult(ULONG ulKey, BOOL bVisible, FLOAT fImportance, UBYTE ubUserValue);
// TRUE when the answer is known (then the record is released) or the key
// has no record (nothing written); FALSE while the API's result is pending
// or when the API has no occlusion queries.
BOOL gfxGetOcclusionTestResult(ULONG ulKey, SLONG *pslPixels, UBYTE *pubUserValue, ULONG *pulExtra);

// At graphics start-up, and after a change of the limit.
void gfxInitOcclusionQueries(void);
// At graphics shut-down, and after a change of the limit.
void gfxResetOcclusionQueries(void);
// The per-frame upkeep, after every present.
void gfxUpdateOcclusionQueries(void);
// Records taken (for reports and tests).
INDEX gfxCountOcclusionQueries(void);

extern INDEX gfx_ctMaxOcclusionQueries;
extern BOOL gfx_bRelaxedOcclusionTest;
