#pragma once
// The node spy ("GNode spy"): a snapshot of the GUI node tree with, for
// every node, its visible and hidden children, augments and event
// subscriptions, and a metadata view of the focused node or augment; a
// second tab shows the whole metadata of the root node. GUI thread only.

#include "gui/controls/meta/data_path_root.h"
#include "gui/dialogs/common/dialog.h"

class CBaseControl;
class CGuiNode;
class CTreeGridNode;

// A list of objects, each offered as its own data type. It holds weak
// handles: the spied nodes and augments live on (and may go) while the spy
// is open, and one that went is offered as nothing.
class CSpyObjectList : public CDataPathObjectList {
public:
  CMetaPointer GetObject(INDEX iObject) const override;
  // Appends the object's weak handle and marks the change.
  void AddSpied(CObject *pobj);
};

class CGNodeSpyDialog : public CDialog {
public:
  MD_DECLARE_TYPE()
  CSpyObjectList m_dprRootNode;
  CSpyObjectList m_dprSelection;

  ~CGNodeSpyDialog(void) override;
  BOOL BuildContents(void) override;
  // The node list's focus moved: the metadata view shows the focused row's
  // node or augment, or nothing.
  ULONG OnNodeFocused(CGuiObject *pgo);
};

// What the last spy collected.
struct GNodeSpyCounters {
  INDEX gsc_ctVisible = 0;
  INDEX gsc_ctHidden = 0;
  INDEX gsc_ctAugments = 0;
  INDEX gsc_ctSubscriptions = 0;
};
const GNodeSpyCounters &guiGetGNodeSpyCounters(void);

// Adds the row of the node (leaving out the excluded node wherever it is a
// child) and everything below it under the parent row (null: a root row).
void guiSpyAddNode(CBaseControl *pbcGrid, CTreeGridNode *ptgnParent, CGuiNode *pgn, CGuiNode *pgnExcluded);

// The command callback: a new spy, run modally. Answers TRUE.
ULONG guiOpenGNodeSpy(void *pvContext);
