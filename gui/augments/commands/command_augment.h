#pragma once
// The command augment ("Augment.Command"): binds a node (a button, a menu
// item, a dialog's control) to an action, a command with its arguments or
// a message to an object with its arguments, that the node runs when it is
// triggered. Optionally it keeps the node locked in
// "LockGroup.InaccessibleCommand" while the action is unavailable, checking
// at every idle step, and shows the command's text and shortcut as info tip.

#include "core/ident/ident.h"
#include "core/strings/string.h"
#include "gui/core/nodes/gui_augment.h"

class CActionTarget;
class CCmdArgList;
class CGuiNode;
class CGuiObject;

class ICommandAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; a null or foreign handle is a report and the
  // neutral answer. The argument lists are copied.
  static void SetCommand(ICommandAugment *pca, IDENT idCommand, const CCmdArgList *pcalArgs);
  static void SetMessage(ICommandAugment *pca, IDENT idMessage, const CCmdArgList *pcalArgs, CGuiObject *pgoTarget);
  // Now, or scheduled after the current dispatch (TRUE at once). FALSE when
  // nothing is bound.
  static BOOL ExecuteAction(ICommandAugment *pca, BOOL bImmediate);

  // The bound command's shortcut as key name and modifier text ("c" and "S"
  // short); the long form joins them into the key text ("Ctrl+S") and
  // empties the modifiers. Nothing for a message or nothing bound.
  static void GetShortcutText(ICommandAugment *pca, CString &strKey, CString &strModifiers, BOOL bShort);
  // Once per augment: a second call is a report.
  static void EnableLocking(ICommandAugment *pca);
  static void SetEnabledInfoTips(ICommandAugment *pca, BOOL bEnabled);
};

class CCommandAugment : public CGNAugment {
public:
  MD_DECLARE_TYPE()
  CActionTarget *ca_patAction = nullptr;  // owned
  BOOL ca_bLockingAllowed = FALSE;
  BOOL ca_bEnabledInfoTips = FALSE;

  CCommandAugment(void);
  ~CCommandAugment(void) override;
  BOOL OnAttachedToNode(CGuiNode *pgn) override;
  void OnDetachedFromNode(CGuiNode *pgn) override;

  // Unlocks the node when the augment locked it, and deletes the action.
  void ClearAction(void);
  // Locks or unlocks the node as the action's availability says.
  void CheckAvailability(void);
  // The command's text with its shortcut, "Save (Ctrl+S)"; empty for a message.
  CString GetInfoTipText(void);
};

ICommandAugment *guiGetCommandAugment(CGuiNode *pgn);
// A null node or one that has a command augment is a report and null.
ICommandAugment *guiAddCommandAugment(CGuiNode *pgn);
