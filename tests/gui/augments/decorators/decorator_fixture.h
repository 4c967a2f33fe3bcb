#pragma once
// The augment fixture with a 400 x 300 canvas of the software back end,
// cleared to 0, into which a test paints a node the way its parent's paint
// pass would, to read back the pixels a decorator or background drew.

#include "gui/core/nodes/node_functions.h"
#include "platform/gfx/canvas.h"
#include "tests/gui/augments/augment_fixture.h"

class COSWindow;

class DecoratorFixture : public AugmentFixture {
protected:
  static constexpr PIX DF_WIDTH = 400;
  static constexpr PIX DF_HEIGHT = 300;

  void SetUp(void) override;
  void TearDown(void) override;
  // Lays the tree out and paints the node into the canvas at its box in the
  // root's client space.
  void Paint(CGuiNode *pgn);
  void Clear(void);
  ULONG At(PIX x, PIX y) const;

  COSWindow *df_pwnd = nullptr;
  CCanvas *df_pcv = nullptr;
};

// The box of the object's node in the root's space, and a node's client box.
inline Box2l BoxOf(IGuiObject *pgoi) {
  Box2l box;
  guiGetNodeAbsoluteBox(box, guiGetNode(pgoi));
  return box;
}

inline Box2l ClientOf(CGuiNode *pgn) {
  Box2l box;
  guiGetNodeClientBox(box, pgn);
  return box;
}
