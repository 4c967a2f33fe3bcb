#pragma once
// Activation ("Augment.Activation"): in each activation group
// ("ActivationGroup.FocusedControl", "ActivationGroup.ActivePanel", ...) at
// most one node of the whole GUI is active. A node takes part in groups
// through its activation augment, which lists them with their options and
// names one its default group. The augment deactivates its node when the
// node terminates, hides or is locked, asks for activation when the node
// gains the hover (in hover-activated groups), proposes the node on a mouse
// press, and raises the node's sibling priority while it is active.
// The request engine itself lives in activation_requests.h.

#include "core/containers/element_type.h"
#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "gui/core/nodes/gui_augment.h"

class CGuiNode;

// One group of one node.
class CActivationGroup {
public:
  IDENT ag_idGroup;
  BOOL ag_bState = FALSE;              // this node is the group's active node
  BOOL ag_bAutoActivate = TRUE;        // takes part in propagation and history
  BOOL ag_bAutoDeactivate = TRUE;      // loses the group when a pass does not reach it
  BOOL ag_bHierarchyOnly = FALSE;      // never recorded in the history
  BOOL ag_bMouseAutoActivate = TRUE;   // a button press proposes the node
  BOOL ag_bHoverAutoActivate = FALSE;  // gaining the hover asks for activation
  BOOL ag_bActivationGrip = FALSE;     // while active, hovering others does not take the group
  INDEX ag_iPriorityBoost = 0;         // added to the sibling priority while active
};

// A node of a group: the queue, the proposals, the history, and the node a
// node remembers as last active below it.
class CNodeToActivate {
public:
  IDENT nta_idGroup;
  ULONG nta_hgnNode = 0;  // weak handle; 0 for none
};

// The group's record in the global table.
class CActiveNode {
public:
  IDENT an_idGroup;
  ULONG an_ulActivationAge = 0;
  ULONG an_hgnNode = 0;  // weak handle; 0 when the group has no active node
};

template <> struct ContainerElementType<CActivationGroup> {
  static CDataType *Get(void) { return md_pdtTypeOf<CActivationGroup>; }
};
template <> struct ContainerElementType<CNodeToActivate> {
  static CDataType *Get(void) { return md_pdtTypeOf<CNodeToActivate>; }
};
template <> struct ContainerElementType<CActiveNode> {
  static CDataType *Get(void) { return md_pdtTypeOf<CActiveNode>; }
};

class IActivationAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; a null or foreign handle is a report and the
  // neutral answer. The empty group stands for the default group where the
  // operation says "group (may be empty)"; a group the augment lacks is a
  // report (once per operation) and changes nothing.
  // A group held already is refused; the global table gets a record for a
  // group it has not seen.
  static void AddGroup(IActivationAugment *paa, IDENT idGroup, BOOL bMakeDefault);
  static IDENT GetDefaultGroup(IActivationAugment *paa);
  // Group may be empty; FALSE when the augment lacks it (no report).
  static BOOL IsActiveInGroup(IActivationAugment *paa, IDENT idGroup);
  // Group may be empty.
  static void RequestActivation(IActivationAugment *paa, IDENT idGroup);
  // Group may be empty: every history entry of this node in it goes.
  static void ForgetHistory(IActivationAugment *paa, IDENT idGroup);
  static void SetAutoActivate(IActivationAugment *paa, IDENT idGroup, BOOL b);
  static void SetHierarchyOnly(IActivationAugment *paa, IDENT idGroup, BOOL b);
  static void SetHoverAutoActivate(IActivationAugment *paa, IDENT idGroup, BOOL b);
  static void SetActivationGrip(IActivationAugment *paa, IDENT idGroup, BOOL b);
  static void SetPriorityBoost(IActivationAugment *paa, IDENT idGroup, INDEX iBoost);
  static BOOL GetAutoActivate(IActivationAugment *paa, IDENT idGroup);
  static BOOL GetAutoDeactivate(IActivationAugment *paa, IDENT idGroup);
  static BOOL GetActivationGrip(IActivationAugment *paa, IDENT idGroup);

  // Through the handle, for callers holding one.
  void RequestActivation(IDENT idGroup) { RequestActivation(this, idGroup); }
};

class CActivationAugment : public CGNAugment {
public:
  MD_DECLARE_TYPE()
  IDENT aa_idDefaultGroup;
  CStaticStackArray<CActivationGroup> aa_aagGroups;  // in the order added; never removed
  CStaticStackArray<CNodeToActivate> aa_ntaActive;   // per group, the descendant last active

  CActivationAugment(void);
  // A group still active here is named in a warning: its node lost the
  // augment without being deactivated.
  ~CActivationAugment(void) override;
  BOOL OnAttachedToNode(CGuiNode *pgn) override;
  void OnDetachedFromNode(CGuiNode *pgn) override;

  // The group's record (the empty identifier: the default group), or null.
  // A pointer into the array: any message sent may move it.
  CActivationGroup *FindGroup(IDENT idGroup);
  // The identifier the empty one stands for.
  IDENT ResolveGroup(IDENT idGroup) const { return idGroup == IDENT() ? aa_idDefaultGroup : idGroup; }
};

// The node's activation augment, or null.
IActivationAugment *guiGetActivationAugment(CGuiNode *pgn);
// The node's activation augment, made first when it has none; a null node
// or a failed creation is a report and null.
IActivationAugment *guiAddActivationAugment(CGuiNode *pgn);
// The implementation behind the node's activation augment, or null.
CActivationAugment *guiGetActivationAugmentImpl(CGuiNode *pgn);
// FALSE when the node has no activation augment.
BOOL guiIsNodeActiveInGroup(CGuiNode *pgn, IDENT idGroup);
// Shows or removes the preview borders around the active nodes.
void guiToggleActiveNodePreview(void);
