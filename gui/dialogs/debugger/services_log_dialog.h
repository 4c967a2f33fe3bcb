#pragma once
// The services log viewer: how the services were started and stopped, as a
// nested view of the begin and end blocks, as plain log lines, and the
// journal of the run levels each group reached. It shows what an installed
// service log recorded (none by default). Modeless; goes with its window.
// GUI thread only.

#include "gui/dialogs/common/dialog.h"

class CBaseControl;
class CTreeGridNode;
struct CServiceLogEntry;

class CServiceLogDlg : public CDialog {
public:
  MD_DECLARE_TYPE()
  ~CServiceLogDlg(void) override;
  BOOL BuildContents(void) override;
  // The host ended: the service's handle lets go.
  BOOL OnTerminate(void) override;
};

// Adds the rows of the block that starts at the entry under the parent row
// (null: root rows); the entry after the block, or null at the log's end.
const CServiceLogEntry *guiAddServiceEvents(CBaseControl *pbcGrid, CTreeGridNode *ptgnParent,
                                            const CServiceLogEntry *psle);

// The open viewer, or null.
CServiceLogDlg *guiGetServicesLog(void);
// The command callback. Answers TRUE.
ULONG guiToggleServicesLog(void *pvContext);
