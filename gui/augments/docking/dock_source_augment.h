#pragma once
// The dock source augment ("Augment.DockSource"): a node that can be docked
// to a dock target and float again. Dragged (by its title bar) to within 10
// pixels of an edge of a dock target it docks there; dragged away from its
// target it floats under the cursor; floating, it moves with the mouse. Which
// target it is docked to is remembered across runs in the preserved data,
// under "PersistantData.DockSource".

#include "core/containers/element_type.h"
#include "core/containers/static_stack_array.h"
#include "core/handles/typed_handle.h"
#include "core/math/vector.h"
#include "gui/core/input/captures.h"
#include "gui/core/nodes/custom_data.h"
#include "gui/core/nodes/gui_augment.h"

class CGuiNode;
class IDockTargetAugment;

class IDockSourceAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; a null or foreign handle is a report and the
  // neutral answer (GetTargetNode answers null without a report).
  // Undocks the node; floating, a report.
  static void Undock(IDockSourceAugment *pdsa);
  // The node of the dock target the node is docked to; null when floating.
  static CGuiNode *GetTargetNode(IDockSourceAugment *pdsa);
  // Bits 1 << GNodeSide of the sides the node may be docked to.
  static void SetValidDockSides(IDockSourceAugment *pdsa, ULONG ulSides);
  static ULONG GetValidDockSides(IDockSourceAugment *pdsa);
  // Whether the node's dock panel gets an edge to resize it.
  static void SetDockedResize(IDockSourceAugment *pdsa, BOOL bResize);
  static BOOL GetDockedResize(IDockSourceAugment *pdsa);
  // Starts dragging the node to dock it or float it; FALSE while another
  // mouse capture runs.
  static BOOL BeginDrag(IDockSourceAugment *pdsa);
  // Remembers the target the node is docked to, or its placement floating.
  static void StorePersistentData(IDockSourceAugment *pdsa);
  // Docks or floats the node as it was remembered; FALSE when nothing was.
  static BOOL RestorePersistentData(IDockSourceAugment *pdsa);
};

class CDockSourceAugment : public CGNAugment {
public:
  MD_DECLARE_TYPE()
  Handle<IDockTargetAugment> dsa_dtaiTarget;  // none while floating
  BOOL dsa_bDockedResize = TRUE;
  ULONG dsa_ulValidDockSides = 15;

  CDockSourceAugment(void);
  BOOL OnAttachedToNode(CGuiNode *pgn) override;
  void OnDetachedFromNode(CGuiNode *pgn) override;
};

// The one drag of docking for the process (one mouse capture at a time).
class CDockSourceAugmentMouseCapture : public CMouseCapture {
public:
  MD_DECLARE_TYPE()
  Handle<CGuiNode> dsamc_pgnCapturer;  // none when idle

  void OnMouse(MouseEventType met) override;
  void OnCaptureReleased(void) override;
};

// One dockable node: the target it is docked to, empty floating.
class CNodeDockTargetPData {
public:
  IDENT ndtpd_idIdentifier;  // the node's full identifier: the key
  IDENT ndtpd_idTarget;      // the target's full identifier
};

template <> struct ContainerElementType<CNodeDockTargetPData> {
  static CDataType *Get(void) { return md_pdtTypeOf<CNodeDockTargetPData>; }
};

class CDockSourcePData : public CCustomData {
public:
  MD_DECLARE_TYPE()
  CStaticStackArray<CNodeDockTargetPData> dspd_andtpdTargets;  // in the order first stored

  CDockSourcePData(void) { dspd_andtpdTargets.SetGrowStep(16); }
  CNodeDockTargetPData *Find(IDENT idIdentifier);
};

// The node's dock source augment, or null.
IDockSourceAugment *guiGetDockSourceAugment(CGuiNode *pgn);
// A new dock source augment on the node; a null node or one that has the
// augment is a report and null.
IDockSourceAugment *guiAddDockSourceAugment(CGuiNode *pgn);
// Hangs a node that has just come loose (undocked, torn off) under the
// cursor, in root coordinates: as large as it is, centred across the cursor,
// its top a little above it, so that the drag goes on holding its top edge.
void guiHangNodeUnderCursor(CGuiNode *pgn, const Vector2l &vCursor);
// The capture of the docking drag while the GUI runs, else null.
CDockSourceAugmentMouseCapture *guiGetDockSourceMouseCapture(void);
