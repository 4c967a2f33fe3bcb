#pragma once
// Selection ("Augment.Selection"): the selection groups a node is selected
// in ("SelectionGroup.Default", "SelectionGroup.SelectedControl", ...). A node
// counts as selected while it is selected in at least one group. Every change
// tells the node "Message.NodeSelected" or "Message.NodeDeselected" with the
// group's name as argument 0 and repaints it; optionally the node is selected
// in the default group while the mouse hovers over it.

#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "gui/core/nodes/gui_augment.h"

class CGuiNode;

class ISelectionAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; a null or foreign handle is a report and the
  // neutral answer. Selecting twice in a group, deselecting from a group the
  // node is not in, or enabling hover selection twice is a report and sends
  // nothing.
  static BOOL IsSelected(ISelectionAugment *psa);
  static INDEX GetGroupCount(ISelectionAugment *psa);
  static BOOL IsSelectedInGroup(ISelectionAugment *psa, IDENT idGroup);
  static void SelectInGroup(ISelectionAugment *psa, IDENT idGroup);
  static void DeselectInGroup(ISelectionAugment *psa, IDENT idGroup);
  static void EnableAutoSelect(ISelectionAugment *psa);
};

class CSelectionAugment : public CGNAugment {
public:
  MD_DECLARE_TYPE()
  BOOL sa_bAutoSelect = FALSE;                   // the hover subscriptions exist
  CStaticStackArray<IDENT> sa_aidGroupSelected;  // each group once, unordered

  CSelectionAugment(void);
  // The hover subscriptions call this augment: they leave with it.
  void OnDetachedFromNode(CGuiNode *pgn) override;

  INDEX FindGroup(IDENT idGroup) const;
  void Select(IDENT idGroup);
  void Deselect(IDENT idGroup);
};

ISelectionAugment *guiGetSelectionAugment(CGuiNode *pgn);
// A null node or one that has a selection augment is a report and null.
ISelectionAugment *guiAddSelectionAugment(CGuiNode *pgn);
