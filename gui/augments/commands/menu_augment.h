#pragma once
// The menu augment ("Augment.Menu") gives a node pop-up menus: context menus
// opened by mouse triggers, drop-down menus opened when the node is executed,
// and menus opened by code. The node's menus are entries named by a menu
// identifier (the first entry of an identifier is the one found); at most one
// of them is open at a time. The augment decides when and where a menu
// opens and how it is filled (by the entry's filler, by a subscriber of
// "Message.SpawnSubMenu", or by the node answering "Message.FillMenuPanel"),
// tells the node when its menu opened and closed, and closes the menu when
// the node goes or the user clicks again.

#include "core/containers/element_type.h"
#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/math/box.h"
#include "gui/core/nodes/gui_augment.h"
#include "gui/core/input/input_event_types.h"

class CGuiNode;
class CMenuFiller;

// One mouse trigger of an entry.
class CMenuAutoSpawnEvent {
public:
  ULONG mase_ulKeyStates = 0;  // Ctrl, Alt, Shift and Space bits, held exactly
  MouseEventType mase_met = MET_LMOUSE_DOWN;
};

template <> struct ContainerElementType<CMenuAutoSpawnEvent> {
  static CDataType *Get(void) { return md_pdtTypeOf<CMenuAutoSpawnEvent>; }
};

// One menu of the node; owned by the augment.
class CMenuEntry {
public:
  IDENT me_idIdent;
  BOOL me_bAutoSpawn = FALSE;  // opens on mouse triggers; the next press closes it
  BOOL me_bSpawnAtCursor = TRUE;
  BOOL me_bSpawnOnExecute = FALSE;
  CMenuFiller *me_pmfFiller = nullptr;                   // owned
  CStaticStackArray<CMenuAutoSpawnEvent> me_maseEvents;  // none: a plain right press

  CMenuEntry(void);
  ~CMenuEntry(void);
  CMenuEntry(const CMenuEntry &) = delete;
  CMenuEntry &operator=(const CMenuEntry &) = delete;
};

class IMenuAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; a null or foreign handle, or a menu without an
  // entry, is a report and does nothing.
  // Appends an entry, also when one of the identifier exists.
  static void AddMenuEntry(IMenuAugment *pma, IDENT idMenu);
  // The entry keeps a clone; the caller keeps its filler. Null removes it.
  static void SetMenuFiller(IMenuAugment *pma, const CMenuFiller *pmf, IDENT idMenu);
  static void SetAutoSpawn(IMenuAugment *pma, IDENT idMenu);
  static void DisableSpawnAtCursor(IMenuAugment *pma, IDENT idMenu);
  static void SetSpawnOnExecute(IMenuAugment *pma, IDENT idMenu);
  static void AddAutoSpawnEvent(IMenuAugment *pma, ULONG ulKeyStates, MouseEventType met, IDENT idMenu);
  // Opens the entry's menu at the anchor (root coordinates; may be null).
  static void SpawnMenu(IMenuAugment *pma, IDENT idMenu, const Box2l *pboxAnchor);
  // No open menu is a report.
  static void TerminateMenu(IMenuAugment *pma);
  // The open menu panel's node, or null.
  static CGuiNode *GetSpawnedMenu(IMenuAugment *pma);
  static IDENT GetMenuIdent(IMenuAugment *pma);
};

class CMenuAugment : public CGNAugment {
public:
  MD_DECLARE_TYPE()
  IDENT ma_idMenu;                                    // the entry whose menu is open
  ULONG ma_hmpiMenu = 0;                              // weak handle of the open IMenuPanel
  CStaticStackArray<CMenuEntry *> ma_cmeMenuEntries;  // owned; in the order added

  CMenuAugment(void);
  ~CMenuAugment(void) override;
  BOOL OnAttachedToNode(CGuiNode *pgn) override;
  void OnDetachedFromNode(CGuiNode *pgn) override;

  // The first entry of the identifier, or null.
  CMenuEntry *FindEntry(IDENT idMenu);
  // The open menu panel's node, or null.
  CGuiNode *OpenMenu(void);
  void SpawnMenu(CMenuEntry *pme, const Box2l *pboxAnchor);
  // The open menu's panel terminates.
  void OnMenuTerminated(void);
  BOOL OnMouse(MouseEventType met);
  BOOL OnExecute(void);
};

IMenuAugment *guiGetMenuAugment(CGuiNode *pgn);
// A null node or one that has a menu augment is a report and null; a menu
// identifier that is not empty gets its entry.
IMenuAugment *guiAddMenuAugment(CGuiNode *pgn, IDENT idMenu);
