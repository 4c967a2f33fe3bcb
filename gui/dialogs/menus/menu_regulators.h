#pragma once
// Menu input: while a root menu exists, three regulators confine the mouse,
// the keys and the shortcuts to the open menus (and, when the root allows
// it, to the node it was opened for), and a click outside every menu closes
// them all. The commands of "CommandHandler.MenuPanel" move the highlight
// through a menu, execute the highlighted control, cancel a menu or collapse
// a sub-menu.

#include "gui/core/input/command_controller.h"
#include "gui/core/input/keyboard_controller.h"
#include "gui/core/input/mouse_controller.h"

class CMenuPanel;

// The priority at which the root menu adds the regulators.
constexpr INDEX MENU_REGULATOR_PRIORITY = 100;

class CMenuMouseRegulator : public CMouseRegulator {
public:
  MD_DECLARE_TYPE()
  BOOL mmr_bMBDReceived = FALSE;  // a press seen before the node tree, awaiting the post pass

  SLONG PreMouse(MouseEventType met) override;
  SLONG PostMouse(MouseEventType met) override;
  BOOL AllowNode(CGuiNode *pgn, MouseEventType met) override;
};

class CMenuKeyboardRegulator : public CKeyboardRegulator {
public:
  MD_DECLARE_TYPE()
  SLONG Key(KeyboardEventType ket, SLONG slKey, SLONG slRepeat) override;
  BOOL AllowNode(CGuiNode *pgn) override;
};

class CMenuCommandRegulator : public CCommandRegulator {
public:
  MD_DECLARE_TYPE()
  BOOL CommandFilter(CCommandRouter *pcr) override;
  BOOL ShortcutFilter(CCommandRouter *pcr) override;
};

// Whether the node lies in the open menus (or in the root's master, which
// bMasterItself lets pass too); every node without a root menu.
BOOL guiIsNodeInMenuHierarchy(CGuiNode *pgn, BOOL bMasterItself);

// The panel's navigation steps.
void guiGotoFirstMenuItem(CMenuPanel *pmp);
void guiGotoLastMenuItem(CMenuPanel *pmp);
void guiGotoNextMenuItem(CMenuPanel *pmp);
void guiGotoPrevMenuItem(CMenuPanel *pmp);
void guiExecuteMenuItem(CMenuPanel *pmp);
// Closes this menu: its parent menu takes a sub-menu back, a root menu ends.
void guiCancelMenuPanel(CMenuPanel *pmp);
// FALSE on a root menu: nobody took the request.
BOOL guiCollapseMenuPanel(CMenuPanel *pmp);

// Makes "CommandHandler.MenuPanel" with its commands and keys when it is
// missing.
void guiRegisterMenuPanelCommands(void);
