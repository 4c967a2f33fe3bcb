#pragma once
// A graphics layer that records what debug and gizmo drawing asks of it: each
// draw with the positions bound, the model matrix and whether blending was
// on. Swapped in for a scope; the table, the state and the model matrix are
// put back when the scope ends.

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

private:
  GfxFunctionTable rgl_ftSaved;
  GfxStatusRecord rgl_gsSaved;
  Matrix34f rgl_mModel;
};
