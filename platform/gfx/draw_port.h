#pragma once
// Draw ports: the rectangle of a canvas that drawing goes to, with the
// origin of the drawing coordinates and the scissor outside which nothing
// is drawn; the stack that saves and restores the current port with the
// matrices; and the 2D pixel projection.

#include <cstddef>

#include "core/math/box.h"
#include "core/types.h"

class CCanvas;

// A plain record, copied freely; it refers to its canvas but does not keep
// it alive. Canvas pixels, y downward; right and bottom are exclusive.
class CDrawPort {
public:
  CCanvas *dp_pcvCanvas = nullptr;
  PIX dp_pixLeft = 0;  // drawing coordinates (0, 0) map here
  PIX dp_pixTop = 0;
  PIX dp_pixRight = 0;
  PIX dp_pixBottom = 0;
  PIX dp_pixScissorLeft = 0;
  PIX dp_pixScissorTop = 0;
  PIX dp_pixScissorRight = 0;  // never left of the scissor's left
  PIX dp_pixScissorBottom = 0;

  CDrawPort(void) = default;
  // Covers the whole canvas.
  explicit CDrawPort(CCanvas *pcv);
  CDrawPort(const CDrawPort &) = default;
  CDrawPort &operator=(const CDrawPort &) = default;
  // A current port that goes away leaves no port current.
  ~CDrawPort(void);

  // Records live in the engine heap, charged to this type.
  static void *operator new(size_t size);
  static void operator delete(void *pv);

  void Clear(void);
  // This port becomes a sub-port of the parent for a rectangle in the
  // parent's coordinates, in any corner order; its scissor is the
  // rectangle's part inside the parent's scissor (empty, on the nearest
  // edge, when nothing is inside), and the rectangle keeps its origin.
  CDrawPort &InitSubPort(const CDrawPort &dpParent, PIX pixX0, PIX pixY0, PIX pixX1, PIX pixY1);
  CDrawPort &InitSubPortFromBox(const CDrawPort &dpParent, const Box2l &box);
  // Moves the rectangle to one relative to the current origin, keeping the
  // scissor: the scrolled content of a node.
  void SetContentRect(PIX pixX0, PIX pixY0, PIX pixX1, PIX pixY1);
  // The checksum of the nine fields; meaningful within one run only.
  ULONG GetStateCRC(void) const;

  PIX GetWidth(void) const { return dp_pixRight - dp_pixLeft; }
  PIX GetHeight(void) const { return dp_pixBottom - dp_pixTop; }
};

// A copy of the canvas's own port, or a cleared port.
CDrawPort gfxGetCanvasDrawPort(CCanvas *pcv);

// Saves the current port with the model, view and projection matrices.
void gfxPushDrawPortState(void);
// Restores the last saved port and matrices; an empty stack leaves no port
// current.
void gfxPopDrawPortState(void);
// Pushes, makes the port current and, when asked, sets the pixel
// projection. Every begin is matched by one end, also on an exception.
void gfxBeginDrawPort(CDrawPort *pdp, BOOL bPixelProjection);
void gfxEndDrawPort(void);
// One unit is one pixel of the current port, y downward, z 0..1.
void gfxSetPixelProjection(void);
// At graphics shut-down; the storage stays.
void gfxEmptyDrawPortStack(void);
INDEX gfxGetDrawPortStackDepth(void);

// Held by scripts for the span in which they draw into a port begun for
// them: destroying one ends the port.
class CScriptCurrentDrawPort {
public:
  UBYTE scdp_ubReserved = 0;
  ~CScriptCurrentDrawPort(void);
};
