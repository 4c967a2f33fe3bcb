#pragma once
// The clone-offset augment ("Augment.CloneOffset"): the node follows its
// parent's physical (scroll) offset on the axes chosen, so a header scrolls
// together with the content beside it. It listens to the parent the node
// has when the augment is attached, until it is detached.

#include "gui/core/nodes/gui_augment.h"

class ICloneOffsetAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; a null or foreign handle is a report. Takes
  // effect at the parent's next offset change.
  static void SetCloneX(ICloneOffsetAugment *pcoa, BOOL bClone);
  static void SetCloneY(ICloneOffsetAugment *pcoa, BOOL bClone);
};

class CCloneOffsetAugment : public CGNAugment {
public:
  MD_DECLARE_TYPE()
  BOOL coa_bCloneX = FALSE;
  BOOL coa_bCloneY = FALSE;
  // Weak handle of the parent listened to; 0 while none.
  ULONG coa_hgnParent = 0;

  CCloneOffsetAugment(void);
  // A node without a parent is a report: there is nothing to follow.
  BOOL OnAttachedToNode(CGuiNode *pgn) override;
  void OnDetachedFromNode(CGuiNode *pgn) override;
};

ICloneOffsetAugment *guiGetCloneOffsetAugment(CGuiNode *pgn);
// A null node or one that has the augment is a report and null.
ICloneOffsetAugment *guiAddCloneOffsetAugment(CGuiNode *pgn, BOOL bCloneX, BOOL bCloneY);
