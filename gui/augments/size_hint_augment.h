#pragma once
// The size-hint augment: how a node takes part in its parent's row of
// composed cells (a fixed size, a weight of the remaining width, or none).

#include "gui/core/gui_augment.h"

class CGuiNode;

enum SizeHintType : SLONG {
  SHT_FIXED = 0,
  SHT_WEIGHTED = 1,
  SHT_AUTO = 2,
};

class ISizeHintAugment : public IGNAugment {
public:
  // An invalid handle: a code guard and -1.
  SizeHintType GetType(void);
  // Fixed size in pixels; a hint that is not fixed: a code guard and 0.
  SLONG GetFixedSize(void);
  // Weight; a hint that is not weighted: a code guard and 0.
  FLOAT GetWeight(void);
};

// The node's "Augment.SizeHint" augment, or null.
ISizeHintAugment *guiGetSizeHintAugment(CGuiNode *pgn);
