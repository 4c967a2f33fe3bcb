#pragma once
// The master augment ("Augment.Master"): links a node to a master node that
// is not its parent, as a popup belongs to the control that opened it.
// Activation and modal runs treat a node as belonging to another when that
// other is reached from it through masters first, then parents.

#include "gui/core/nodes/gui_augment.h"

class CGuiNode;

class IMasterAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; a null or foreign handle is a report and the
  // neutral answer. Null stores no master.
  static void SetMaster(IMasterAugment *pma, CGuiNode *pgnMaster);
  // Null when there is none or it was freed.
  static CGuiNode *GetMaster(IMasterAugment *pma);
};

class CMasterAugment : public CGNAugment {
public:
  MD_DECLARE_TYPE()
  ULONG ma_hgnMaster = 0;  // weak handle; 0: no master

  CMasterAugment(void);
};

IMasterAugment *guiGetMasterAugment(CGuiNode *pgn);
// A null node or one that has a master augment is a report and null.
IMasterAugment *guiAddMasterAugment(CGuiNode *pgn);
// The master of the node's master augment; null without one.
CGuiNode *guiGetNodeMaster(CGuiNode *pgn);
// Whether the candidate is the node's master or parent; with bRecursive,
// also whether it is reached from them, the master chain searched first.
BOOL guiFindMasterNode(CGuiNode *pgn, CGuiNode *pgnCandidate, BOOL bRecursive);
