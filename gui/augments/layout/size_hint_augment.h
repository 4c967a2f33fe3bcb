#pragma once
// The size-hint augment ("Augment.SizeHint"): how much of its parent's
// length a node takes among its siblings laid out by composed coordinates:
// a fixed number of pixels, or a weight in the share of what the fixed
// siblings leave. Siblings without a hint are left to the automatic layout.

#include "gui/core/nodes/gui_augment.h"

class CGuiNode;

enum SizeHintType : SLONG {
  SHT_FIXED = 0,
  SHT_WEIGHTED = 1,
  SHT_AUTO = 2,
};

class ISizeHintAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; a null or foreign handle is a report and the
  // neutral answer (-1 for the getters).
  // The stored weight stays.
  static void SetFixed(ISizeHintAugment *psha, SLONG slPixels);
  // The stored size stays.
  static void SetWeighted(ISizeHintAugment *psha, FLOAT fWeight);
  static SizeHintType GetType(ISizeHintAugment *psha);
  // A hint that is not fixed: a report and 0.
  static SLONG GetFixedSize(ISizeHintAugment *psha);
  // A hint that is not weighted: a report and 0.
  static FLOAT GetWeight(ISizeHintAugment *psha);

  // Through the handle, for the core's layout.
  SizeHintType GetType(void) { return GetType(this); }
  SLONG GetFixedSize(void) { return GetFixedSize(this); }
  FLOAT GetWeight(void) { return GetWeight(this); }
};

class CSizeHintAugment : public CGNAugment {
public:
  MD_DECLARE_TYPE()
  SizeHintType sha_shtType = SHT_FIXED;
  SLONG sha_slFixedSize = 0;
  FLOAT sha_fWeightSize = 0.0f;

  CSizeHintAugment(void);
};

// The node's "Augment.SizeHint" augment, or null.
ISizeHintAugment *guiGetSizeHintAugment(CGuiNode *pgn);
// A fixed hint of the pixels; a null node or one that has a hint is a report
// and null.
ISizeHintAugment *guiAddSizeHintAugment(CGuiNode *pgn, SLONG slPixels);
// A weighted sibling's share of what the fixed siblings leave, cut to whole
// pixels; a total weight of 0 shares nothing.
SLONG guiGetSizeHintShare(FLOAT fWeight, FLOAT fTotalWeight, SLONG slRemaining);
