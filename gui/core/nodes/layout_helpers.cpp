/*
 * Encodes parent ratios as integer coordinate codes, centres a requested size in a node's absolute
 * box, and builds an orthographic matrix. The helpers are independent and keep no state.
 */
#include "gui/core/nodes/layout_helpers.h"

#include <cmath>

#include "gui/augments/panels/aux_nodes.h"
#include "gui/augments/panels/work_panel.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"

// The cast drops any fraction: 0.25 gives 900000 - 0.75 * 10000 = 892500.
SLONG guiEncodeRatio(FLOAT fRatio) { return SLONG(900000.0 - (1.0 - DOUBLE(fRatio)) * 10000.0); }

Box2l guiEncodeRatioBox(FLOAT fR0, FLOAT fR1, FLOAT fR2, FLOAT fR3) {
  return {guiEncodeRatio(fR0), guiEncodeRatio(fR1), guiEncodeRatio(fR2), guiEncodeRatio(fR3)};
}

Box2l guiCenterRect(SLONG slWidth, SLONG slHeight, CGuiNode *pgn) {
  if (pgn == nullptr) pgn = guiGetMainDockTarget();
  if (pgn == nullptr) pgn = guiGetMainWorkPanel();
  if (pgn == nullptr) pgn = guiGetRootNode();
  if (pgn == nullptr) return {0, 0, slWidth, slHeight};
  Box2l box;
  guiGetNodeAbsoluteBox(box, pgn);
  // Floor, not truncation, keeps the result from coming out too small: width 151 in 100 gives
  // -25.5, so -26 and a box 152 wide.
  const SLONG slDX = SLONG(std::floor((DOUBLE(box.x1 - box.x0) - slWidth) * 0.5));
  const SLONG slDY = SLONG(std::floor((DOUBLE(box.y1 - box.y0) - slHeight) * 0.5));
  return {box.x0 + slDX, box.y0 + slDY, box.x1 - slDX, box.y1 - slDY};
}

Matrix44f guiMakeOrthoProjection(FLOAT fLeft, FLOAT fRight, FLOAT fA, FLOAT fB, FLOAT fNear, FLOAT fFar) {
  Matrix44f m = {};
  m(0, 0) = 2.0f / (fRight - fLeft);
  m(0, 3) = -(fRight + fLeft) / (fRight - fLeft);
  // fA maps to +1 and fB to -1; the two must differ.
  m(1, 1) = 2.0f / (fA - fB);
  m(1, 3) = -(fA + fB) / (fA - fB);
  m(2, 2) = -2.0f / (fFar - fNear);
  m(2, 3) = -(fFar + fNear) / (fFar - fNear);
  m(3, 3) = 1.0f;
  return m;
}
