/*
 * Keeps the graphics state that sits above the back ends and passes changes down through
 * gfx_ftAPI. The matrix setters only store and clear validity flags; products are worked out when
 * constants or the projection-view-model are asked for, so setting a matrix loads nothing by
 * itself. A draw port is applied again only when its CRC differs from the last one. Programs are
 * reached through 1-based handles into a table whose freed records are used again. The state is
 * plain globals with no locking here.
 */
#include "platform/gfx/gfx_state.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/canvas.h"
#include "platform/gfx/draw_port.h"
#include "platform/gfx/gfx_api.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/shader_streams.h"

GfxStatusRecord gfx_gsStatus;

CCanvas *gfx_pcvCurrent = nullptr;
CDrawPort *gfx_pdpCurrent = nullptr;
ULONG gfx_ulDrawPortCRC = 0;
Box2l gfx_boxScissor = GFX_EMPTY_SCISSOR;

namespace {
constexpr Matrix44f IDENTITY44 = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
}  // namespace

// Column 3 alone takes in a's last column, since b's implied fourth row is zero elsewhere. With a
// the identity and b a move by 5 along x, m(0, 3) = 1 * 5 + 0 = 5 and m(3, 3) = 0 + 1 = 1.
Matrix44f gfxMultiplyProjective(const Matrix44f &a, const Matrix34f &b) {
  Matrix44f m;
  for (INDEX r = 0; r < 4; r++) {
    for (INDEX c = 0; c < 4; c++) {
      FLOAT f = a(r, 0) * b(0, c) + a(r, 1) * b(1, c) + a(r, 2) * b(2, c);
      if (c == 3) f += a(r, 3);
      m(r, c) = f;
    }
  }
  return m;
}

Matrix34f gfx_mModel = MTH_IDENTITY34;
Matrix34f gfx_mView = MTH_IDENTITY34;
Matrix44f gfx_mProjection = IDENTITY44;
Matrix44f gfx_mDeviceProjection = IDENTITY44;
Matrix34f gfx_mModelView = MTH_IDENTITY34;
Matrix44f gfx_mProjectionView = IDENTITY44;
Matrix44f gfx_mProjectionViewModel = IDENTITY44;
Vector3f gfx_vModelPosition = {0, 0, 0};
Vector3f gfx_vViewerPosition = {0, 0, 0};
// Zero marks every cached product as stale, so the first request for one works it out.
ULONG gfx_ulMatrixFlags = 0;

CStaticStackArray<GfxProgramRecord> gfx_aprProgramTable;
INDEX gfx_ctProgramsUsed = 0;
INDEX gfx_iCurrentVertexProgram = 0;
INDEX gfx_iCurrentPixelProgram = 0;

void gfxGetStatus(GfxStatus eStatus, void *pvValue) {
  SLONG *psl = static_cast<SLONG *>(pvValue);
  FLOAT *pf = static_cast<FLOAT *>(pvValue);
  const GfxStatusRecord &gs = gfx_gsStatus;
  switch (eStatus) {
    case GFX_DEPTH_WRITE: *psl = gs.gs_bDepthWrite; return;
    case GFX_DEPTH_TEST: *psl = gs.gs_bDepthTest; return;
    case GFX_ALPHA_TEST: *psl = gs.gs_bAlphaTest; return;
    case GFX_ALPHA_BLEND: *psl = gs.gs_bAlphaBlend; return;
    case GFX_CLIP_PLANE_TEST: *psl = gs.gs_bClipPlaneTest; return;
    case GFX_BLEND_FUNC:
      psl[0] = gs.gs_eBlendSource;
      psl[1] = gs.gs_eBlendDestination;
      return;
    case GFX_DEPTH_FUNC: *psl = gs.gs_eDepthFunc; return;
    case GFX_ALPHA_FUNC: *psl = gs.gs_eAlphaFunc; return;
    case GFX_ALPHA_REF: *pf = gs.gs_fAlphaRef; return;
    case GFX_COLOR_MASK: *psl = SLONG(gs.gs_ulColorMask); return;
    case GFX_CULL_FACE: *psl = gs.gs_eCullFace; return;
    case GFX_FRONT_FACE: *psl = gs.gs_bFrontFaceCCW ? GFX_CCW : GFX_CW; return;
    case GFX_DEPTH_RANGE:
      pf[0] = gs.gs_fDepthNear;
      pf[1] = gs.gs_fDepthFar;
      return;
    case GFX_POINT_SIZE: *pf = gs.gs_fPointSize; return;
    case GFX_LINE_WIDTH: *pf = gs.gs_fLineWidth; return;
    case GFX_MODEL_MATRIX: std::memcpy(pvValue, gfx_mModel.m, sizeof(gfx_mModel.m)); return;
    case GFX_VIEW_MATRIX: std::memcpy(pvValue, gfx_mView.m, sizeof(gfx_mView.m)); return;
    // This is the projection as the caller gave it; the cached products and the constants use
    // gfx_mDeviceProjection instead.
    case GFX_PROJECTION_MATRIX: std::memcpy(pvValue, gfx_mProjection.m, sizeof(gfx_mProjection.m)); return;
    case GFX_POLYGON_MODE:
    case GFX_POLYGON_OFFSET: return;
  }
}

void gfxSetDrawPort(CDrawPort *pdp) {
  if (pdp == nullptr || pdp->dp_pcvCanvas == nullptr) {
    gfx_boxScissor = GFX_EMPTY_SCISSOR;
    // gfx_pcvCurrent stays as it is, so a later port on the same canvas skips MakeCurrent, while
    // the zero CRC still gets that port's own state applied.
    gfx_pdpCurrent = nullptr;
    gfx_ulDrawPortCRC = 0;
    return;
  }
  CCanvas *pcv = pdp->dp_pcvCanvas;
  if (pcv != gfx_pcvCurrent) {
    pcv->MakeCurrent();
    gfx_pcvCurrent = pcv;
    // Port state applied under the previous canvas must not count for this one: zero makes the
    // comparison below fail even for a port whose nonzero CRC equals the last.
    gfx_ulDrawPortCRC = 0;
  }
  const ULONG ulCRC = pdp->GetStateCRC();
  if (ulCRC != gfx_ulDrawPortCRC) {
    gfx_ftAPI.SetDrawPort(pdp);
    gfx_pdpCurrent = pdp;
    gfx_ulDrawPortCRC = ulCRC;
  }
  // Stands outside the CRC test, so it runs for a port whose state is already applied too.
  gfx_ftAPI.SetScissor(0, 0, -1, -1);
}

CDrawPort *gfxGetCurrentDrawPort(void) { return gfx_pdpCurrent; }

// Works in canvas pixels and converts back at the end; right and bottom edges are exclusive. With
// the port's left edge and the clip box's at 100, pixX = -20 and pixWidth = 50 span 80 to 130,
// which is cut to 100 to 130 and returned as pixX = 0, pixWidth = 30. On FALSE the four arguments
// keep their values.
BOOL gfxClipToScissor(const CDrawPort *pdp, PIX &pixX, PIX &pixY, PIX &pixWidth, PIX &pixHeight) {
  if (pdp == nullptr) return FALSE;
  Box2l boxClip = gfx_boxScissor;
  // GFX_EMPTY_SCISSOR has its right edge below its left, which is how an unset scissor is told
  // from a box of zero size; the latter stays in force and clips everything away.
  if (boxClip.x1 < boxClip.x0 || boxClip.y1 < boxClip.y0) {
    boxClip = {pdp->dp_pixScissorLeft, pdp->dp_pixScissorTop, pdp->dp_pixScissorRight, pdp->dp_pixScissorBottom};
  }
  // In 64 bits: a rectangle near the ends of the range must not wrap into
  // the clip box.
  SQUAD x0 = SQUAD(pixX) + pdp->dp_pixLeft;
  SQUAD y0 = SQUAD(pixY) + pdp->dp_pixTop;
  SQUAD x1 = x0 + pixWidth;
  SQUAD y1 = y0 + pixHeight;
  if (x0 >= boxClip.x1 || y0 >= boxClip.y1 || x1 <= boxClip.x0 || y1 <= boxClip.y0) return FALSE;
  x0 = std::max<SQUAD>(x0, boxClip.x0);
  y0 = std::max<SQUAD>(y0, boxClip.y0);
  x1 = std::min<SQUAD>(x1, boxClip.x1);
  y1 = std::min<SQUAD>(y1, boxClip.y1);
  // Catches what the overlap test lets through: a rectangle or clip box of zero width or height
  // lying strictly inside the other.
  if (x1 <= x0 || y1 <= y0) return FALSE;
  pixX = PIX(x0 - pdp->dp_pixLeft);
  pixY = PIX(y0 - pdp->dp_pixTop);
  pixWidth = PIX(x1 - x0);
  pixHeight = PIX(y1 - y0);
  return TRUE;
}

void gfxSetModelMatrix(const Matrix34f &m) {
  gfx_mModel = m;
  gfx_ulMatrixFlags &= ~(GFX_MF_MODELVIEW | GFX_MF_PROJECTIONVIEWMODEL | GFX_MF_SIMPLESHADER);
}

void gfxSetViewMatrix(const Matrix34f &m) {
  gfx_mView = m;
  // The projection-view-model is built from the projection-view, so whoever clears the flag of the
  // latter must clear both.
  gfx_ulMatrixFlags &= ~(GFX_MF_MODELVIEW | GFX_MF_PROJECTIONVIEW | GFX_MF_PROJECTIONVIEWMODEL);
}

void gfxSetModelViewMatrices(const Matrix34f &mModel, const Matrix34f &mView) {
  gfx_mModel = mModel;
  gfx_mView = mView;
  gfx_ulMatrixFlags = 0;
}

void gfxSetProjectionMatrices(const Matrix44f &mGiven, const Matrix44f &mDevice) {
  gfx_mProjection = mGiven;
  gfx_mDeviceProjection = mDevice;
  // The model-view product holds no projection and stays valid.
  gfx_ulMatrixFlags &= ~(GFX_MF_PROJECTIONVIEW | GFX_MF_PROJECTIONVIEWMODEL);
}

void gfxSetMatrixConstants(GfxMatrixType eType, INDEX iFirstRegister) {
  switch (eType) {
    // Affine matrices go out as three rows, one register each; those with a projection need four.
    case GFX_MODEL: gfx_ftAPI.SetVertexConstants(iFirstRegister, 3, gfx_mModel.m); return;
    case GFX_VIEW: gfx_ftAPI.SetVertexConstants(iFirstRegister, 3, gfx_mView.m); return;
    case GFX_PROJECTION: gfx_ftAPI.SetVertexConstants(iFirstRegister, 4, gfx_mDeviceProjection.m); return;
    case GFX_MODELVIEW:
      if (!(gfx_ulMatrixFlags & GFX_MF_MODELVIEW)) {
        // The view stands on the left, so a point goes through the model matrix first.
        gfx_mModelView = gfx_mView * gfx_mModel;
        gfx_ulMatrixFlags |= GFX_MF_MODELVIEW;
      }
      gfx_ftAPI.SetVertexConstants(iFirstRegister, 3, gfx_mModelView.m);
      return;
    case GFX_MODELVIEWPROJ: break;
  }
  gfx_ftAPI.SetVertexConstants(iFirstRegister, 4, gfxGetProjectionViewModel().m);
}

// Works in two stages, and the order matters because the second uses the first. When only the
// model matrix changes between objects, the projection-view is kept and one multiplication is
// enough.
const Matrix44f &gfxGetProjectionViewModel(void) {
  if (!(gfx_ulMatrixFlags & GFX_MF_PROJECTIONVIEW)) {
    gfx_mProjectionView = gfxMultiplyProjective(gfx_mDeviceProjection, gfx_mView);
    gfx_ulMatrixFlags |= GFX_MF_PROJECTIONVIEW;
  }
  if (!(gfx_ulMatrixFlags & GFX_MF_PROJECTIONVIEWMODEL)) {
    gfx_mProjectionViewModel = gfxMultiplyProjective(gfx_mProjectionView, gfx_mModel);
    gfx_ulMatrixFlags |= GFX_MF_PROJECTIONVIEWMODEL;
  }
  return gfx_mProjectionViewModel;
}

INDEX gfxAddProgram(void *pvProgram, BOOL bVertex) {
  if (pvProgram == nullptr) return 0;
  // The third word's top bit marks a pixel program.
  const GfxProgramRecord pr = {pvProgram, 0, bVertex ? 0u : 0x80000000u};
  // The lowest free record is taken first, so a handle can come back for another program: with
  // handles 1 to 3 in use, deleting 2 makes the next call return 2.
  for (INDEX i = 0; i < gfx_ctProgramsUsed && i < gfx_aprProgramTable.Count(); i++) {
    if (gfx_aprProgramTable[i].pr_pvProgram == nullptr) {
      gfx_aprProgramTable[i] = pr;
      return i + 1;
    }
  }
  // Deleting lowers the used count but leaves the array long. The surplus records must go before
  // the push, or the new one would land beyond the used count plus one.
  while (gfx_aprProgramTable.Count() > gfx_ctProgramsUsed)
    gfx_aprProgramTable.RemoveAt(gfx_aprProgramTable.Count() - 1);
  gfx_aprProgramTable.Push(pr);
  gfx_ctProgramsUsed = gfx_aprProgramTable.Count();
  return gfx_ctProgramsUsed;
}

void *gfxGetProgram(INDEX iHandle) {
  if (iHandle < 1 || iHandle > gfx_ctProgramsUsed || iHandle > gfx_aprProgramTable.Count()) return nullptr;
  return gfx_aprProgramTable[iHandle - 1].pr_pvProgram;
}

void gfxDeleteProgram(INDEX iHandle, BOOL bVertex) {
  if (iHandle < 1) return;
  INDEX &iCurrent = bVertex ? gfx_iCurrentVertexProgram : gfx_iCurrentPixelProgram;
  // Done before the range check, so a current handle that the table no longer covers is reset as
  // well.
  if (iCurrent == iHandle) iCurrent = 0;
  if (iHandle > gfx_ctProgramsUsed || iHandle > gfx_aprProgramTable.Count()) return;
  GfxProgramRecord &pr = gfx_aprProgramTable[iHandle - 1];
  gfx_ftAPI.DeleteProgram(&pr, bVertex);
  pr = GfxProgramRecord();
  // The first record always stays counted.
  while (gfx_ctProgramsUsed > 1 && gfx_aprProgramTable[gfx_ctProgramsUsed - 1].pr_pvProgram == nullptr) {
    // Only free records at the end are dropped; one between used records stays counted, because
    // handles are positions and must not shift.
    gfx_ctProgramsUsed--;
  }
}

void gfxDeleteVertexProgram(INDEX iHandle) { gfxDeleteProgram(iHandle, TRUE); }
void gfxDeletePixelProgram(INDEX iHandle) { gfxDeleteProgram(iHandle, FALSE); }

// Only the records go: the back end's DeleteProgram is not called. Afterwards gfxGetProgram
// returns null for every handle.
void gfxFreeProgramTable(void) {
  gfx_aprProgramTable.Clear();
  gfx_ctProgramsUsed = 0;
}

void gfuSetBlendType(GfuBlendType eType) {
  // Source and destination factors, one row for each type from GFU_BT_TRANSLUCENT on, in the order
  // of the enum.
  static const GfxBlend aeFactors[7][2] = {
      {GFX_SRC_ALPHA, GFX_INV_SRC_ALPHA}, {GFX_DST_COLOR, GFX_SRC_COLOR}, {GFX_ONE, GFX_ONE},
      {GFX_SRC_ALPHA, GFX_ONE},           {GFX_DST_COLOR, GFX_ZERO},      {GFX_ZERO, GFX_INV_SRC_COLOR},
      {GFX_ONE, GFX_INV_SRC_ALPHA},
  };
  const SLONG slType = eType;
  if (slType < GFU_BT_TRANSLUCENT) {
    gfx_ftAPI.DisableBlend();
    return;
  }
  // GFU_BT_ADDALPHA gives 504 - 501 = 3, the row GFX_SRC_ALPHA, GFX_ONE; a value of 600 is limited
  // to 507 and takes the last row, 6.
  const INDEX i = std::min<SLONG>(slType, GFU_BT_PREMULALPHA) - GFU_BT_TRANSLUCENT;
  gfx_ftAPI.BlendFunc(aeFactors[i][0], aeFactors[i][1]);
  gfx_ftAPI.EnableBlend();
}

void gfxResetState(void) {
  gfx_mModel = MTH_IDENTITY34;
  gfx_mView = MTH_IDENTITY34;
  gfx_mProjection = IDENTITY44;
  gfx_mDeviceProjection = IDENTITY44;
  // The cached products themselves are not reset; clearing the flags is what keeps the old ones
  // from being used.
  gfx_ulMatrixFlags = 0;
  gfx_iCurrentVertexProgram = 0;
  gfx_iCurrentPixelProgram = 0;
  shaClearInputStreams();
  gfxSetOutOfMemoryMode(2);
  gfx_slGammaKey = -1;
}
