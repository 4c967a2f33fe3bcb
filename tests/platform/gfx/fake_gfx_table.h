#pragma once
// A graphics API table that counts and records the calls the graphics
// layer makes, swapped in for a scope together with the API layer state it
// touches; everything is restored when the scope ends.

#include <string>
#include <vector>

#include "core/math/matrix.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/draw_port.h"
#include "platform/gfx/gfx_api.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/gfx_state.h"

struct FakeUpload {
  ULONG fu_ulHandle;
  GfxColorFormat fu_eFormat;
  INDEX fu_iFace;
  std::vector<ULONG> fu_aulTexels;
};

struct FakeArrayBind {
  INDEX fab_iSlot;
  ULONG fab_ulBuffer;
  GfxUsageType fab_eType;
  size_t fab_sizeOffset;
  INDEX fab_ctElements;
  SLONG fab_slStride;
};

struct FakeElementDraw {
  GfxPrimitive fed_ePrimitive;
  INDEX fed_ctPrimitives;
  INDEX fed_ctVertices;
  INDEX fed_iFirstVertex;
};

struct FakeGfxCalls {
  INDEX fgc_ctSetDrawPort = 0;
  INDEX fgc_ctSetScissor = 0;
  INDEX fgc_ctMakeCurrent = 0;
  INDEX fgc_ctFinish = 0;
  INDEX fgc_ctResize = 0;
  INDEX fgc_ctDestroyBuffer = 0;
  INDEX fgc_ctDeleteProgram = 0;
  INDEX fgc_ctEnableBlend = 0;
  INDEX fgc_ctDisableBlend = 0;
  INDEX fgc_ctGammaTables = 0;
  GfxBlend fgc_aeBlend[2] = {GFX_ZERO, GFX_ZERO};
  std::vector<std::pair<CCanvas *, ULONG>> fgc_aPresents;
  std::vector<Matrix44f> fgc_amProjections;
  std::vector<std::vector<FLOAT>> fgc_aafConstants;
  std::vector<FakeUpload> fgc_aUploads;
  std::vector<ULONG> fgc_aulTextureTexels;    // by handle - 1
  std::vector<std::string> fgc_astrPrograms;  // texts given to CreateProgram
  void *fgc_pvVertexProgram = nullptr;
  void *fgc_pvPixelProgram = nullptr;
  std::vector<FLOAT> fgc_afPixelConstants;
  std::vector<FLOAT> fgc_aafArrays[4];  // the FLOATs last given per slot 0..3
  std::vector<std::pair<GfxPrimitive, INDEX>> fgc_aDraws;
  std::vector<FakeArrayBind> fgc_aArrayBinds;
  std::vector<std::pair<ULONG, INDEX>> fgc_aIndexBuffers;  // buffer, first index
  std::vector<FakeElementDraw> fgc_aElementDraws;
  INDEX fgc_ctEnableFog = 0;
  INDEX fgc_ctDisableFog = 0;
  std::vector<COLOR> fgc_acolFog;
  std::vector<std::pair<FLOAT, FLOAT>> fgc_aFogRanges;
  std::vector<std::pair<FLOAT, FLOAT>> fgc_aPolygonOffsets;
  BOOL fgc_bResizeFails = FALSE;
  ULONG fgc_ulNextTexture = 1;
};

// What the fake's CreateProgram answered for its (0-based) n-th call.
void *FakeProgram(INDEX iCreated);

// The calls of the fake in the scope that is alive.
FakeGfxCalls &Fake(void);

class ScopedFakeGfxTable {
public:
  ScopedFakeGfxTable(void);
  ~ScopedFakeGfxTable(void);
  ScopedFakeGfxTable(const ScopedFakeGfxTable &) = delete;
  ScopedFakeGfxTable &operator=(const ScopedFakeGfxTable &) = delete;

  // Fills a table with the counting slots (over API 0's stubs).
  static void Install(GfxFunctionTable &ft);

private:
  GfxFunctionTable sft_ftSaved;
  GfxAPI sft_eAPI;
  ULONG sft_ulCapabilities;
  FLOAT sft_afPicture[6];
  INDEX sft_aiPicture[3];
};
