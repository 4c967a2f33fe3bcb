#pragma once
// The dock target augment ("Augment.DockTarget"): a node that docks other
// nodes along its four sides. Each docked node lives in a dock panel, a
// strip of the target along its side, optionally with an extender on the
// panel's inner edge to resize it; the augment keeps per side the docked
// nodes with their former parent and placement, so that undocking puts them
// back. The side, size and order of docked nodes are kept in the preserved
// data under the target's full identifier.

#include "core/containers/element_type.h"
#include "core/containers/static_stack_array.h"
#include "core/handles/typed_handle.h"
#include "gui/core/nodes/custom_data.h"
#include "gui/core/nodes/gui_augment.h"
#include "gui/core/nodes/node_coords.h"

class CGuiNode;
class IDockPanel;
class IExtenderNode;

// One docked node.
class CDockedNode {
public:
  IDockPanel *dn_pdpiDockPanel = nullptr;
  Handle<CGuiNode> dn_hgnNode;
  Handle<CGuiNode> dn_hgnParent;  // the parent before docking
  CGNodeRect dn_rcOldPlacement;   // the placement before docking
  IExtenderNode *dn_peniExtender = nullptr;
};

class CDockNodeList {
public:
  CStaticStackArray<CDockedNode> dnl_adnNodes;  // in the order of docking
  CDockNodeList(void) { dnl_adnNodes.SetGrowStep(16); }
};

// One remembered docked node of a target.
class CNodeDockSourcePData {
public:
  IDENT ndspd_idIdentifier;  // the docked node's full identifier
  SLONG ndspd_slSize = 0;    // its panel's thickness
  GNodeSide ndspd_gnsSide = GNS_LEFT;
};

template <> struct ContainerElementType<CNodeDockSourcePData> {
  static CDataType *Get(void) { return md_pdtTypeOf<CNodeDockSourcePData>; }
};

// A target's remembered docked nodes, in the order of their panels.
class CDockTargetPData : public CCustomData {
public:
  MD_DECLARE_TYPE()
  CStaticStackArray<CNodeDockSourcePData> dtpd_andspdSources;

  CDockTargetPData(void) { dtpd_andspdSources.SetGrowStep(16); }
  // The index of the identifier's record, or -1.
  INDEX Find(IDENT idIdentifier) const;
};

class IDockTargetAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; a null or foreign handle is a report.
  // Rewrites the node's record: at its panel's place among the remembered
  // ones when it is docked here, none when it is not.
  static void SaveDockedNode(IDockTargetAugment *pdta, CGuiNode *pgn);
  // Docks the node again as remembered; FALSE when nothing usable was.
  static BOOL RestoreDockedNode(IDockTargetAugment *pdta, CGuiNode *pgn);
};

class CDockTargetAugment : public CGNAugment {
public:
  MD_DECLARE_TYPE()
  CDockNodeList gndta_Lists[4];  // by GNodeSide

  CDockTargetAugment(void);
  BOOL OnAttachedToNode(CGuiNode *pgn) override;
  void OnDetachedFromNode(CGuiNode *pgn) override;

  // The side whose list holds the node, or -1; the index in that list.
  INDEX FindNode(CGuiNode *pgn, INDEX &iIndex) const;
  // The record whose panel or extender is the node, or null.
  CDockedNode *FindByPanel(CGuiNode *pgnPanel);
  CDockedNode *FindByExtender(CGuiNode *pgnExtender);
  void Dock(CGuiNode *pgn, GNodeSide gns, CGuiNode *pgnBefore, BOOL bPersist);
  void Undock(CGuiNode *pgn);
  void Save(CGuiNode *pgn);
  BOOL Restore(CGuiNode *pgn);
};

IDockTargetAugment *guiGetDockTargetAugment(CGuiNode *pgn);
// A null node or one that has the augment is a report and null.
IDockTargetAugment *guiAddDockTargetAugment(CGuiNode *pgn);

// Docks the node at the side of the target, its panel just before the panel
// of the node before when one is given, and remembers it when asked to.
void guiDockNode(CGuiNode *pgnTarget, CGuiNode *pgn, GNodeSide gns, CGuiNode *pgnBefore, BOOL bPersist);
// Puts the node back under its former parent, as thick as its panel was.
void guiUndockNode(CGuiNode *pgn);
// The panel the node is docked in, or null.
IDockPanel *guiGetNodeDockPanel(CGuiNode *pgn);
// The side (GNodeSide) of its dock target whose list holds the node, or -1.
INDEX guiGetNodeDockSide(CGuiNode *pgn);
