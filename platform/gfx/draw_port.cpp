/*
 * Implements the rectangles that drawing is confined to and the stack that makes them current and
 * puts them back. A port starts as a whole canvas or is cut from a parent by InitSubPort, which
 * works in canvas pixels and keeps the scissor inside the parent's. gfxBeginDrawPort saves the
 * current port and matrices, then switches; gfxEndDrawPort pops them again, so the two must nest
 * in strict pairs. The current port and its matrices are globals shared with the rest of the
 * graphics code.
 */
#include "platform/gfx/draw_port.h"

#include <algorithm>
#include <cstdint>

#include <zlib.h>

#include "core/containers/static_stack_array.h"
#include "core/math/projection.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/gfx_state.h"

namespace {
// Holds a bare pointer to the port, not a copy, so a pushed port must still exist when its entry
// is popped.
struct DrawPortStackEntry {
  CDrawPort *dse_pdp;
  Matrix34f dse_mModel;
  Matrix34f dse_mView;
  Matrix44f dse_mProjection;
};

// Built on first use, so it does not depend on the order in which globals are initialised.
CStaticStackArray<DrawPortStackEntry> &Stack(void) {
  static CStaticStackArray<DrawPortStackEntry> s_aStack = [] {
    CStaticStackArray<DrawPortStackEntry> a;
    a.SetGrowStep(16);
    return a;
  }();
  return s_aStack;
}

PIX Clamp(PIX pix, PIX pixMin, PIX pixMax) { return std::min(std::max(pix, pixMin), pixMax); }

// Fixes the byte order, so GetStateCRC does not depend on that of the machine.
void StoreBigEndian(UBYTE *pub, ULONG ul) {
  pub[0] = UBYTE(ul >> 24);
  pub[1] = UBYTE(ul >> 16);
  pub[2] = UBYTE(ul >> 8);
  pub[3] = UBYTE(ul);
}
}  // namespace

CDrawPort::CDrawPort(CCanvas *pcv) : dp_pcvCanvas(pcv) {
  dp_pixRight = dp_pixScissorRight = pcv != nullptr ? pcv->cv_pixWidth : 0;
  dp_pixBottom = dp_pixScissorBottom = pcv != nullptr ? pcv->cv_pixHeight : 0;
}

CDrawPort::~CDrawPort(void) {
  // Otherwise the global would point to a destroyed port. Temporaries and copies have addresses of
  // their own, so destroying one leaves the current port alone.
  if (gfx_pdpCurrent == this) {
    gfx_pdpCurrent = nullptr;
    gfx_ulDrawPortCRC = 0;
  }
  dp_pcvCanvas = nullptr;
}

void *CDrawPort::operator new(size_t size) { return memAllocate(size, mdGetType<CDrawPort>()); }

void CDrawPort::operator delete(void *pv) {
  if (pv == nullptr) return;
  memAccountFree(pv, mdGetType<CDrawPort>());
  memFree(pv);
}

void CDrawPort::Clear(void) { *this = CDrawPort(); }

namespace {
// The rectangle becomes the box widened to hold the scissor.
void WidenToScissor(CDrawPort &dp, PIX pixX0, PIX pixY0, PIX pixX1, PIX pixY1) {
  dp.dp_pixLeft = std::min(pixX0, dp.dp_pixScissorLeft);
  dp.dp_pixTop = std::min(pixY0, dp.dp_pixScissorTop);
  dp.dp_pixRight = std::max(pixX1, dp.dp_pixScissorRight);
  dp.dp_pixBottom = std::max(pixY1, dp.dp_pixScissorBottom);
}
}  // namespace

CDrawPort &CDrawPort::InitSubPort(const CDrawPort &dpParent, PIX pixX0, PIX pixY0, PIX pixX1, PIX pixY1) {
  *this = dpParent;
  // Sorts the corners and moves them into canvas pixels. With the parent's left at 100 and its
  // scissor at 100..300, x from 250 to 150 becomes the box 250..350, the scissor 250..300 and a
  // width of 100.
  const PIX pixBoxX0 = std::min(pixX0, pixX1) + dpParent.dp_pixLeft;
  const PIX pixBoxX1 = std::max(pixX0, pixX1) + dpParent.dp_pixLeft;
  const PIX pixBoxY0 = std::min(pixY0, pixY1) + dpParent.dp_pixTop;
  const PIX pixBoxY1 = std::max(pixY0, pixY1) + dpParent.dp_pixTop;
  // Read into locals before this port's scissor is written, so a port may also be its own parent.
  const PIX pixL = dpParent.dp_pixScissorLeft, pixR = dpParent.dp_pixScissorRight;
  const PIX pixT = dpParent.dp_pixScissorTop, pixB = dpParent.dp_pixScissorBottom;
  dp_pixScissorLeft = Clamp(pixBoxX0, pixL, pixR);
  dp_pixScissorRight = std::max(Clamp(pixBoxX1, pixL, pixR), dp_pixScissorLeft);
  dp_pixScissorTop = Clamp(pixBoxY0, pixT, pixB);
  dp_pixScissorBottom = std::max(Clamp(pixBoxY1, pixT, pixB), dp_pixScissorTop);
  WidenToScissor(*this, pixBoxX0, pixBoxY0, pixBoxX1, pixBoxY1);
  return *this;
}

CDrawPort &CDrawPort::InitSubPortFromBox(const CDrawPort &dpParent, const Box2l &box) {
  return InitSubPort(dpParent, box.x0, box.y0, box.x1, box.y1);
}

void CDrawPort::SetContentRect(PIX pixX0, PIX pixY0, PIX pixX1, PIX pixY1) {
  // With the left edge and scissor at 100..300, content from -50 to 250 becomes 50..350: the
  // origin moves 50 pixels left while the visible part stays 100..300.
  WidenToScissor(*this, pixX0 + dp_pixLeft, pixY0 + dp_pixTop, pixX1 + dp_pixLeft, pixY1 + dp_pixTop);
}

ULONG CDrawPort::GetStateCRC(void) const {
  // The canvas's address folded to 32 bits: the checksum only tells, within
  // one run, that a port equals the one last applied.
  const uint64_t ullCanvas = reinterpret_cast<uintptr_t>(dp_pcvCanvas);
  const ULONG aulFields[9] = {
      ULONG(ullCanvas >> 32) ^ ULONG(ullCanvas),
      ULONG(dp_pixLeft),
      ULONG(dp_pixTop),
      ULONG(dp_pixRight),
      ULONG(dp_pixBottom),
      ULONG(dp_pixScissorLeft),
      ULONG(dp_pixScissorTop),
      ULONG(dp_pixScissorRight),
      ULONG(dp_pixScissorBottom),
  };
  UBYTE aub[36];
  for (INDEX i = 0; i < 9; i++) StoreBigEndian(aub + 4 * i, aulFields[i]);
  return ULONG(crc32(crc32(0L, Z_NULL, 0), aub, sizeof(aub)));
}

CDrawPort gfxGetCanvasDrawPort(CCanvas *pcv) {
  if (pcv == nullptr || pcv->cv_pdpDrawPort == nullptr) return CDrawPort();
  return *pcv->cv_pdpDrawPort;
}

void gfxPushDrawPortState(void) {
  DrawPortStackEntry &dse = Stack().Push();
  dse.dse_pdp = gfx_pdpCurrent;
  // Without a current port the matrices are left unset, and the pop does not read them either.
  if (gfx_pdpCurrent != nullptr) {
    dse.dse_mModel = gfx_mModel;
    dse.dse_mView = gfx_mView;
    dse.dse_mProjection = gfx_mProjection;
  }
}

void gfxPopDrawPortState(void) {
  CStaticStackArray<DrawPortStackEntry> &aStack = Stack();
  if (aStack.Count() == 0) {
    gfxSetDrawPort(nullptr);
    return;
  }
  const DrawPortStackEntry dse = aStack[aStack.Count() - 1];
  // The port is set before the matrices, so the saved matrices are the ones that stand at the end.
  gfxSetDrawPort(dse.dse_pdp);
  if (gfx_pdpCurrent != nullptr) {
    gfx_mModel = dse.dse_mModel;
    gfx_vModelPosition = gfx_mModel.Column(3);
    gfx_mView = dse.dse_mView;
    // The view matrix maps world to viewer, so the viewer's place is the translation of its
    // inverse: a view that only moves by (0, 0, -5) gives (0, 0, 5).
    gfx_vViewerPosition = mthInvertRigidMatrix34(gfx_mView).Column(3);
    gfx_ftAPI.SetProjection(&dse.dse_mProjection);
    gfx_ulMatrixFlags = 0;
  }
  aStack.RemoveAt(aStack.Count() - 1);
}

void gfxBeginDrawPort(CDrawPort *pdp, BOOL bPixelProjection) {
  // Must come before the switch, or the end would return to the new port instead of the caller's.
  gfxPushDrawPortState();
  gfxSetDrawPort(pdp);
  if (bPixelProjection) gfxSetPixelProjection();
}

void gfxEndDrawPort(void) { gfxPopDrawPortState(); }

void gfxSetPixelProjection(void) {
  const CDrawPort *pdp = gfx_pdpCurrent;
  if (pdp == nullptr) return;
  const Matrix44f m = mthOrthoProjection(0.0f, FLOAT(pdp->GetWidth()), 0.0f, FLOAT(pdp->GetHeight()), 0.0f, -1.0f);
  gfx_ftAPI.SetProjection(&m);
  // With identity model and view, vertex coordinates reach the projection unchanged as pixels.
  gfx_mModel = MTH_IDENTITY34;
  gfx_mView = MTH_IDENTITY34;
  gfx_vModelPosition = {0, 0, 0};
  gfx_vViewerPosition = {0, 0, 0};
  gfx_ulMatrixFlags = 0;
}

// Drops the entries without restoring any of them; the current port and matrices stay as they are.
void gfxEmptyDrawPortStack(void) {
  CStaticStackArray<DrawPortStackEntry> &aStack = Stack();
  while (aStack.Count() > 0) aStack.RemoveAt(aStack.Count() - 1);
}

INDEX gfxGetDrawPortStackDepth(void) { return Stack().Count(); }

// Pops one entry, so there must be exactly one such object for each begun port.
CScriptCurrentDrawPort::~CScriptCurrentDrawPort(void) { gfxEndDrawPort(); }

MD_DECLARATIONS(Engine) {
  MD_STRUCT(CDrawPort, 1)
  MD_END_CLASS()
  MD_STRUCT(CScriptCurrentDrawPort, 1)
  MD_END_CLASS()
}
