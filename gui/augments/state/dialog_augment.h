#pragma once
// The dialog augment ("Augment.Dialog"): ties a host node to the dialog that
// built it, holding a counted reference so the dialog lives as long as its
// host and can be found from the node.

#include "core/objects/ptr.h"
#include "gui/dialogs/common/dialog.h"
#include "gui/core/nodes/gui_augment.h"

class IDialogAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
  // A bad handle, a null dialog or a second dialog is a report; the first
  // dialog stays.
  static void SetDialog(IDialogAugment *pda, CDialog *pdlg);
};

class CDialogAugment : public CGNAugment {
public:
  MD_DECLARE_TYPE()
  Ptr<CDialog> da_pdlgDialog;  // released with the augment

  CDialogAugment(void);
};

IDialogAugment *guiGetDialogAugment(CGuiNode *pgn);
// A null node or one that has a dialog augment is a report and null.
IDialogAugment *guiAddDialogAugment(CGuiNode *pgn, CDialog *pdlg);
