#pragma once
// A graphics API table that records what the renderer's drawing asks of
// it: draws with the positions and colours bound at the time, the state
// switches, programs and constants. Swapped in for a scope; the table and
// the library's state are put back when the scope ends.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/math/vector.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/gfx_state.h"

struct RecordedDraw {
  GfxPrimitive rd_ePrimitive;
  INDEX rd_ctPrimitives;
  BOOL rd_bIndexed;
  std::vector<Vector3f> rd_avPositions;  // the position array as bound
  std::vector<COLOR> rd_acolColors;      // the colour array as bound
  COLOR rd_colCurrent;                   // the simple shaders' colour
  GfxPolyFace rd_eCull;
  GfxPolyMode rd_ePolygonMode;
  BOOL rd_bBlend;
  BOOL rd_bDepthWrite;
  void *rd_pvVertexProgram;
  Matrix34f rd_mModel;   // the library's model matrix at the draw
  ULONG rd_ulColorMask;  // colour writes: 0 when all are off
  INDEX rd_iQuery;       // the occlusion query open at the draw, -1 none
};

struct RecordedConstants {
  INDEX rc_iFirst;
  std::vector<FLOAT> rc_afValues;
};

struct RecordingGfxTable {
  std::vector<RecordedDraw> rgt_aDraws;
  std::vector<std::string> rgt_astrPrograms;
  std::vector<void *> rgt_apvPrograms;  // what CreateProgram answered, in order
  std::vector<RecordedConstants> rgt_aConstants;
  std::vector<GfxPolyFace> rgt_aeCull;
  std::vector<GfxPolyMode> rgt_aePolygonModes;
  std::vector<std::pair<FLOAT, FLOAT>> rgt_aDepthBias;
  std::vector<INDEX> rgt_aiArraySlots;  // slots given data, in order
  std::vector<ULONG> rgt_aulTextures;   // handles bound to unit 0
  BOOL rgt_bProgramsFail = FALSE;       // CreateProgram answers null
  // Occlusion queries: the pixel count a query answers, from the last draw
  // made while it was open (none: an empty record with identity matrix).
  std::function<SLONG(const RecordedDraw &rd)> rgt_pfPixels;
  std::map<INDEX, SLONG> rgt_mapResults;  // by query index, once ended
  std::vector<INDEX> rgt_aiQueriesBegun;
  std::vector<ULONG> rgt_aulClears;  // clear flags, in order
  std::vector<std::pair<FLOAT, FLOAT>> rgt_aDepthRanges;
  std::vector<Matrix44f> rgt_aProjections;
  // State switches, programs, texture set-up and draws by name, in order:
  // "EnableAlphaTest", "DisableDepthWrite", "SetPixelProgram", "Draw", ...
  std::vector<std::string> rgt_astrCalls;
  std::vector<void *> rgt_apvPixelPrograms;  // as bound, in order
  std::vector<RecordedConstants> rgt_aPixelConstants;
  std::vector<GfxTexWrap> rgt_aeWraps;          // unit 0's U wrap, in order
  std::vector<GfxTexFilter> rgt_aeFilters;      // unit 0's filter, in order
  INDEX rgt_ctProgramsDeleted = 0;
  std::vector<std::pair<INDEX, ULONG>> rgt_aArrayBuffers;  // slot and buffer handle, in order
};

// The records of the scope that is alive.
RecordingGfxTable &Recorded(void);

class ScopedRecordingGfxTable {
public:
  ScopedRecordingGfxTable(void);
  ~ScopedRecordingGfxTable(void);
  ScopedRecordingGfxTable(const ScopedRecordingGfxTable &) = delete;
  ScopedRecordingGfxTable &operator=(const ScopedRecordingGfxTable &) = delete;

private:
  GfxFunctionTable srgt_ftSaved;
  GfxStatusRecord srgt_gsSaved;
  Matrix34f srgt_mModel;
};

// Occlusion queries offered by the API for a scope: the capability is set
// and the library's pool made; both are put back at the end.
class ScopedOcclusionQueries {
public:
  ScopedOcclusionQueries(void);
  ~ScopedOcclusionQueries(void);
  ScopedOcclusionQueries(const ScopedOcclusionQueries &) = delete;
  ScopedOcclusionQueries &operator=(const ScopedOcclusionQueries &) = delete;

private:
  ULONG soq_ulCapabilities;
};

// The vertex constants last loaded into a register (4 FLOATs), empty when
// none were.
std::vector<FLOAT> RecordedConstant(INDEX iRegister);
