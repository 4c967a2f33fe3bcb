#pragma once
// The script edit control: the console's command line. A single-line edit
// box that sends the entered line to a remote-console client, keeps a
// history and a list of favourite commands, recalls history entries that
// begin with what was typed, completes identifiers through the script
// machine and lists an object's members when a dot is typed. The lists are
// saved to the current profile's folder when the control ends; they are
// never read back.

#include <vector>

#include "engine/rcon/command_history.h"
#include "gui/controls/text/edit_control.h"

class CRConClient;
class IMenuNode;

// No history entry is shown.
constexpr INDEX SEC_NO_POSITION = INDEX(0xABCDABCDu);

// One row of the control's menus, as its fillers add them.
struct ScriptEditMenuRow {
  CString semr_strCaption;
  IDENT semr_idMessage;      // empty: a row without action
  CString semr_strArgument;  // of "Message.SetText"
  BOOL semr_bSeparator = FALSE;
  BOOL semr_bCurrent = FALSE;  // the menu's current item
};

class CScriptEditControl : public CEditControl {
public:
  MD_DECLARE_TYPE()
  BOOL sec_bLineEdited = FALSE;
  INDEX sec_iHistoryPos = SEC_NO_POSITION;
  CString sec_strConsoleName;
  CString sec_strTypedLine;
  CRConClient *sec_prcClient = nullptr;  // not owned
  CRConCommandList sec_chHistory;
  CRConCommandList sec_chFavorites;

  BOOL HandleMessage(IDENT idMessage) override;
  BOOL OnKeyboard(KeyboardEventType ket, SLONG slKey, SLONG slRepeat) override;
  void GetStyleIdent(IDENT &idOut) override;
  // Builds the single-line box whatever the type asked for.
  void BuildStyle(IDENT idControlType) override;
  // Saves the lists.
  BOOL OnPreTerminate(void) override;

  // For the console that owns the line: where entered lines go, and the
  // name that tells this console's list files from others'.
  void SetClient(CRConClient *prcc) { sec_prcClient = prcc; }
  void SetConsoleName(const char *strName) { sec_strConsoleName = strName != nullptr ? strName : ""; }

  // The commands.
  ULONG EditedDelete(void);
  void ClearLine(void);
  void HistoryStep(BOOL bBackward);
  void Execute(void);
  void Complete(BOOL bNext);
  void DisplayMenu(IDENT idMenu);
  void ReconnectClient(void);
  // The typed line taken again after an edit.
  void CaptureTypedLine(void);
  // The rows of the two menus.
  void ListHistoryMenu(std::vector<ScriptEditMenuRow> &arows);
  void ListFavoritesMenu(std::vector<ScriptEditMenuRow> &arows);
  void FillMenu(IMenuNode *pmn, BOOL bFavorites);
  // "<profile folder>Console/<word>_<console name>.txt", or empty.
  CString ListFileName(const char *strWord) const;
  void SaveLists(void);
};

// A new CScriptEditControl.
CGuiNode *guiNewScriptEditControl(void);
// The command handler "CommandHandler.ScriptEditControl", once.
void guiSetupScriptEditControl(IDENT idControlType);
