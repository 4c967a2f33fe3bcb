/*
 * Draws a matrix's three axes as solid lines of one colour; scaled columns lengthen their lines
 * accordingly.
 */
#include "platform/gfx/placement_marker.h"

#include "platform/gfx/draw_2d.h"

void gfuDrawPlacementMarker(const Matrix34f &m, FLOAT fLength, COLOR col) {
  const Vector3f vOrigin = m.Column(3);
  for (INDEX iAxis = 0; iAxis < 3; iAxis++) {
    gfuDrawLine(vOrigin, vOrigin + m.Column(iAxis) * fLength, col, GFU_SOLID);
  }
}
