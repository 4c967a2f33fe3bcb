#pragma once
// The carrier panel ("Panel.Carrier"): a panel that holds nodes as cargo in
// decks lying side by side along its layout direction. Each deck is a tab
// control; each cargo node sits in a holder that is one tab's page, and
// goes back under its former parent at its former placement when it
// leaves. The panel shows itself when cargo arrives, hides when none is
// shown and, asked to, terminates when the last leaves.

#include "core/containers/dynamic_container.h"
#include "core/handles/typed_handle.h"
#include "core/math/box.h"
#include "gui/augments/panels/base_panel.h"
#include "gui/core/nodes/node_coords.h"

class IExtenderNode;
class IHolderControl;
class ITabControl;
class ITabItemControl;
class CCarrierCargoDeck;

class ICarrierPanel : public IBasePanel {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; a null or foreign handle is a report (once) and
  // the neutral answer (null, 0, -1 or FALSE).
  // Puts the node into the deck (deck mode 2), or into a new deck before
  // (0) or after (1) it, appended without one; at the reference node's tab,
  // before (cargo mode 0) or after (1) it, appended without one. The deck
  // that took it, or null.
  static CCarrierCargoDeck *AddCargo(ICarrierPanel *pcpi, CGuiNode *pgn, CCarrierCargoDeck *pccd, INDEX iDeckMode,
                                     CGuiNode *pgnReference, INDEX iCargoMode);
  // Puts the node back under its former parent at its former placement.
  static void RemoveCargo(ICarrierPanel *pcpi, CGuiNode *pgn, BOOL bCloseWhenEmpty);
  // Remember, and put back, where the node sits, across runs.
  static void StoreCargoPlacement(ICarrierPanel *pcpi, CGuiNode *pgn);
  static BOOL RestoreCargoPlacement(ICarrierPanel *pcpi, CGuiNode *pgn);
  // In bar mode the panel neither gives nor takes cargo by dragging, and
  // its new decks hide their tab bars.
  static void SetBarMode(ICarrierPanel *pcpi, BOOL bBarMode);
  static INDEX GetDeckCount(ICarrierPanel *pcpi);
  // The deck at the index, or null.
  static CCarrierCargoDeck *GetDeck(ICarrierPanel *pcpi, INDEX iDeck);
  // The index of the deck holding the node, or -1.
  static INDEX GetDeckIndexOfNode(ICarrierPanel *pcpi, CGuiNode *pgn);
  // Docked at the left or right the decks stack; at the top or bottom they
  // lie side by side; otherwise the panel's own alignment.
  static GNodeDirection GetDirection(ICarrierPanel *pcpi);
  // Whether the panel takes cargo from another panel, and gives its own.
  static BOOL CanReceiveCargo(ICarrierPanel *pcpi);
  static BOOL CanReleaseCargo(ICarrierPanel *pcpi);
};

// One cargo node; owned by its deck.
class CCarrierPanelCargo : public CObject {
public:
  MD_DECLARE_TYPE()
  BOOL cpc_bVisible = TRUE;
  Vector2l cpc_vSize = {SLONG(0x80000000u), SLONG(0x80000000u)};  // the panel's size at the node's last resize
  Handle<CGuiNode> cpc_hgnNode;
  IHolderControl *cpc_phciHolder = nullptr;  // the node's tab page
  Handle<CGuiNode> cpc_hgnParent;            // before it became cargo
  CGNodeRect cpc_rcOldPlacement;             // before it became cargo

  IGuiNode *Page(void);
};

// One deck: a tab control of the panel; owned by its panel, alive from its
// first cargo to the removal of its last.
class CCarrierCargoDeck : public CObject {
public:
  MD_DECLARE_TYPE()
  IDENT ccd_idIdentifier;
  FLOAT ccd_fSizeWeight = 1.0f;
  FLOAT ccd_fSizeWeightN = 0.0f;  // the weight over the sum of the shown decks'
  ITabControl *ccd_ptciHolder = nullptr;
  IExtenderNode *ccd_peniExtender = nullptr;  // the bar at the far edge; none for the last shown deck
  ICarrierPanel *ccp_pcpiOwner = nullptr;
  CDynamicContainer<CCarrierPanelCargo> ccd_ccpcCargo;  // in tab order; owned

  CCarrierCargoDeck(void) { ccd_ccpcCargo.SetGrowStep(16); }
  ~CCarrierCargoDeck(void) override;
  CGuiNode *TabNode(void);
  // The cargo of the node, or null.
  CCarrierPanelCargo *FindCargo(CGuiNode *pgn);
  INDEX CountShownCargo(void);
};

class CCarrierPanel : public CBasePanel {
public:
  MD_DECLARE_TYPE()
  BOOL cp_bBarMode = FALSE;
  BOOL cp_bModifying = FALSE;  // the panel itself switches a tab: no activation follows
  GNodeDirection cp_gndAlignent = GND_HORIZONTAL;
  CDynamicContainer<CCarrierCargoDeck> cp_ccpcdDecks;  // in layout order; owned
  CDynamicContainer<CGuiNode> cp_cgnLastActive;        // most recently activated last

  CCarrierPanel(void);
  ~CCarrierPanel(void) override;
  BOOL HandleMessage(IDENT idMessage) override;
  BOOL OnPreTerminate(void) override;
  void GetDesiredSize(Vector2l &vOut) override;
  BOOL OnClose(void) override;

  ICarrierPanel *Interface(void);
  // In the node's default activation group; FALSE (nothing) without an
  // activation augment.
  static BOOL IsCargoActive(CGuiNode *pgn);
  static void RequestCargoActivation(CGuiNode *pgn);
  // The deck holding the node, or null (and its cargo).
  CCarrierCargoDeck *FindDeckOfNode(CGuiNode *pgn, CCarrierPanelCargo **ppcpc = nullptr);
  BOOL IsOwnDeck(CCarrierCargoDeck *pccd) const;
  GNodeDirection GetDirection(void);
  CCarrierCargoDeck *AddCargo(CGuiNode *pgn, CCarrierCargoDeck *pccd, INDEX iDeckMode, CGuiNode *pgnReference,
                              INDEX iCargoMode);
  void RemoveCargo(CGuiNode *pgn, BOOL bCloseWhenEmpty, BOOL bActivateAny);
  void HideCargo(CGuiNode *pgn, BOOL bHidePanel);
  void ShowCargo(CGuiNode *pgn, BOOL bShowPanel);
  void LayoutDecks(void);
  void RebalanceForAdded(INDEX iDeck);
  void RebalanceForRemoved(INDEX iDeck);
  void SettleActiveTabs(void);
  BOOL ShowNeighbour(INDEX iDirection);
  void SetBarMode(BOOL bBarMode);
  BOOL AnyShownCargo(void);
  // Activates the node's tab, with cp_bModifying as given.
  void ActivateTabOf(CCarrierCargoDeck *pccd, CCarrierPanelCargo *pcpc, BOOL bModifying);
  void ScheduleActivateAny(void);
};

// A new carrier panel under the parent; null after a report.
ICarrierPanel *guiCreateCarrierPanel(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, IDENT idIdentifier);
// The carrier panel found by the child search, or null.
ICarrierPanel *guiFindCarrierPanel(CGuiNode *pgn, IDENT idIdentifier, ULONG ulFlags);
// The handle of that class, or null.
ICarrierPanel *guiAsCarrierPanel(CGuiNode *pgn);
ITabItemControl *guiAsTabItemControl(CObject *pobj);
IHolderControl *guiAsHolderControl(CGuiNode *pgn);
// A null deck is a report and the neutral answer.
ICarrierPanel *guiGetDeckOwner(CCarrierCargoDeck *pccd);
INDEX guiGetDeckCargoCount(CCarrierCargoDeck *pccd);
// The node of the deck's cargo at the index, or null.
CGuiNode *guiGetCargoNode(CCarrierCargoDeck *pccd, INDEX iCargo);
