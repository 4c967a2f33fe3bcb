#pragma once
// A graphics layer that records what debug and gizmo drawing asks of it: each
// draw with the positions bound, the model matrix and whether blending was
// on, and the texture, programs and states a draw of the model renderer
// depends on. It may answer program and off-screen canvas requests as a
// hardware back end would. Swapped in for a scope; the table, the state and
// the model matrix are put back when the scope ends.

#include <string>
#include <vector>

#include "core/math/box.h"
#include "core/math/matrix.h"
#include "core/math/vector.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/gfx_state.h"

struct LayerDraw {
  INDEX ld_ctPrimitives;
  std::vector<Vector3f> ld_avPositions;  // model space, as bound
  Matrix34f ld_mModel;                   // the model matrix at the draw
  BOOL ld_bBlend;
  COLOR ld_colCurrent;
  GfxPrimitive ld_ePrimitive;
  BOOL ld_bIndexed;
  ULONG ld_ulTexture0;       // bound to unit 0
  GfxTexWrap ld_eWrap0;      // unit 0's wrap in u
  GfxBlend ld_eBlendSource;  // as the blend function last set them
  GfxBlend ld_eBlendDestination;
  BOOL ld_bDepthTest;
  BOOL ld_bDepthWrite;
  FLOAT ld_afPolygonOffset[2];
  INDEX ld_ctFrontFaceFlips;  // front-face flips asked before the draw
  void *ld_pvVertexProgram;   // current programs
  void *ld_pvPixelProgram;
  std::vector<Vector3f> ld_avNormals;  // slot 1, when set from memory
  std::vector<UWORD> ld_auwIndices;    // when set from memory
  ULONG ld_ulPositionBuffer;           // slot 0 from a buffer: its handle, else 0
  CDrawPort *ld_pdpPort;               // the draw port current at the draw
};

// Constants as a program was given them.
struct LayerConstants {
  BOOL lc_bVertex;
  INDEX lc_iFirst;
  std::vector<FLOAT> lc_afValues;
};

class ScopedRecordingGfxLayer {
public:
  ScopedRecordingGfxLayer(void);
  ~ScopedRecordingGfxLayer(void);
  ScopedRecordingGfxLayer(const ScopedRecordingGfxLayer &) = delete;
  ScopedRecordingGfxLayer &operator=(const ScopedRecordingGfxLayer &) = delete;

  const std::vector<LayerDraw> &Draws(void) const;
  // The box around every position drawn, in model space.
  Box3f ModelBox(void) const;

  // Programs are made (answered with addresses of their own), and
  // off-screen buffers: each has a texture handle of its own from 0x5000 on.
  void AnswerPrograms(BOOL bAnswer);
  void AnswerOffscreenBuffers(BOOL bAnswer);
  // The texts of the programs asked for, in order.
  const std::vector<std::string> &ProgramTexts(void) const;
  // The sizes of the off-screen buffers asked for, in order.
  const std::vector<PIX> &OffscreenSizes(void) const;
  const std::vector<LayerConstants> &Constants(void) const;
  // Clears asked (their target bits), in order.
  const std::vector<ULONG> &Clears(void) const;

private:
  GfxFunctionTable rgl_ftSaved;
  GfxStatusRecord rgl_gsSaved;
  Matrix34f rgl_mModel;
};
