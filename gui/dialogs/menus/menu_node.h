#pragma once
// Menu nodes: nodes that hold menu controls in order (the popup menu panel,
// the toolbar), and the fill API through which fillers, templates and
// controls append items, checks, spawners, sections and separators. Each
// control is set up for the node's orientation: compact side by side in a
// horizontal node, full rows in a vertical one.

#include "core/ident/ident.h"
#include "gui/core/nodes/gui_node.h"

class CCmdArgList;
class CMenuFiller;
class IMenuCheck;
class IMenuItem;
class IMenuSection;
class IMenuSeparator;
class IMenuSpawner;

class CMenuNode : public CGuiNode {
public:
  MD_DECLARE_TYPE()
  ~CMenuNode(void) override = 0;

  // TRUE when the node lays its controls out side by side.
  virtual BOOL IsHorizontal(void);
  // Takes a control made as a child of this node into its ordered list.
  virtual BOOL AddMenuControl(CGuiNode *pgnControl) = 0;
  // The highlighted control; null for none.
  virtual void SelectItem(CGuiNode *pgnControl) = 0;
  virtual INDEX GetItemCount(void) = 0;
};

// Each operation takes the node's handle first; a null handle or one that
// is not a menu node's is a report and the neutral answer (null, 0, nothing).
class IMenuNode : public IGuiNode {
public:
  MD_DECLARE_TYPE()
  // An item that runs the command with a copy of the arguments (may be
  // null); the new item, or null.
  static IMenuItem *AddItem(IMenuNode *pmn, const char *strCaption, IDENT idCommand, const CCmdArgList *pcalArgs,
                            IDENT idIcon);
  // An item that sends the message with a copy of the arguments to the
  // target.
  static IMenuItem *AddMessageItem(IMenuNode *pmn, const char *strCaption, IDENT idMessage, const CCmdArgList *pcalArgs,
                                   CGuiObject *pgoTarget, IDENT idIcon);
  // A check without an action; the caller gives it one.
  static IMenuCheck *AddCheck(IMenuNode *pmn, const char *strCaption);
  // The spawner keeps a clone of the filler (null: none).
  static IMenuSpawner *AddSpawner(IMenuNode *pmn, const char *strCaption, const CMenuFiller *pmf);
  static IMenuSection *AddSection(IMenuNode *pmn, const char *strCaption);
  static IMenuSeparator *AddSeparator(IMenuNode *pmn);
  // Enrols a control the caller made as a child of the node; the control
  // gets the next ordinal of "EnumGroup.MenuItems".
  static BOOL AddMenuControl(IMenuNode *pmn, CGuiNode *pgnControl);
  static void SelectItem(IMenuNode *pmn, CGuiNode *pgnControl);
  static INDEX GetItemCount(IMenuNode *pmn);
  // The filler's answer; a null filler is a report and 0.
  static SLONG Fill(IMenuNode *pmn, CMenuFiller *pmf);
};

// The menu node behind a handle, or null.
CMenuNode *guiGetMenuNode(IMenuNode *pmn);
