#pragma once
// Menu panels ("Panel.Menu"): the popup menus. A panel is made empty, filled
// by a filler or by its opener, and opened beside an anchor box; it stacks
// its controls top to bottom in a borderless window of its own, opens the
// sub-menus of its spawners, and closes itself, or the whole chain, when an
// item has done its job, on a cancel or on a click elsewhere. The outermost
// open panel is the root menu: while it exists the menu regulators confine
// input to the open menus.

#include "core/containers/static_stack_array.h"
#include "core/math/box.h"
#include "core/meta/types/meta_pointer.h"
#include "gui/core/nodes/node_coords.h"
#include "gui/dialogs/menus/menu_node.h"

class CMenuFiller;
class CMenuPanel;

class IMenuPanel : public IMenuNode {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; a null or foreign handle is a report (once per
  // operation) and does nothing.
  // Highlights the next selectable control; on a fresh panel the first.
  static void SelectNextItem(IMenuPanel *pmp);
  static void SetAllowMasterAccess(IMenuPanel *pmp, BOOL bAllow);
  // Takes the enrolled control out of the list and terminates it.
  static void RemoveMenuControl(IMenuPanel *pmp, CGuiNode *pgnControl);
  // Appends the enrolled controls still alive, in order.
  static void GetMenuControls(IMenuPanel *pmp, CStaticStackArray<CGuiNode *> &apgn);
};

class CMenuPanel : public CMenuNode {
public:
  MD_DECLARE_TYPE()
  BOOL mp_bAllowMasterAccess = TRUE;         // as the root: input may reach the master and what lies in it
  ULONG mp_hmpiSubMenu = 0;                  // weak handle of the open sub-menu's IMenuPanel
  ULONG mp_hgnSelected = 0;                  // weak handle of the highlighted control
  ULONG mp_hgnOpened = 0;                    // weak handle of the spawner whose sub-menu is open
  CStaticStackArray<ULONG> mp_ahgnControls;  // weak handles of the enrolled controls, in order

  CMenuPanel(void);
  BOOL HandleMessage(IDENT idMessage) override;
  BOOL OnPreTerminate(void) override;
  // What the fixed edges of the controls span, so that a menu taller than
  // its window scrolls.
  void ComputeLogicalSize(Vector2l &vOut, const Box2l &boxClient) override;
  // Above ordinary nodes, and above the menu that opened it.
  SLONG GetPriority(void) override;
  BOOL AddMenuControl(CGuiNode *pgnControl) override;
  void SelectItem(CGuiNode *pgnControl) override;
  INDEX GetItemCount(void) override;

  // The enrolled control at the index, null once it is gone.
  CGuiNode *ControlAt(INDEX i);
  CGuiNode *Selected(void);
  CGuiNode *Opened(void);
  CMenuPanel *SubMenu(void);
  // Terminates the open sub-menu (a report without one) and gives the
  // highlight back to its spawner; bRestore activates this panel again.
  void CloseSubMenu(BOOL bRestore);
  // Answers the sub-menu request of an enrolled spawner.
  ULONG SpawnSubMenu(CGuiNode *pgnSpawner);
};

// A new, empty panel under the parent with the placement and identifier,
// belonging to the master (may be null); null after a report when none was
// made.
IMenuPanel *guiCreateMenuPanel(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, CGuiNode *pgnMaster, IDENT idNode);
// Lays the panel out, places it beside the anchor (root coordinates) on the
// side and activates it. A side that is no side is a report and changes
// nothing.
void guiOpenMenuPanel(IMenuPanel *pmp, const Box2l &boxAnchor, GNodeSide gns);
// Whether a "Message.SpawnSubMenu" anchor argument is a box to open beside:
// anything else sent under that message is refused, never read as one.
BOOL guiIsMenuAnchor(const CMetaPointer &mpAnchor);
// What a "Message.SpawnSubMenu" asks of the menu or toolbar that enrolled
// the spawner: the filler (null when it sent none), the anchor box (root
// coordinates), the side to open on, and whether the keyboard asked, so that
// the first item is highlighted.
struct MenuSpawnRequest {
  CMenuFiller *msr_pmfFiller = nullptr;
  Box2l msr_boxAnchor = {};
  GNodeSide msr_gnsSide = GNS_LEFT;
  BOOL msr_bKeyboard = FALSE;
};
// Reads the request from the message's arguments; FALSE after a report when
// they are not one.
BOOL guiReadMenuSpawnRequest(MenuSpawnRequest &msr);
// Fills the sub-menu made for the request, opens it and answers it to the
// spawner; 1, the message's result.
ULONG guiAnswerMenuSpawnRequest(IMenuPanel *pmpSub, const MenuSpawnRequest &msr);
// Fills the panel with the filler (may be null), opens it beside the anchor
// and, with select-first, highlights its first selectable item.
void guiFillAndOpenMenuPanel(IMenuPanel *pmp, CMenuFiller *pmf, const Box2l &boxAnchor, GNodeSide gns,
                             BOOL bSelectFirst);
// A panel made, filled by the filler (may be null) and opened; with
// select-first its first selectable item is highlighted.
IMenuPanel *guiSpawnMenuPanel(CGuiNode *pgnParent, CMenuFiller *pmf, CGuiNode *pgnMaster, const Box2l &boxAnchor,
                              GNodeSide gns, BOOL bSelectFirst);
// The root menu, or null.
IMenuPanel *guiGetRootMenuPanel(void);
// The same, as the panel itself.
CMenuPanel *guiGetRootMenu(void);
// The deepest open panel of the chain from the root menu, or null.
IMenuPanel *guiGetInnermostMenuPanel(void);
// The panel behind a node, or null when the node is none.
CMenuPanel *guiAsMenuPanel(CGuiNode *pgn);
