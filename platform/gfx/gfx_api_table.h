#pragma once
// The graphics API table: one fixed-order table of operations that a back
// end fills when it starts and that all graphics code calls. API 0 fills it
// with stubs that do nothing, so that the engine runs without graphics.

#include <cstddef>

#include "core/math/matrix.h"
#include "platform/gfx/gfx_types.h"

class CCanvas;
class CDrawPort;
class COSWindow;
struct GfxProgramRecord;

// A canvas's back buffer as a back end makes it. Pixels and depth values are
// what a software back end draws into (top row first, pitch = width); the
// bitmap stays null where the back end needs none.
struct CCanvasBuffer {
  ULONG *cb_pulPixels = nullptr;
  ULONG *cb_pulDepth = nullptr;
  void *cb_pvBitmap = nullptr;
  GfxColorFormat cb_eColorFormat = GfxColorFormat(0);
  GfxColorFormat cb_eDepthFormat = GfxColorFormat(0);
  SLONG cb_slKind = 2;  // 2 in every record made
  SLONG cb_slReserved = 0;
};

struct GfxFunctionTable {
  // A width and height above 0 ask for that full-screen mode; the back end
  // may correct them. Throws on failure.
  BOOL (*Initialize)(INDEX *piWidth, INDEX *piHeight, INDEX iBits, INDEX iOption, INDEX iRefreshRate);
  void (*Shutdown)(void);
  void (*EnableDepthWrite)(void);
  void (*EnableDepthTest)(void);
  void (*EnableAlphaTest)(void);
  void (*EnableBlend)(void);
  void (*EnableClipPlane)(void);
  void (*DisableDepthWrite)(void);
  void (*DisableDepthTest)(void);
  void (*DisableAlphaTest)(void);
  void (*DisableBlend)(void);
  void (*DisableClipPlane)(void);
  void (*BlendFunc)(GfxBlend eSource, GfxBlend eDestination);
  void (*AlphaFunc)(GfxComp eFunction, FLOAT fReference);
  void (*DepthFunc)(GfxComp eFunction);
  void (*DepthRange)(FLOAT fNear, FLOAT fFar);
  void (*CullFace)(GfxPolyFace eFace);
  void (*FrontFace)(GfxPolyFace eFace);
  void (*Reserved0)(void);
  // Alpha, red, green, blue.
  void (*ColorMask)(BOOL bAlpha, BOOL bRed, BOOL bGreen, BOOL bBlue);
  // The previous fog state.
  BOOL (*EnableFog)(void);
  BOOL (*DisableFog)(void);
  void (*FogColor)(COLOR col);
  void (*FogRange)(FLOAT fStart, FLOAT fEnd);
  void (*SetProjection)(const Matrix44f *pm);
  void (*Finish)(BOOL bWait);
  void (*PointSize)(FLOAT fSize);
  void (*LineWidth)(FLOAT fWidth);
  void (*PolygonMode)(GfxPolyMode eMode);
  void (*PolygonOffset)(FLOAT fFactor, FLOAT fUnits);
  // Over the whole current draw port; targets are GfxTarget bits.
  void (*Clear)(ULONG ulTargets, COLOR col, FLOAT fDepth, SLONG slStencil);
  // Draw-port relative.
  void (*ClearRect)(ULONG ulTargets, PIX pixX, PIX pixY, PIX pixWidth, PIX pixHeight, COLOR col, FLOAT fDepth,
                    SLONG slStencil);
  // Draw-port relative; a negative width or height removes the scissor.
  void (*SetScissor)(PIX pixX, PIX pixY, PIX pixWidth, PIX pixHeight);
  // Three arrays of 256 entries: red, green, blue.
  void (*SetGammaTable)(const UWORD *puwRamp);
  void (*BeginOcclusionQuery)(INDEX iQuery);
  void (*EndOcclusionQuery)(INDEX iQuery);
  // Whether the result is ready.
  BOOL (*GetOcclusionQueryResult)(INDEX iQuery, SLONG *pslCount, ULONG *pulExtra);
  void (*DeleteOcclusionQuery)(INDEX iQuery);
  // A 1-based handle, 0 on failure; a height of 0 asks for a cube texture.
  ULONG (*CreateTexture)(PIX pixWidth, PIX pixHeight, PIX pixDepth, BOOL bMipmaps, GfxColorFormat eFormat);
  void (*DeleteTexture)(ULONG ulHandle);
  // Handle 0 unbinds.
  void (*BindTexture)(INDEX iUnit, ULONG ulHandle);
  void (*SetTextureWrap)(INDEX iUnit, GfxTexWrap eU, GfxTexWrap eV, GfxTexWrap eW);
  void (*SetTextureFilter)(INDEX iUnit, GfxTexFilter eFilter, INDEX iAnisotropy, FLOAT fLODBias);
  void (*SetTextureBorderColor)(INDEX iUnit, COLOR col);
  void (*SetTextureBaseMip)(INDEX iUnit, INDEX iLevel);
  void (*UploadTexture)(ULONG ulHandle, const void *pvPixels, GfxColorFormat eFormat, INDEX iFirstLevel,
                        INDEX iLastLevel, INDEX iFace, INDEX iLastFace);
  void (*CompressTexture)(const ULONG *pulPixels, void *pvDestination, PIX pixWidth, PIX pixHeight, PIX pixDepth,
                          GfxColorFormat eFormat);
  void (*DeleteProgram)(GfxProgramRecord *pprg, BOOL bVertex);
  // The back end's program, null on failure.
  void *(*CreateProgram)(const char *strText, BOOL bVertex, ULONG ulExtra);
  void (*SetVertexProgram)(void *pvProgram);
  void (*SetPixelProgram)(void *pvProgram);
  // Rows of four FLOAT.
  void (*SetVertexConstants)(INDEX iFirstRegister, INDEX ctRows, const FLOAT *pfRows);
  void (*Reserved1)(void);
  void (*Reserved2)(void);
  void (*SetPixelConstants)(INDEX iFirstRegister, INDEX ctRows, const FLOAT *pfRows);
  void (*Reserved3)(void);
  void (*Reserved4)(void);
  void (*Reserved5)(void);
  // Index width 0, 16 or 32; the back end's buffer, null on failure.
  void *(*CreateBuffer)(SLONG slSize, INDEX iIndexBits, const void *pvData);
  void (*DeleteBuffer)(void *pvBuffer, BOOL bIndex);
  void (*WriteBuffer)(void *pvBuffer, BOOL bIndex, const void *pvSource, SLONG slLength, SLONG slOffset);
  void *(*LockBuffer)(void *pvBuffer, BOOL bIndex, GfxAccessType eAccess, SLONG slLength, SLONG slOffset);
  void (*UnlockBuffer)(void *pvBuffer, BOOL bIndex, INDEX ctLocks);
  void (*DisableAllArrays)(void);
  void (*DisableArray)(INDEX iSlot);
  // With buffer handle 0 the offset is the data's address, so it is
  // pointer-sized.
  void (*SetArrayFromBuffer)(INDEX iSlot, ULONG ulBuffer, GfxUsageType eType, size_t sizeOffset, INDEX ctElements,
                             SLONG slStride);
  void (*SetArray)(INDEX iSlot, const void *pvData, GfxUsageType eType, INDEX ctElements, SLONG slStride);
  void (*SetIndexBuffer)(ULONG ulBuffer, INDEX iFirstIndex);
  void (*SetIndexArray)(const void *pvIndices, INDEX ctIndices, GfxUsageType eType);
  void (*DrawArrays)(GfxPrimitive ePrimitive, INDEX ctPrimitives, INDEX iFirstVertex);
  void (*DrawElements)(GfxPrimitive ePrimitive, INDEX ctPrimitives, INDEX ctVertices, INDEX iFirstVertex);
  BOOL (*Present)(CCanvas *pcv, ULONG ulFlags);
  SLONG (*Reserved6)(void);
  // The canvas's back buffer, null on failure.
  CCanvasBuffer *(*CreateCanvasBuffer)(COSWindow *pwnd, GfxColorFormat eDepthFormat);
  BOOL(*CreateOffscreenBuffer)
  (PIX pixWidth, PIX pixHeight, SLONG slA, GfxColorFormat eFormat, SLONG slB, void **ppvBuffer);
  void (*DestroyCanvasBuffer)(CCanvas *pcv);
  BOOL (*ResizeCanvasBuffer)(CCanvas *pcv);
  void (*SetDrawPort)(const CDrawPort *pdp);
  void (*MakeCanvasCurrent)(CCanvas *pcv, INDEX iReserved);
  void (*Reserved7)(void);
  SLONG (*Reserved8)(void);
};

// The table every graphics call goes through.
extern GfxFunctionTable gfx_ftAPI;

// A canvas buffer record with every field neutral, and freeing one.
CCanvasBuffer *gfxNewCanvasBuffer(void);
void gfxFreeCanvasBuffer(CCanvasBuffer *pcb);

// Fills the table with API 0's stubs.
void gfxFillNullTable(GfxFunctionTable &ft);
