#include "engine/model/model_surface.h"

#include "platform/gfx/geometry_buffers.h"

ModelPassState mdl_mpsPass;
CurrentSurface mdl_csCurrent;

void mdlEndSurface(void) {
  CurrentSurface &cs = mdl_csCurrent;
  for (ULONG &ulBuffer : cs.cs_aulTempBuffers) {
    if (ulBuffer != 0) gfxReleaseBuffer(ulBuffer);
    ulBuffer = 0;
  }
  // The morph list keeps its storage for the next surface.
  CStaticStackArray<SurfaceMorph> asmMorphs;
  asmMorphs.Swap(cs.cs_asmMorphs);
  asmMorphs.ssa_ctUsed = 0;
  cs = CurrentSurface();
  cs.cs_asmMorphs.Swap(asmMorphs);
}
