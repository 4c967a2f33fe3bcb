/*
 * Gives tests a graphics function table whose entries draw nothing and write down what they are
 * asked. Setters such as CullFace and SetArray keep the state in force in g_ba, and many also
 * append to g_rgt; Record copies that state into a RecordedDraw when a draw arrives.
 * ScopedRecordingGfxTable clears both globals, installs the functions and later puts the old table
 * and library state back. The records stay readable through Recorded until the next scope begins.
 * Both globals are shared, so scopes must not overlap.
 */
#include "tests/engine/render/recording_gfx_table.h"

#include "platform/gfx/gfx_api.h"
#include "platform/gfx/occlusion_queries.h"
#include "platform/gfx/simple_shaders.h"

namespace {
RecordingGfxTable g_rgt;

// The state as the last setters left it. Draws do not reset it, so a value holds for every later
// draw in the scope until a setter changes it.
struct BoundArrays {
  const void *ba_apv[16] = {};
  INDEX ba_act[16] = {};
  const void *ba_pvIndices = nullptr;
  GfxPolyFace ba_eCull = GFX_NONE;
  GfxPolyMode ba_ePolygonMode = GFX_FILL;
  BOOL ba_bBlend = FALSE;
  BOOL ba_bDepthWrite = FALSE;
  void *ba_pvVertexProgram = nullptr;
  ULONG ba_ulColorMask = 0xFFFFFFFF;
  // -1 while no query is open. Record tests for that to decide whether a draw belongs to a query.
  INDEX ba_iQuery = -1;
  RecordedDraw ba_rdQuery = {};
} g_ba;

// CreateProgram hands out addresses in this array as program handles. Only the address matters;
// the bytes are not read here.
UBYTE g_aubPrograms[64];
// Not reset by a new scope, so handles carry on from the scope before. After 64 programs the
// addresses come round again.
INDEX g_ctPrograms = 0;

// The initializer goes by position and must follow the field order of RecordedDraw. Its two empty
// braces are the position and colour arrays, filled in below.
void Record(GfxPrimitive ePrimitive, INDEX ct, BOOL bIndexed) {
  RecordedDraw rd = {ePrimitive,
                     ct,
                     bIndexed,
                     {},
                     {},
                     gfx_colCurrent,
                     g_ba.ba_eCull,
                     g_ba.ba_ePolygonMode,
                     g_ba.ba_bBlend,
                     g_ba.ba_bDepthWrite,
                     g_ba.ba_pvVertexProgram,
                     gfx_mModel,
                     g_ba.ba_ulColorMask,
                     g_ba.ba_iQuery};
  // The arrays are read now, not when they were bound, so the caller's memory must still be valid
  // at the draw. Elements are taken as tightly packed, because SetArray ignores the stride.
  const Vector3f *pv = static_cast<const Vector3f *>(g_ba.ba_apv[GFU_SSI_POS]);
  // The whole bound array is copied, however few primitives the draw asks for.
  if (pv != nullptr) rd.rd_avPositions.assign(pv, pv + g_ba.ba_act[GFU_SSI_POS]);
  const COLOR *pcol = static_cast<const COLOR *>(g_ba.ba_apv[GFU_SSI_COL]);
  if (pcol != nullptr) rd.rd_acolColors.assign(pcol, pcol + g_ba.ba_act[GFU_SSI_COL]);
  // Each draw inside an open query replaces the one before, so EndOcclusionQuery judges by the
  // last.
  if (g_ba.ba_iQuery >= 0) g_ba.ba_rdQuery = rd;
  g_rgt.rgt_aDraws.push_back(rd);
  g_rgt.rgt_astrCalls.push_back("Draw");
}

void SetArray(INDEX iSlot, const void *pv, GfxUsageType, INDEX ct, SLONG) {
  // Slots outside 0 to 15 are dropped without a record, as both arrays in g_ba have 16 entries.
  if (iSlot < 0 || iSlot >= 16) return;
  g_ba.ba_apv[iSlot] = pv;
  g_ba.ba_act[iSlot] = ct;
  g_rgt.rgt_aiArraySlots.push_back(iSlot);
}
void SetArrayFromBuffer(INDEX iSlot, ULONG ulBuffer, GfxUsageType, size_t, INDEX ct, SLONG) {
  // Noted before the range check, so a slot that is out of range still shows up here, though not
  // in rgt_aiArraySlots.
  g_rgt.rgt_aArrayBuffers.push_back({iSlot, ulBuffer});
  if (iSlot < 0 || iSlot >= 16) return;
  // The data lies in a buffer that cannot be read from here. Null keeps Record from copying an
  // array bound to the slot earlier, so such draws have empty positions or colours.
  g_ba.ba_apv[iSlot] = nullptr;
  g_ba.ba_act[iSlot] = ct;
  g_rgt.rgt_aiArraySlots.push_back(iSlot);
}
void DisableAllArrays(void) {
  // The counts can stay, since Record looks at a count only when its pointer is set.
  for (INDEX i = 0; i < 16; i++) g_ba.ba_apv[i] = nullptr;
}
void DrawArrays(GfxPrimitive e, INDEX ct, INDEX) { Record(e, ct, FALSE); }
void DrawElements(GfxPrimitive e, INDEX ct, INDEX, INDEX) { Record(e, ct, TRUE); }
void CullFace(GfxPolyFace e) {
  g_ba.ba_eCull = e;
  g_rgt.rgt_aeCull.push_back(e);
}
void PolygonMode(GfxPolyMode e) {
  g_ba.ba_ePolygonMode = e;
  g_rgt.rgt_aePolygonModes.push_back(e);
}
void PolygonOffset(FLOAT f, FLOAT u) { g_rgt.rgt_aDepthBias.push_back({f, u}); }
void Call(const char *strName) { g_rgt.rgt_astrCalls.push_back(strName); }
void EnableBlend(void) {
  g_ba.ba_bBlend = TRUE;
  Call("EnableBlend");
}
void DisableBlend(void) {
  g_ba.ba_bBlend = FALSE;
  Call("DisableBlend");
}
void EnableDepthWrite(void) {
  g_ba.ba_bDepthWrite = TRUE;
  Call("EnableDepthWrite");
}
void DisableDepthWrite(void) {
  g_ba.ba_bDepthWrite = FALSE;
  Call("DisableDepthWrite");
}
void EnableAlphaTest(void) { Call("EnableAlphaTest"); }
void DisableAlphaTest(void) { Call("DisableAlphaTest"); }
void EnableDepthTest(void) { Call("EnableDepthTest"); }
void DisableDepthTest(void) { Call("DisableDepthTest"); }
void SetTextureWrap(INDEX iUnit, GfxTexWrap eU, GfxTexWrap, GfxTexWrap) {
  // The wrap is kept for unit 0 only, but the call is named for every unit, so the two lists need
  // not have the same length.
  if (iUnit == 0) g_rgt.rgt_aeWraps.push_back(eU);
  Call("SetTextureWrap");
}
void SetTextureFilter(INDEX iUnit, GfxTexFilter e, INDEX, FLOAT) {
  if (iUnit == 0) g_rgt.rgt_aeFilters.push_back(e);
  Call("SetTextureFilter");
}
void SetPixelProgram(void *pv) {
  g_rgt.rgt_apvPixelPrograms.push_back(pv);
  Call("SetPixelProgram");
}
void SetPixelConstants(INDEX iFirst, INDEX ctRows, const FLOAT *pf) {
  // A row is four FLOATs, so 2 rows copy 8 values. The copy keeps the record right if the caller
  // reuses its memory.
  g_rgt.rgt_aPixelConstants.push_back({iFirst, std::vector<FLOAT>(pf, pf + 4 * ctRows)});
  Call("SetPixelConstants");
}
void DeleteProgram(GfxProgramRecord *, BOOL) { g_rgt.rgt_ctProgramsDeleted++; }
void *CreateProgram(const char *strText, BOOL, ULONG) {
  g_rgt.rgt_astrPrograms.push_back(strText);
  // A failure still adds the text and a null answer, so both program lists keep matching indices.
  // The counter moves only on success.
  void *pv = g_rgt.rgt_bProgramsFail ? nullptr : &g_aubPrograms[g_ctPrograms++ % 64];
  g_rgt.rgt_apvPrograms.push_back(pv);
  return pv;
}
void ColorMask(BOOL bA, BOOL bR, BOOL bG, BOOL bB) {
  // Each channel fills one byte: with alpha off and the rest on the mask is 0x00FFFFFF.
  g_ba.ba_ulColorMask = (bA ? 0xFF000000 : 0) | (bR ? 0x00FF0000 : 0) | (bG ? 0x0000FF00 : 0) | (bB ? 0x000000FF : 0);
}
void Clear(ULONG ulTargets, COLOR, FLOAT, SLONG) { g_rgt.rgt_aulClears.push_back(ulTargets); }
void DepthRange(FLOAT fNear, FLOAT fFar) {
  g_rgt.rgt_aDepthRanges.push_back({fNear, fFar});
  // The library's status is updated as well, so code that reads the range back from gfx_gsStatus
  // gets the new one.
  gfx_gsStatus.gs_fDepthNear = fNear;
  gfx_gsStatus.gs_fDepthFar = fFar;
}
BOOL EnableFog(void) {
  // The old state is returned so that a caller can put it back afterwards.
  const BOOL bPrevious = gfx_gsStatus.gs_bFog;
  gfx_gsStatus.gs_bFog = TRUE;
  return bPrevious;
}
BOOL DisableFog(void) {
  const BOOL bPrevious = gfx_gsStatus.gs_bFog;
  gfx_gsStatus.gs_bFog = FALSE;
  return bPrevious;
}
// As a back end does, the library's projection follows.
void SetProjection(const Matrix44f *pm) {
  if (pm == nullptr) return;
  g_rgt.rgt_aProjections.push_back(*pm);
  gfxSetProjectionMatrices(*pm, *pm);
}
void BeginOcclusionQuery(INDEX iQuery) {
  g_ba.ba_iQuery = iQuery;
  g_ba.ba_rdQuery = RecordedDraw();
  // A query that ends without a draw hands this record to rgt_pfPixels, which then finds a usable
  // matrix in it.
  g_ba.ba_rdQuery.rd_mModel = MTH_IDENTITY34;
  g_rgt.rgt_aiQueriesBegun.push_back(iQuery);
}
void EndOcclusionQuery(INDEX iQuery) {
  // The count is worked out when the query ends, so rgt_pfPixels has to be set by then. Without it
  // the result is 0.
  g_rgt.rgt_mapResults[iQuery] = g_rgt.rgt_pfPixels ? g_rgt.rgt_pfPixels(g_ba.ba_rdQuery) : 0;
  g_ba.ba_iQuery = -1;
}
BOOL GetOcclusionQueryResult(INDEX iQuery, SLONG *pslCount, ULONG *) {
  auto it = g_rgt.rgt_mapResults.find(iQuery);
  // FALSE means that this query has not ended in the scope. Reading a result does not remove it.
  if (it == g_rgt.rgt_mapResults.end()) return FALSE;
  if (pslCount != nullptr) *pslCount = it->second;
  return TRUE;
}
void BindTexture(INDEX iUnit, ULONG ulHandle) {
  if (iUnit == 0) g_rgt.rgt_aulTextures.push_back(ulHandle);
}
void SetVertexProgram(void *pv) {
  g_ba.ba_pvVertexProgram = pv;
  Call("SetVertexProgram");
}
void SetVertexConstants(INDEX iFirst, INDEX ctRows, const FLOAT *pf) {
  g_rgt.rgt_aConstants.push_back({iFirst, std::vector<FLOAT>(pf, pf + 4 * ctRows)});
}
}  // namespace

RecordingGfxTable &Recorded(void) { return g_rgt; }

std::vector<FLOAT> RecordedConstant(INDEX iRegister) {
  // Goes from the newest upload to the oldest, so the first one that covers the register holds its
  // latest value.
  for (auto it = g_rgt.rgt_aConstants.rbegin(); it != g_rgt.rgt_aConstants.rend(); ++it) {
    // An upload of 3 rows from register 10 holds 12 values. Register 12 is row 2, values 8 to 11;
    // register 13 would start at 12 and is skipped.
    const INDEX iRow = iRegister - it->rc_iFirst;
    if (iRow < 0 || 4 * size_t(iRow) >= it->rc_afValues.size()) continue;
    return std::vector<FLOAT>(it->rc_afValues.begin() + 4 * iRow, it->rc_afValues.begin() + 4 * iRow + 4);
  }
  return {};
}

ScopedRecordingGfxTable::ScopedRecordingGfxTable(void)
    : srgt_ftSaved(gfx_ftAPI), srgt_gsSaved(gfx_gsStatus), srgt_mModel(gfx_mModel) {
  g_rgt = RecordingGfxTable();
  g_ba = BoundArrays();
  GfxFunctionTable &ft = gfx_ftAPI;
  // Comes before the assignments, so that they have the last word on the entries they set.
  gfxFillNullTable(ft);
  ft.SetArray = &SetArray;
  ft.SetArrayFromBuffer = &SetArrayFromBuffer;
  ft.DisableAllArrays = &DisableAllArrays;
  ft.DrawArrays = &DrawArrays;
  ft.DrawElements = &DrawElements;
  ft.CullFace = &CullFace;
  ft.PolygonMode = &PolygonMode;
  ft.PolygonOffset = &PolygonOffset;
  ft.EnableBlend = &EnableBlend;
  ft.DisableBlend = &DisableBlend;
  ft.EnableDepthWrite = &EnableDepthWrite;
  ft.DisableDepthWrite = &DisableDepthWrite;
  ft.CreateProgram = &CreateProgram;
  ft.SetVertexProgram = &SetVertexProgram;
  ft.SetPixelProgram = &SetPixelProgram;
  ft.SetPixelConstants = &SetPixelConstants;
  ft.DeleteProgram = &DeleteProgram;
  ft.EnableAlphaTest = &EnableAlphaTest;
  ft.DisableAlphaTest = &DisableAlphaTest;
  ft.EnableDepthTest = &EnableDepthTest;
  ft.DisableDepthTest = &DisableDepthTest;
  ft.SetTextureWrap = &SetTextureWrap;
  ft.SetTextureFilter = &SetTextureFilter;
  ft.BindTexture = &BindTexture;
  ft.SetVertexConstants = &SetVertexConstants;
  ft.ColorMask = &ColorMask;
  ft.SetProjection = &SetProjection;
  ft.Clear = &Clear;
  ft.DepthRange = &DepthRange;
  ft.EnableFog = &EnableFog;
  ft.DisableFog = &DisableFog;
  ft.BeginOcclusionQuery = &BeginOcclusionQuery;
  ft.EndOcclusionQuery = &EndOcclusionQuery;
  ft.GetOcclusionQueryResult = &GetOcclusionQueryResult;
}

ScopedRecordingGfxTable::~ScopedRecordingGfxTable(void) {
  // Both calls run while the recording table is still installed, so whatever they ask of the API
  // is recorded and does not reach the restored table.
  gfxResetState();
  gfxFreeProgramTable();
  gfx_ftAPI = srgt_ftSaved;
  gfx_gsStatus = srgt_gsSaved;
  gfxSetModelMatrix(srgt_mModel);
}

ScopedOcclusionQueries::ScopedOcclusionQueries(void) : soq_ulCapabilities(gfx_ulCapabilities) {
  gfx_ulCapabilities |= GFX_CAP_OCCLUSIONQUERIES;
  gfxInitOcclusionQueries();
}

ScopedOcclusionQueries::~ScopedOcclusionQueries(void) {
  gfxResetOcclusionQueries();
  // The whole mask goes back, which also undoes other capability changes made during the scope.
  gfx_ulCapabilities = soq_ulCapabilities;
}
