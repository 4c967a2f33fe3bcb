#pragma once
// The state that all graphics code shares beside the API table: the render
// states as the back end last set them, the current draw port and canvas,
// the scissor box, the matrices with their cached products, and the program
// table with the current programs.

#include "core/containers/static_stack_array.h"
#include "core/math/box.h"
#include "core/math/matrix.h"
#include "platform/gfx/gfx_types.h"

class CCanvas;
class CDrawPort;

// Render states; every back end keeps them current as its state operations
// run. The initial values are a fresh process's.
struct GfxStatusRecord {
  BOOL gs_bDepthWrite = FALSE;
  BOOL gs_bDepthTest = FALSE;
  BOOL gs_bAlphaTest = FALSE;
  BOOL gs_bAlphaBlend = TRUE;
  BOOL gs_bClipPlaneTest = FALSE;
  GfxBlend gs_eBlendSource = GFX_ONE;
  GfxBlend gs_eBlendDestination = GFX_ZERO;
  GfxComp gs_eDepthFunc = GFX_LESS_EQUAL;
  GfxComp gs_eAlphaFunc = GFX_GREATER;
  FLOAT gs_fAlphaRef = 0.5f;
  ULONG gs_ulColorMask = 0xFFFFFFFF;
  GfxPolyFace gs_eCullFace = GFX_NONE;
  BOOL gs_bFrontFaceCCW = TRUE;
  FLOAT gs_fDepthNear = 0.0f;
  FLOAT gs_fDepthFar = 1.0f;
  FLOAT gs_fPointSize = 1.0f;
  FLOAT gs_fLineWidth = 1.0f;
  GfxPolyMode gs_ePolygonMode = GFX_FILL;
  FLOAT gs_afPolygonOffset[2] = {0.0f, 0.0f};
  BOOL gs_bFog = FALSE;
  COLOR gs_colFog = 0;
  FLOAT gs_fFogStart = 0.0f;
  FLOAT gs_fFogEnd = 1.0f;
};
extern GfxStatusRecord gfx_gsStatus;

// Writes the kept value of a status into the buffer: one word; two for
// GFX_BLEND_FUNC and GFX_DEPTH_RANGE; GFX_FRONT_FACE as GFX_CCW or GFX_CW;
// twelve, twelve and sixteen FLOAT for the model, view and projection
// matrices. Any other status writes nothing.
void gfxGetStatus(GfxStatus eStatus, void *pvValue);

// Draw-port state.
extern CCanvas *gfx_pcvCurrent;
extern CDrawPort *gfx_pdpCurrent;
extern ULONG gfx_ulDrawPortCRC;  // of the port last applied; 0 = none
extern Box2l gfx_boxScissor;     // canvas pixels; empty = no scissor
constexpr Box2l GFX_EMPTY_SCISSOR = {0x7FFFFFFF, 0x7FFFFFFF, SLONG(0x80000000), SLONG(0x80000000)};

// Null or a port without canvas leaves no port current.
void gfxSetDrawPort(CDrawPort *pdp);
CDrawPort *gfxGetCurrentDrawPort(void);
// Clips a draw-port relative rectangle to the scissor box (or the port's
// own scissor when no scissor is set); FALSE when nothing is left.
BOOL gfxClipToScissor(const CDrawPort *pdp, PIX &pixX, PIX &pixY, PIX &pixWidth, PIX &pixHeight);

// Matrices, row by row.
extern Matrix34f gfx_mModel;
extern Matrix34f gfx_mView;
extern Matrix44f gfx_mProjection;        // as the caller gave it
extern Matrix44f gfx_mDeviceProjection;  // as the back end made it for the port
extern Matrix34f gfx_mModelView;
extern Matrix44f gfx_mProjectionView;
extern Matrix44f gfx_mProjectionViewModel;
extern Vector3f gfx_vModelPosition;
extern Vector3f gfx_vViewerPosition;
// Which cached products are valid.
constexpr ULONG GFX_MF_MODELVIEW = 0x1;
constexpr ULONG GFX_MF_PROJECTIONVIEW = 0x2;
constexpr ULONG GFX_MF_PROJECTIONVIEWMODEL = 0x4;
constexpr ULONG GFX_MF_SIMPLESHADER = 0x8;
extern ULONG gfx_ulMatrixFlags;

// The product of a projective matrix and an affine one (whose fourth row is
// 0, 0, 0, 1).
Matrix44f gfxMultiplyProjective(const Matrix44f &a, const Matrix34f &b);

// Setting a matrix invalidates the products made from it.
void gfxSetModelMatrix(const Matrix34f &m);
void gfxSetViewMatrix(const Matrix34f &m);
void gfxSetModelViewMatrices(const Matrix34f &mModel, const Matrix34f &mView);
// For back ends: the projection as given and as made for the current port.
void gfxSetProjectionMatrices(const Matrix44f &mGiven, const Matrix44f &mDevice);
// Loads a matrix into vertex-program constants through SetVertexConstants.
void gfxSetMatrixConstants(GfxMatrixType eType, INDEX iFirstRegister);

// The program table: a handle is a record's 1-based index; a record whose
// program is null is free. The used count covers the highest record in use.
struct GfxProgramRecord {
  void *pr_pvProgram = nullptr;
  ULONG pr_ulWord1 = 0;
  ULONG pr_ulWord2 = 0;
};
extern CStaticStackArray<GfxProgramRecord> gfx_aprProgramTable;
extern INDEX gfx_ctProgramsUsed;
extern INDEX gfx_iCurrentVertexProgram;
extern INDEX gfx_iCurrentPixelProgram;

// A record for a back end's program (null gives handle 0).
INDEX gfxAddProgram(void *pvProgram, BOOL bVertex);
// The back end's program of a handle; null for 0 or a free record.
void *gfxGetProgram(INDEX iHandle);
// Brings the projection-view and projection-view-model products up to date.
const Matrix44f &gfxGetProjectionViewModel(void);
void gfxDeleteProgram(INDEX iHandle, BOOL bVertex);
void gfxDeleteVertexProgram(INDEX iHandle);
void gfxDeletePixelProgram(INDEX iHandle);
// Empties the program table and frees its storage.
void gfxFreeProgramTable(void);

// Below GFU_BT_TRANSLUCENT disables blending; above, limited to the known
// types.
void gfuSetBlendType(GfuBlendType eType);

// Identity matrices, no products, no programs, no streams; the
// out-of-memory mode 2 and a gamma table to be rebuilt.
void gfxResetState(void);
