/*
 * Gives each slot of the graphics table a stub, so that code calling through gfx_ftAPI needs no
 * null checks when no back end is running. The table gets these stubs at static initialisation,
 * and gfxFillNullTable restores them when API 0 is started. Stubs with a result answer so that the
 * engine can carry on: no texture, program or geometry buffer is made, while presenting and
 * resizing succeed. Canvas buffer records are also allocated and freed here, by a pair of
 * functions that belong together.
 */
#include "platform/gfx/gfx_api_table.h"

#include "core/memory/memory.h"

// Placement new runs the field initialisers on memory from memAllocate, so such a record must go
// back through gfxFreeCanvasBuffer and not through delete.
CCanvasBuffer *gfxNewCanvasBuffer(void) { return ::new (memAllocate(sizeof(CCanvasBuffer), nullptr)) CCanvasBuffer; }

// Accepts null. The record has no destructor of its own, so the pixel, depth and bitmap memory it
// points to is not freed here.
void gfxFreeCanvasBuffer(CCanvasBuffer *pcb) {
  if (pcb == nullptr) return;
  pcb->~CCanvasBuffer();
  memFree(pcb);
}

namespace {
// Leaves width and height as asked, and gfxInitialize goes on with them, since it reacts to
// exceptions and not to this result.
BOOL NullInitialize(INDEX *, INDEX *, INDEX, INDEX, INDEX) { return FALSE; }
void Nothing(void) {}
void NullBlendFunc(GfxBlend, GfxBlend) {}
void NullCompare(GfxComp, FLOAT) {}
void NullDepthFunc(GfxComp) {}
void NullTwoFloats(FLOAT, FLOAT) {}
void NullFace(GfxPolyFace) {}
void NullColorMask(BOOL, BOOL, BOOL, BOOL) {}
// Serves both EnableFog and DisableFog: the previous state is always reported as off.
BOOL NullFog(void) { return FALSE; }
void NullColor(COLOR) {}
void NullProjection(const Matrix44f *) {}
void NullBool(BOOL) {}
void NullFloat(FLOAT) {}
void NullPolygonMode(GfxPolyMode) {}
void NullClear(ULONG, COLOR, FLOAT, SLONG) {}
void NullClearRect(ULONG, PIX, PIX, PIX, PIX, COLOR, FLOAT, SLONG) {}
void NullScissor(PIX, PIX, PIX, PIX) {}
void NullGammaTable(const UWORD *) {}
void NullIndex(INDEX) {}
// Never ready, and writes neither output, so a caller must not read them or loop until it gets
// TRUE.
BOOL NullQueryResult(INDEX, SLONG *, ULONG *) { return FALSE; }
// Handle 0 stands for no texture, so MakeTexture returns 0 under API 0.
ULONG NullCreateTexture(PIX, PIX, PIX, BOOL, GfxColorFormat) { return 0; }
void NullHandle(ULONG) {}
void NullBind(INDEX, ULONG) {}
void NullWrap(INDEX, GfxTexWrap, GfxTexWrap, GfxTexWrap) {}
void NullFilter(INDEX, GfxTexFilter, INDEX, FLOAT) {}
void NullUnitColor(INDEX, COLOR) {}
void NullUnitValue(INDEX, INDEX) {}
void NullUpload(ULONG, const void *, GfxColorFormat, INDEX, INDEX, INDEX, INDEX) {}
void NullCompress(const ULONG *, void *, PIX, PIX, PIX, GfxColorFormat) {}
void NullDeleteProgram(GfxProgramRecord *, BOOL) {}
void *NullCreateProgram(const char *, BOOL, ULONG) { return nullptr; }
void NullSetProgram(void *) {}
void NullConstants(INDEX, INDEX, const FLOAT *) {}
void *NullCreateBuffer(SLONG, INDEX, const void *) { return nullptr; }
void NullDeleteBuffer(void *, BOOL) {}
void NullWriteBuffer(void *, BOOL, const void *, SLONG, SLONG) {}
// Null instead of memory: a caller has to test the pointer before writing through it.
void *NullLockBuffer(void *, BOOL, GfxAccessType, SLONG, SLONG) { return nullptr; }
void NullUnlockBuffer(void *, BOOL, INDEX) {}
void NullArrayFromBuffer(INDEX, ULONG, GfxUsageType, size_t, INDEX, SLONG) {}
void NullArray(INDEX, const void *, GfxUsageType, INDEX, SLONG) {}
void NullIndexBuffer(ULONG, INDEX) {}
void NullIndexArray(const void *, INDEX, GfxUsageType) {}
void NullDrawArrays(GfxPrimitive, INDEX, INDEX) {}
void NullDrawElements(GfxPrimitive, INDEX, INDEX, INDEX) {}
BOOL NullPresent(CCanvas *, ULONG) { return TRUE; }
SLONG NullZero(void) { return 0; }
// Returns a real record with null pixel pointers, because null would mean failure. The window and
// the depth format are ignored.
CCanvasBuffer *NullCreateCanvasBuffer(COSWindow *, GfxColorFormat) { return gfxNewCanvasBuffer(); }
// Clears the caller's pointer even though it fails, so that no stale address is left in it.
BOOL NullCreateOffscreen(PIX, PIX, SLONG, GfxColorFormat, SLONG, void **ppv) {
  if (ppv != nullptr) *ppv = nullptr;
  return FALSE;
}
void NullCanvas(CCanvas *) {}
BOOL NullResize(CCanvas *) { return TRUE; }
void NullDrawPort(const CDrawPort *) {}
void NullMakeCurrent(CCanvas *, INDEX) {}
}  // namespace

// Assigns each slot by name. A slot added to GfxFunctionTable needs a line here as well, because
// the struct has no default values. Slots with the same signature can share a stub: NullIndex
// serves three query slots and DisableArray.
void gfxFillNullTable(GfxFunctionTable &ft) {
  ft.Initialize = &NullInitialize;
  ft.Shutdown = &Nothing;
  ft.EnableDepthWrite = &Nothing;
  ft.EnableDepthTest = &Nothing;
  ft.EnableAlphaTest = &Nothing;
  ft.EnableBlend = &Nothing;
  ft.EnableClipPlane = &Nothing;
  ft.DisableDepthWrite = &Nothing;
  ft.DisableDepthTest = &Nothing;
  ft.DisableAlphaTest = &Nothing;
  ft.DisableBlend = &Nothing;
  ft.DisableClipPlane = &Nothing;
  ft.BlendFunc = &NullBlendFunc;
  ft.AlphaFunc = &NullCompare;
  ft.DepthFunc = &NullDepthFunc;
  ft.DepthRange = &NullTwoFloats;
  ft.CullFace = &NullFace;
  ft.FrontFace = &NullFace;
  ft.Reserved0 = &Nothing;
  ft.ColorMask = &NullColorMask;
  ft.EnableFog = &NullFog;
  ft.DisableFog = &NullFog;
  ft.FogColor = &NullColor;
  ft.FogRange = &NullTwoFloats;
  ft.SetProjection = &NullProjection;
  ft.Finish = &NullBool;
  ft.PointSize = &NullFloat;
  ft.LineWidth = &NullFloat;
  ft.PolygonMode = &NullPolygonMode;
  ft.PolygonOffset = &NullTwoFloats;
  ft.Clear = &NullClear;
  ft.ClearRect = &NullClearRect;
  ft.SetScissor = &NullScissor;
  ft.SetGammaTable = &NullGammaTable;
  ft.BeginOcclusionQuery = &NullIndex;
  ft.EndOcclusionQuery = &NullIndex;
  ft.GetOcclusionQueryResult = &NullQueryResult;
  ft.DeleteOcclusionQuery = &NullIndex;
  ft.CreateTexture = &NullCreateTexture;
  ft.DeleteTexture = &NullHandle;
  ft.BindTexture = &NullBind;
  ft.SetTextureWrap = &NullWrap;
  ft.SetTextureFilter = &NullFilter;
  ft.SetTextureBorderColor = &NullUnitColor;
  ft.SetTextureBaseMip = &NullUnitValue;
  ft.UploadTexture = &NullUpload;
  ft.CompressTexture = &NullCompress;
  ft.DeleteProgram = &NullDeleteProgram;
  ft.CreateProgram = &NullCreateProgram;
  ft.SetVertexProgram = &NullSetProgram;
  ft.SetPixelProgram = &NullSetProgram;
  ft.SetVertexConstants = &NullConstants;
  ft.Reserved1 = &Nothing;
  ft.Reserved2 = &Nothing;
  ft.SetPixelConstants = &NullConstants;
  ft.Reserved3 = &Nothing;
  ft.Reserved4 = &Nothing;
  ft.Reserved5 = &Nothing;
  ft.CreateBuffer = &NullCreateBuffer;
  ft.DeleteBuffer = &NullDeleteBuffer;
  ft.WriteBuffer = &NullWriteBuffer;
  ft.LockBuffer = &NullLockBuffer;
  ft.UnlockBuffer = &NullUnlockBuffer;
  ft.DisableAllArrays = &Nothing;
  ft.DisableArray = &NullIndex;
  ft.SetArrayFromBuffer = &NullArrayFromBuffer;
  ft.SetArray = &NullArray;
  ft.SetIndexBuffer = &NullIndexBuffer;
  ft.SetIndexArray = &NullIndexArray;
  ft.DrawArrays = &NullDrawArrays;
  ft.DrawElements = &NullDrawElements;
  ft.Present = &NullPresent;
  ft.Reserved6 = &NullZero;
  ft.CreateCanvasBuffer = &NullCreateCanvasBuffer;
  ft.CreateOffscreenBuffer = &NullCreateOffscreen;
  ft.DestroyCanvasBuffer = &NullCanvas;
  ft.ResizeCanvasBuffer = &NullResize;
  ft.SetDrawPort = &NullDrawPort;
  ft.MakeCanvasCurrent = &NullMakeCurrent;
  ft.Reserved7 = &Nothing;
  ft.Reserved8 = &NullZero;
}

// API 0's stubs from the start, so that no slot is ever null.
GfxFunctionTable gfx_ftAPI = [] {
  // Its pointers are indeterminate until the next line fills them.
  GfxFunctionTable ft;
  gfxFillNullTable(ft);
  return ft;
}();
