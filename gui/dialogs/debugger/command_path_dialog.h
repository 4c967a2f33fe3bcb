#pragma once
// The "Command path" dialog: a snapshot of the command router tree as the
// super router sees it, one row per router, handler and disabled or blocked
// capability, in the order a command visits them.

#include "gui/dialogs/common/dialog.h"

class CBaseControl;
class CCommandRouter;
class CTreeGridNode;

class CCommandPathDlg : public CDialog {
public:
  ~CCommandPathDlg(void) override;
  BOOL BuildContents(void) override;
  // The host ended: the singleton lets go, so the dialog goes with it.
  BOOL OnTerminate(void) override;
};

// Adds the rows of the router and everything below it under the parent
// row (null: a root row).
void guiAddRouterRows(CBaseControl *pbcGrid, CTreeGridNode *ptgnParent, CCommandRouter *pcr, IDENT idType,
                      INDEX iPriority);

// The command callback: closes the open dialog, else opens a fresh one and
// runs it modally. Answers TRUE.
ULONG guiToggleCommandPathDlg(void *pvContext);
// The open dialog, or null.
CCommandPathDlg *guiGetCommandPathDlg(void);
