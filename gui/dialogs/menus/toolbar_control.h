#pragma once
// The toolbar ("Control.Toolbar"): a menu node laid out in one row (or one
// column) along its direction. It sizes the menu controls that the fill API
// adds, hides those that do not fit and offers the ones cut off through a
// completer spawner at its end; it is driven by keyboard (first, last, next,
// previous, execute, cancel), opens its spawners' sub-menus as menu panels,
// and offers a right-click menu to customise or recreate it from its
// filler. GUI thread only.

#include "core/containers/element_type.h"
#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "gui/core/nodes/node_coords.h"
#include "gui/dialogs/menus/menu_node.h"

class CMenuFiller;
class CMenuPanel;

class CToolbarItem {
public:
  SLONG ti_slSize = 0;        // along the direction, from the last layout
  SLONG ti_slOffset = -1;     // from the toolbar's start, from the last layout
  BOOL ti_bVisible = TRUE;    // starts inside the client length
  BOOL ti_bOccluded = FALSE;  // ends beyond it: the completer offers it
  ULONG ti_hgn = 0;           // weak handle of the item's node
};

template <> struct ContainerElementType<CToolbarItem> {
  static CDataType *Get(void) { return md_pdtTypeOf<CToolbarItem>; }
};

class IToolbarControl : public IMenuNode {
public:
  MD_DECLARE_TYPE()
};

class CToolbarControl2 : public CMenuNode {
public:
  MD_DECLARE_TYPE()
  ULONG tc_hmpiSubMenu = 0;                     // weak handle of the open sub-menu's IMenuPanel
  ULONG tc_hgnSelected = 0;                     // weak handle: the item selected in "SelectionGroup.Default"
  ULONG tc_hgnOpened = 0;                       // weak handle: the item whose sub-menu is open
  CMenuFiller *tc_pmfFiller = nullptr;          // owned; what the toolbar was made from
  ULONG tc_hmsiCompleter = 0;                   // weak handle of the completer spawner's IMenuSpawner
  ULONG tc_hhdiCompleter = 0;                   // weak handle of the holder decorator's handle
  CStaticStackArray<CToolbarItem> tc_atiItems;  // in fill order

  CToolbarControl2(void);
  ~CToolbarControl2(void) override;
  BOOL HandleMessage(IDENT idMessage) override;
  BOOL OnPreTerminate(void) override;
  void OnCreate(void) override;
  void OnInitialize(void) override;
  BOOL IsHorizontal(void) override;
  BOOL AddMenuControl(CGuiNode *pgnControl) override;
  void SelectItem(CGuiNode *pgnControl) override;
  INDEX GetItemCount(void) override;

  void Layout(void);
  // Empties the toolbar and fills it again from a clone of the filler
  // (null: stays empty).
  void Recreate(const CMenuFiller *pmf);
  void SetSelectedItem(CGuiNode *pgnItem);
  INDEX FindItem(CGuiNode *pgn);
  INDEX FindItemByEnumIndex(INDEX iEnum);
  // The completer spawner's node while it shows, else null.
  CGuiNode *GetCompleter(void);
  void CloseSubMenu(void);
  CMenuPanel *CreateSubMenu(void);
  void GotoFirstItem(void);
  void GotoLastItem(void);
  void GotoNextItem(void);
  void GotoPrevItem(void);

  CGuiNode *ItemNode(INDEX iItem);
  CGuiNode *Selected(void);
  CGuiNode *Opened(void);
  CMenuPanel *SubMenu(void);
  // Answers an item's (or the completer's) sub-menu request.
  ULONG SpawnSubMenu(CGuiNode *pgnItem);
  ULONG OnItemSelected(CGuiNode *pgnItem);
  ULONG OnItemDeselected(CGuiNode *pgnItem);
  // Runs the toolbar's deactivation in its default group, when it is active.
  void Deactivate(void);
  BOOL IsActive(void);

  BOOL tc_bLayingOut = FALSE;  // run time only: the holder's change re-runs the layout once
};

// A new toolbar under the parent, or null after a report.
IToolbarControl *guiCreateToolbarControl(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, IDENT idNode);
// The toolbar behind a handle, or null.
CToolbarControl2 *guiGetToolbarControl(IToolbarControl *ptc);
// The toolbar's own menus; the user data is the toolbar.
SLONG guiAddToolbarCustomizeItems(void *pvToolbar, IMenuNode *pmn);
SLONG guiFillToolbarCustomizeMenu(void *pvToolbar, IMenuNode *pmn);
SLONG guiFillToolbarCompleterMenu(void *pvToolbar, IMenuNode *pmn);
