#pragma once
// A graphics API table that records what the renderer's drawing asks of
// it: draws with the positions and colours bound at the time, the state
// switches, programs and constants. Swapped in for a scope; the table and
// the library's state are put back when the scope ends.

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
  std::vector<std::pair<FLOAT, FLOAT>> rgt_aDepthBias;
  std::vector<INDEX> rgt_aiArraySlots;  // slots given data, in order
  std::vector<ULONG> rgt_aulTextures;    // handles bound to unit 0
  BOOL rgt_bProgramsFail = FALSE;        // CreateProgram answers null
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

// The vertex constants last loaded into a register (4 FLOATs), empty when
// none were.
std::vector<FLOAT> RecordedConstant(INDEX iRegister);
