/*
 * Stands in for a graphics API: small functions in the table's slots note their calls in one
 * shared record, which Fake() hands to the tests. ScopedFakeGfxTable saves the current table and
 * settings, clears the record and installs the slots; its destructor unwinds the layer's state
 * through the fake before it puts the saved values back. Since there is a single record, a second
 * scope opened inside the first would wipe what the first has counted.
 */
#include "tests/platform/gfx/fake_gfx_table.h"

#include "platform/gfx/draw_2d.h"

namespace {
FakeGfxCalls g_fgc;

void SetDrawPort(const CDrawPort *) { g_fgc.fgc_ctSetDrawPort++; }
void SetScissor(PIX, PIX, PIX, PIX) { g_fgc.fgc_ctSetScissor++; }
void MakeCanvasCurrent(CCanvas *, INDEX) { g_fgc.fgc_ctMakeCurrent++; }
void Finish(BOOL) { g_fgc.fgc_ctFinish++; }
BOOL Present(CCanvas *pcv, ULONG ulFlags) {
  g_fgc.fgc_aPresents.push_back({pcv, ulFlags});
  return TRUE;
}
BOOL Resize(CCanvas *pcv) {
  g_fgc.fgc_ctResize++;
  // The attempt is counted even when it fails, and the old buffer then stays in place.
  if (g_fgc.fgc_bResizeFails) return FALSE;
  // A new buffer of the new size takes the old one's place, as a back end's would.
  if (pcv->cv_pcbBuffer != nullptr) gfxFreeCanvasBuffer(pcv->cv_pcbBuffer);
  pcv->cv_pcbBuffer = gfxNewCanvasBuffer();
  return TRUE;
}
void DestroyCanvasBuffer(CCanvas *) { g_fgc.fgc_ctDestroyBuffer++; }
void SetProjection(const Matrix44f *pm) {
  g_fgc.fgc_amProjections.push_back(*pm);
  // The layer's own matrices have to follow too, or code that reads them after a projection change
  // would see old ones.
  gfxSetProjectionMatrices(*pm, *pm);
}
void SetVertexConstants(INDEX, INDEX ctRows, const FLOAT *pf) {
  // Copies four FLOATs a row, so 2 rows are 8 values, and keeps all sets given, while the pixel
  // constants below hold just the last.
  g_fgc.fgc_aafConstants.emplace_back(pf, pf + 4 * ctRows);
}
void DeleteProgram(GfxProgramRecord *, BOOL) { g_fgc.fgc_ctDeleteProgram++; }
void EnableBlend(void) { g_fgc.fgc_ctEnableBlend++; }
void DisableBlend(void) { g_fgc.fgc_ctDisableBlend++; }
void BlendFunc(GfxBlend eSource, GfxBlend eDestination) {
  g_fgc.fgc_aeBlend[0] = eSource;
  g_fgc.fgc_aeBlend[1] = eDestination;
}
void SetGammaTable(const UWORD *) { g_fgc.fgc_ctGammaTables++; }
ULONG CreateTexture(PIX pixWidth, PIX pixHeight, PIX, BOOL, GfxColorFormat) {
  // A cube texture (height 0) has square faces.
  g_fgc.fgc_aulTextureTexels.push_back(ULONG(pixWidth) * ULONG(pixHeight == 0 ? pixWidth : pixHeight));
  // Handles start at 1 and advance with fgc_aulTextureTexels, so handle h finds its texel count at
  // h - 1.
  return g_fgc.fgc_ulNextTexture++;
}
void UploadTexture(ULONG ulHandle, const void *pv, GfxColorFormat eFormat, INDEX, INDEX, INDEX iFace, INDEX) {
  const ULONG *pul = static_cast<const ULONG *>(pv);
  // The amount to copy comes from the size noted at creation: 32 x 1 makes 32 texels. For a handle
  // not created here it is 0, and pv is not read.
  const size_t ct =
      ulHandle >= 1 && ulHandle <= g_fgc.fgc_aulTextureTexels.size() ? g_fgc.fgc_aulTextureTexels[ulHandle - 1] : 0;
  g_fgc.fgc_aUploads.push_back({ulHandle, eFormat, iFace, std::vector<ULONG>(pul, pul + ct)});
}
// Program i is the address of entry i of this array, so tests can tell them
// apart.
UBYTE g_aubPrograms[64];
void *CreateProgram(const char *strText, BOOL, ULONG) {
  g_fgc.fgc_astrPrograms.push_back(strText);
  // The text is stored first, so the first program is entry 1 and the 64th wraps round to entry 0;
  // from the 65th on addresses repeat.
  return &g_aubPrograms[g_fgc.fgc_astrPrograms.size() % 64];
}
void SetVertexProgram(void *pv) { g_fgc.fgc_pvVertexProgram = pv; }
void SetPixelProgram(void *pv) { g_fgc.fgc_pvPixelProgram = pv; }
void SetPixelConstants(INDEX, INDEX ctRows, const FLOAT *pf) { g_fgc.fgc_afPixelConstants.assign(pf, pf + 4 * ctRows); }
void SetArray(INDEX iSlot, const void *pv, GfxUsageType, INDEX ctElements, SLONG slStride) {
  // Other slots and null arrays leave the record as it was.
  if (iSlot < 0 || iSlot > 3 || pv == nullptr) return;
  const FLOAT *pf = static_cast<const FLOAT *>(pv);
  // Elements times stride in bytes, over 4: 5 vertices of 8 bytes give 10 values. The type is
  // ignored, so other data is kept as raw bits read as FLOAT.
  g_fgc.fgc_aafArrays[iSlot].assign(pf, pf + ctElements * slStride / 4);
}
void DrawArrays(GfxPrimitive ePrimitive, INDEX ct, INDEX) { g_fgc.fgc_aDraws.push_back({ePrimitive, ct}); }
void SetArrayFromBuffer(INDEX iSlot, ULONG ulBuffer, GfxUsageType eType, size_t sizeOffset, INDEX ctElements,
                        SLONG slStride) {
  g_fgc.fgc_aArrayBinds.push_back({iSlot, ulBuffer, eType, sizeOffset, ctElements, slStride});
}
void SetIndexBuffer(ULONG ulBuffer, INDEX iFirstIndex) { g_fgc.fgc_aIndexBuffers.push_back({ulBuffer, iFirstIndex}); }
void DrawElements(GfxPrimitive ePrimitive, INDEX ct, INDEX ctVertices, INDEX iFirstVertex) {
  g_fgc.fgc_aElementDraws.push_back({ePrimitive, ct, ctVertices, iFirstVertex});
}
BOOL EnableFog(void) {
  g_fgc.fgc_ctEnableFog++;
  // The fake keeps no fog state, so the answer is FALSE whatever was called before.
  return FALSE;
}
BOOL DisableFog(void) {
  g_fgc.fgc_ctDisableFog++;
  return FALSE;
}
void FogColor(COLOR col) { g_fgc.fgc_acolFog.push_back(col); }
void FogRange(FLOAT fStart, FLOAT fEnd) { g_fgc.fgc_aFogRanges.push_back({fStart, fEnd}); }
void PolygonOffset(FLOAT fFactor, FLOAT fUnits) { g_fgc.fgc_aPolygonOffsets.push_back({fFactor, fUnits}); }
}  // namespace

// Adds 1 because CreateProgram takes its index after storing the text: call 0 got entry 1.
void *FakeProgram(INDEX iCreated) { return &g_aubPrograms[(iCreated + 1) % 64]; }

FakeGfxCalls &Fake(void) { return g_fgc; }

void ScopedFakeGfxTable::Install(GfxFunctionTable &ft) {
  // Has to come first: run last, it would replace the slots set below.
  gfxFillNullTable(ft);
  ft.SetDrawPort = &SetDrawPort;
  ft.SetScissor = &SetScissor;
  ft.MakeCanvasCurrent = &MakeCanvasCurrent;
  ft.Finish = &Finish;
  ft.Present = &Present;
  ft.ResizeCanvasBuffer = &Resize;
  ft.DestroyCanvasBuffer = &DestroyCanvasBuffer;
  ft.SetProjection = &SetProjection;
  ft.SetVertexConstants = &SetVertexConstants;
  ft.DeleteProgram = &DeleteProgram;
  ft.EnableBlend = &EnableBlend;
  ft.DisableBlend = &DisableBlend;
  ft.BlendFunc = &BlendFunc;
  ft.SetGammaTable = &SetGammaTable;
  ft.CreateTexture = &CreateTexture;
  ft.UploadTexture = &UploadTexture;
  ft.CreateProgram = &CreateProgram;
  ft.SetVertexProgram = &SetVertexProgram;
  ft.SetPixelProgram = &SetPixelProgram;
  ft.SetPixelConstants = &SetPixelConstants;
  ft.SetArray = &SetArray;
  ft.DrawArrays = &DrawArrays;
  ft.SetArrayFromBuffer = &SetArrayFromBuffer;
  ft.SetIndexBuffer = &SetIndexBuffer;
  ft.DrawElements = &DrawElements;
  ft.EnableFog = &EnableFog;
  ft.DisableFog = &DisableFog;
  ft.FogColor = &FogColor;
  ft.FogRange = &FogRange;
  ft.PolygonOffset = &PolygonOffset;
}

ScopedFakeGfxTable::ScopedFakeGfxTable(void)
    : sft_ftSaved(gfx_ftAPI), sft_eAPI(gfx_eCurrentAPI), sft_ulCapabilities(gfx_ulCapabilities) {
  // The destructor lists the same six in the same order; the saved values are matched by index
  // alone.
  const FLOAT *apf[6] = {&gfx_fBrightness, &gfx_fContrast, &gfx_fGamma, &gfx_fRedBias, &gfx_fGreenBias, &gfx_fBlueBias};
  for (INDEX i = 0; i < 6; i++) sft_afPicture[i] = *apf[i];
  sft_aiPicture[0] = gfx_iLevels;
  sft_aiPicture[1] = gfx_iFinish;
  sft_aiPicture[2] = gfx_iWaitVSyncs;
  g_fgc = FakeGfxCalls();
  Install(gfx_ftAPI);
  // Line drawing remembers the pattern it put into the stipple texture; the
  // fake table's texture holds none yet.
  gfuForgetLineStipple();
}

ScopedFakeGfxTable::~ScopedFakeGfxTable(void) {
  gfxEmptyDrawPortStack();
  gfxSetDrawPort(nullptr);
  gfx_pcvCurrent = nullptr;
  gfxResetState();
  // Must run before the table is put back: programs made in this scope are addresses inside
  // g_aubPrograms, which mean nothing to another API's DeleteProgram.
  gfxFreeProgramTable();
  gfx_ftAPI = sft_ftSaved;
  gfx_eCurrentAPI = sft_eAPI;
  gfx_ulCapabilities = sft_ulCapabilities;
  FLOAT *apf[6] = {&gfx_fBrightness, &gfx_fContrast, &gfx_fGamma, &gfx_fRedBias, &gfx_fGreenBias, &gfx_fBlueBias};
  for (INDEX i = 0; i < 6; i++) *apf[i] = sft_afPicture[i];
  gfx_iLevels = sft_aiPicture[0];
  gfx_iFinish = sft_aiPicture[1];
  gfx_iWaitVSyncs = sft_aiPicture[2];
  // What was uploaded through the fake table never reached the API's own
  // stipple texture.
  gfuForgetLineStipple();
}
