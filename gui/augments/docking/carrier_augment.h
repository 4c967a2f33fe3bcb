#pragma once
// The carrier augment ("Augment.Carrier"): a node carried by a carrier panel
// as one of its tabs. It puts the node into a panel (a given one, a deck's
// owner or a new floating one around the node), takes it out again, drags
// it by its title bar or tab from one panel's deck into another's or tears
// it off into a panel of its own, and remembers across runs which panel it
// was in, under "PersistantData.CarrierAugment".

#include "core/containers/element_type.h"
#include "core/containers/static_stack_array.h"
#include "core/handles/typed_handle.h"
#include "gui/core/input/captures.h"
#include "gui/core/nodes/custom_data.h"
#include "gui/core/nodes/gui_augment.h"

class CCarrierCargoDeck;
class CGuiNode;
class ICarrierPanel;

class ICarrierAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; a null or foreign handle is a report and the
  // neutral answer.
  // Whether a carrier panel carries the node now.
  static BOOL IsCarried(ICarrierAugment *pca);
  static ICarrierPanel *GetCarrier(ICarrierAugment *pca);
  // Starts dragging the node between carrier panels; FALSE while any mouse
  // capture runs.
  static BOOL BeginDrag(ICarrierAugment *pca);
  // Puts the node into the panel (null: the deck's owner, or a new floating
  // panel around it) by the deck and modes; the deck it landed in, or null.
  static CCarrierCargoDeck *Carry(ICarrierAugment *pca, ICarrierPanel *pcpi, CCarrierCargoDeck *pccd, INDEX iDeckMode,
                                  CGuiNode *pgnReference, INDEX iCargoMode, BOOL bStore);
  // Takes the node out of its panel and, with update set, remembers that.
  static void RemoveFromCarrier(ICarrierAugment *pca, BOOL bUpdate);
  // Remembers the panel the node is in and its place there.
  static void StorePersistentData(ICarrierAugment *pca);
  // Carries the node as it was remembered; FALSE when nothing was.
  static BOOL RestorePersistentData(ICarrierAugment *pca);
};

class CCarrierAugment : public CGNAugment {
public:
  MD_DECLARE_TYPE()
  ICarrierPanel *gnca_pcpiCarrier = nullptr;  // null when not carried
  BOOL ca_bBarMode = FALSE;                   // for a panel it makes
  BOOL ca_bDockedResize = TRUE;               // for the dock source of a panel it makes
  ULONG ca_ulValidDockSides = 15;             // likewise

  CCarrierAugment(void);
  BOOL OnAttachedToNode(CGuiNode *pgn) override;
  void OnDetachedFromNode(CGuiNode *pgn) override;
  // A new floating panel of the identifier where the node is; null after a
  // report.
  ICarrierPanel *MakePanelAround(IDENT idPanel);
};

// The one carrier drag of the process (one mouse capture at a time).
class CCarrierAugmentMouseCapture : public CMouseCapture {
public:
  MD_DECLARE_TYPE()
  Handle<CGuiNode> camc_pgnCapturer;  // none when idle

  void OnMouse(MouseEventType met) override;
  void OnCaptureReleased(void) override;
};

// One cargo node: the panel it is in, empty when not carried.
class CCarrierTargetPData {
public:
  IDENT ctpd_idNode;          // the node's full identifier: the key
  IDENT ctpd_idCarrierPanel;  // the panel node's own identifier
};

template <> struct ContainerElementType<CCarrierTargetPData> {
  static CDataType *Get(void) { return md_pdtTypeOf<CCarrierTargetPData>; }
};

class CCarrierAugmentPData : public CCustomData {
public:
  MD_DECLARE_TYPE()
  CStaticStackArray<CCarrierTargetPData> capd_actpdTargets;  // in the order first stored; never removed

  CCarrierAugmentPData(void) { capd_actpdTargets.SetGrowStep(16); }
  CCarrierTargetPData *Find(IDENT idNode);
};

// The node's carrier augment, or null.
ICarrierAugment *guiGetCarrierAugment(CGuiNode *pgn);
// A new carrier augment on the node; a null node or one that has the
// augment is a report and null.
ICarrierAugment *guiAddCarrierAugment(CGuiNode *pgn);
// Moves every cargo node of the source panel into the destination, the
// first by the deck and deck mode, the others into its deck; the last deck
// that took one, or null.
CCarrierCargoDeck *guiMoveCarrierCargo(ICarrierPanel *pcpiSource, ICarrierPanel *pcpiDestination,
                                       CCarrierCargoDeck *pccd, INDEX iDeckMode);
