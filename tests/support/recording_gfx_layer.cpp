/*
 * Takes the place of the graphics API by putting its own functions into gfx_ftAPI. State calls
 * only note their values in the variables below, and a draw call makes Record copy those values
 * and the current arrays into a LayerDraw. The constructor of ScopedRecordingGfxLayer empties the
 * record and fills the table; the destructor puts back the table, status and model matrix it
 * saved. The record is shared by all instances, so a second layer made while one is alive wipes
 * what the first has recorded.
 */
#include "tests/support/recording_gfx_layer.h"

#include <algorithm>
#include <cstdint>

#include "platform/gfx/simple_shaders.h"

namespace {
std::vector<LayerDraw> g_aDraws;
// Arrays are held by pointer and copied only when something is drawn, so the caller's memory must
// stay valid until the last draw that uses it.
const Vector3f *g_pvPositions = nullptr;
INDEX g_ctPositions = 0;
const Vector3f *g_pvNormals = nullptr;
INDEX g_ctNormals = 0;
const UWORD *g_puwIndices = nullptr;
INDEX g_ctIndices = 0;
// The buffer that positions come from, or 0 when they come from memory. The buffer's contents are
// not copied into the draw.
ULONG g_ulPositionBuffer = 0;
BOOL g_bBlend = FALSE;

// What the model renderer's draws depend on.
struct LayerState {
  ULONG ls_ulTexture0 = 0;
  GfxTexWrap ls_eWrap0 = GFX_REPEAT;
  GfxBlend ls_eBlendSource = GFX_ONE;
  GfxBlend ls_eBlendDestination = GFX_ZERO;
  BOOL ls_bDepthTest = FALSE;
  BOOL ls_bDepthWrite = FALSE;
  FLOAT ls_afPolygonOffset[2] = {0.0f, 0.0f};
  INDEX ls_ctFrontFaceFlips = 0;
  void *ls_pvVertexProgram = nullptr;
  void *ls_pvPixelProgram = nullptr;
  BOOL ls_bAnswerPrograms = FALSE;
  BOOL ls_bAnswerOffscreen = FALSE;
  std::vector<std::string> ls_astrPrograms;
  std::vector<PIX> ls_apixOffscreen;
  std::vector<LayerConstants> ls_aConstants;
  std::vector<ULONG> ls_aulClears;
};
// The constructor assigns a fresh LayerState, so a new member with a default value needs no reset
// code of its own.
LayerState g_ls;
// The addresses programs are answered with.
char g_achPrograms[64];

void Record(GfxPrimitive ePrimitive, INDEX ct, BOOL bIndexed) {
  // The values are matched to LayerDraw's fields by order alone, so a field added or moved there
  // must be added or moved here. The empty braces are the vectors filled below.
  LayerDraw ld = {ct,
                  {},
                  gfx_mModel,
                  g_bBlend,
                  gfx_colCurrent,
                  ePrimitive,
                  bIndexed,
                  g_ls.ls_ulTexture0,
                  g_ls.ls_eWrap0,
                  g_ls.ls_eBlendSource,
                  g_ls.ls_eBlendDestination,
                  g_ls.ls_bDepthTest,
                  g_ls.ls_bDepthWrite,
                  {g_ls.ls_afPolygonOffset[0], g_ls.ls_afPolygonOffset[1]},
                  g_ls.ls_ctFrontFaceFlips,
                  g_ls.ls_pvVertexProgram,
                  g_ls.ls_pvPixelProgram,
                  {},
                  {},
                  g_ulPositionBuffer,
                  gfx_pdpCurrent};
  // The whole array is copied, whatever count the draw asks for: a draw of 3 with 8 positions set
  // records all 8.
  if (g_pvPositions != nullptr) ld.ld_avPositions.assign(g_pvPositions, g_pvPositions + g_ctPositions);
  if (g_pvNormals != nullptr) ld.ld_avNormals.assign(g_pvNormals, g_pvNormals + g_ctNormals);
  if (bIndexed && g_puwIndices != nullptr) ld.ld_auwIndices.assign(g_puwIndices, g_puwIndices + g_ctIndices);
  g_aDraws.push_back(ld);
}

// Positions and normals must be tightly packed Vector3f, since the type and the last argument are
// not looked at. Other slots are ignored.
void SetArray(INDEX iSlot, const void *pv, GfxUsageType, INDEX ct, SLONG) {
  if (iSlot == GFU_SSI_POS) {
    g_pvPositions = static_cast<const Vector3f *>(pv);
    g_ctPositions = ct;
    // Memory and buffer exclude each other as the source of positions: each setter clears the
    // other's variable, so a draw shows which one was in force.
    g_ulPositionBuffer = 0;
  } else if (iSlot == GFU_SSI_NOR) {
    g_pvNormals = static_cast<const Vector3f *>(pv);
    g_ctNormals = ct;
  }
}
void SetArrayFromBuffer(INDEX iSlot, ULONG ulBuffer, GfxUsageType, size_t, INDEX, SLONG) {
  if (iSlot != GFU_SSI_POS) return;
  g_pvPositions = nullptr;
  g_ulPositionBuffer = ulBuffer;
}
void SetIndexArray(const void *pv, INDEX ct, GfxUsageType eType) {
  // Record copies indices as UWORD, so an array of another type is dropped here and its draws
  // carry no indices.
  g_puwIndices = eType == GFX_UWORD ? static_cast<const UWORD *>(pv) : nullptr;
  g_ctIndices = ct;
}
// The counts may stay as they are, since Record uses them only where the pointer is not null.
void DisableAllArrays(void) {
  g_pvPositions = nullptr;
  g_pvNormals = nullptr;
  g_puwIndices = nullptr;
  g_ulPositionBuffer = 0;
}
void DrawArrays(GfxPrimitive ePrimitive, INDEX ct, INDEX) { Record(ePrimitive, ct, FALSE); }
void DrawElements(GfxPrimitive ePrimitive, INDEX ct, INDEX, INDEX) { Record(ePrimitive, ct, TRUE); }
void EnableBlend(void) { g_bBlend = TRUE; }
void DisableBlend(void) { g_bBlend = FALSE; }
void BlendFunc(GfxBlend eSource, GfxBlend eDestination) {
  g_ls.ls_eBlendSource = eSource;
  g_ls.ls_eBlendDestination = eDestination;
}
void EnableDepthTest(void) { g_ls.ls_bDepthTest = TRUE; }
void DisableDepthTest(void) { g_ls.ls_bDepthTest = FALSE; }
void EnableDepthWrite(void) { g_ls.ls_bDepthWrite = TRUE; }
void DisableDepthWrite(void) { g_ls.ls_bDepthWrite = FALSE; }
void PolygonOffset(FLOAT fFactor, FLOAT fUnits) {
  g_ls.ls_afPolygonOffset[0] = fFactor;
  g_ls.ls_afPolygonOffset[1] = fUnits;
}
void FrontFace(GfxPolyFace eFace) {
  // Flips are counted, not toggled, and other face values leave the count alone. An odd count at a
  // draw means that the facing is reversed.
  if (eFace == GFX_FLIP) g_ls.ls_ctFrontFaceFlips++;
}
void BindTexture(INDEX iUnit, ULONG ulHandle) {
  if (iUnit == 0) g_ls.ls_ulTexture0 = ulHandle;
}
void SetTextureWrap(INDEX iUnit, GfxTexWrap eU, GfxTexWrap, GfxTexWrap) {
  // Only the first wrap direction of unit 0 is kept.
  if (iUnit == 0) g_ls.ls_eWrap0 = eU;
}
// Passed on instead of recorded, with the one matrix given for both arguments.
void SetProjection(const Matrix44f *pm) { gfxSetProjectionMatrices(*pm, *pm); }
void *CreateProgram(const char *strText, BOOL, ULONG) {
  // The text is kept even when the answer is null, so a test can see what was asked for.
  g_ls.ls_astrPrograms.push_back(strText);
  if (!g_ls.ls_bAnswerPrograms) return nullptr;
  // The addresses serve only to tell programs apart. The first program gets element 1 and the 64th
  // element 0; the 65th gets the first one's address again.
  return &g_achPrograms[g_ls.ls_astrPrograms.size() % sizeof(g_achPrograms)];
}
void SetVertexProgram(void *pv) { g_ls.ls_pvVertexProgram = pv; }
void SetPixelProgram(void *pv) { g_ls.ls_pvPixelProgram = pv; }
void Constants(BOOL bVertex, INDEX iFirst, INDEX ctRows, const FLOAT *pf) {
  // A row is four floats, so 3 rows copy 12 values. The copy lets the caller reuse its memory
  // after the call.
  g_ls.ls_aConstants.push_back({bVertex, iFirst, std::vector<FLOAT>(pf, pf + ctRows * 4)});
}
void VertexConstants(INDEX iFirst, INDEX ctRows, const FLOAT *pf) { Constants(TRUE, iFirst, ctRows, pf); }
void PixelConstants(INDEX iFirst, INDEX ctRows, const FLOAT *pf) { Constants(FALSE, iFirst, ctRows, pf); }
void Clear(ULONG ulTargets, COLOR, FLOAT, SLONG) { g_ls.ls_aulClears.push_back(ulTargets); }
BOOL CreateOffscreenBuffer(PIX pixWidth, PIX, SLONG, GfxColorFormat, SLONG, void **ppvBuffer) {
  // Only the width is kept, and it is noted before the answer is chosen, so refused requests are
  // listed too.
  g_ls.ls_apixOffscreen.push_back(pixWidth);
  *ppvBuffer = nullptr;
  // A granted request gets a made-up handle numbered by the requests so far, 0x5001 for the first.
  // It points to nothing and must not be dereferenced.
  if (!g_ls.ls_bAnswerOffscreen) return FALSE;
  *ppvBuffer = reinterpret_cast<void *>(uintptr_t(0x5000 + g_ls.ls_apixOffscreen.size()));
  return TRUE;
}
}  // namespace

// The table, status and matrix are saved in the initialiser list, before the body starts to
// overwrite the table.
ScopedRecordingGfxLayer::ScopedRecordingGfxLayer(void)
    : rgl_ftSaved(gfx_ftAPI), rgl_gsSaved(gfx_gsStatus), rgl_mModel(gfx_mModel) {
  g_aDraws.clear();
  DisableAllArrays();
  g_ctPositions = 0;
  g_bBlend = FALSE;
  g_ls = LayerState();
  GfxFunctionTable &ft = gfx_ftAPI;
  // Called first, so that the functions assigned below replace its entries and not the other way
  // round.
  gfxFillNullTable(ft);
  ft.SetArray = &SetArray;
  ft.SetArrayFromBuffer = &SetArrayFromBuffer;
  ft.SetIndexArray = &SetIndexArray;
  ft.DisableAllArrays = &DisableAllArrays;
  ft.DrawArrays = &DrawArrays;
  ft.DrawElements = &DrawElements;
  ft.EnableBlend = &EnableBlend;
  ft.DisableBlend = &DisableBlend;
  ft.BlendFunc = &BlendFunc;
  ft.EnableDepthTest = &EnableDepthTest;
  ft.DisableDepthTest = &DisableDepthTest;
  ft.EnableDepthWrite = &EnableDepthWrite;
  ft.DisableDepthWrite = &DisableDepthWrite;
  ft.PolygonOffset = &PolygonOffset;
  ft.FrontFace = &FrontFace;
  ft.BindTexture = &BindTexture;
  ft.SetTextureWrap = &SetTextureWrap;
  ft.SetProjection = &SetProjection;
  ft.CreateProgram = &CreateProgram;
  ft.SetVertexProgram = &SetVertexProgram;
  ft.SetPixelProgram = &SetPixelProgram;
  ft.SetVertexConstants = &VertexConstants;
  ft.SetPixelConstants = &PixelConstants;
  ft.Clear = &Clear;
  ft.CreateOffscreenBuffer = &CreateOffscreenBuffer;
}

ScopedRecordingGfxLayer::~ScopedRecordingGfxLayer(void) {
  // Runs while the recording functions are still in the table, so a call it makes through the
  // table ends up in them and not in the restored API.
  gfxResetState();
  gfx_ftAPI = rgl_ftSaved;
  gfx_gsStatus = rgl_gsSaved;
  gfxSetModelMatrix(rgl_mModel);
}

// Refers to the live list: later draws appear in it, and recording one can move its elements, so
// do not hold a reference to a single draw meanwhile.
const std::vector<LayerDraw> &ScopedRecordingGfxLayer::Draws(void) const { return g_aDraws; }

// Bounds the positions as they were set, without applying the model matrix. Draws from a buffer
// add nothing, and with no positions at all the box stays inside out, its minimum 3e38 above its
// maximum -3e38.
Box3f ScopedRecordingGfxLayer::ModelBox(void) const {
  Box3f box = {3e38f, 3e38f, 3e38f, -3e38f, -3e38f, -3e38f};
  for (const LayerDraw &ld : g_aDraws) {
    for (const Vector3f &v : ld.ld_avPositions) {
      box.x0 = std::min(box.x0, v.x);
      box.y0 = std::min(box.y0, v.y);
      box.z0 = std::min(box.z0, v.z);
      box.x1 = std::max(box.x1, v.x);
      box.y1 = std::max(box.y1, v.y);
      box.z1 = std::max(box.z1, v.z);
    }
  }
  return box;
}

// This switch and the next start as FALSE with each new layer, so programs and offscreen buffers
// are refused until a test turns them on. They affect later requests only.
void ScopedRecordingGfxLayer::AnswerPrograms(BOOL bAnswer) { g_ls.ls_bAnswerPrograms = bAnswer; }
void ScopedRecordingGfxLayer::AnswerOffscreenBuffers(BOOL bAnswer) { g_ls.ls_bAnswerOffscreen = bAnswer; }
const std::vector<std::string> &ScopedRecordingGfxLayer::ProgramTexts(void) const { return g_ls.ls_astrPrograms; }
const std::vector<PIX> &ScopedRecordingGfxLayer::OffscreenSizes(void) const { return g_ls.ls_apixOffscreen; }
const std::vector<LayerConstants> &ScopedRecordingGfxLayer::Constants(void) const { return g_ls.ls_aConstants; }
const std::vector<ULONG> &ScopedRecordingGfxLayer::Clears(void) const { return g_ls.ls_aulClears; }
