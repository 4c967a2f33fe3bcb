/*
 * Handles the keys, menus and saved lists of a console command line. Keys bound in _actr run
 * through RunCommand, and typed text is noticed in OnKeyboard by comparing the line before and
 * after. Both raise sec_bLineEdited when the user changes the line. History and completion take
 * the line as their starting text only while that flag is up, so repeated steps keep working from
 * what was typed and not from what was recalled. Menu rows are listed when a menu is filled, and a
 * picked row comes back as a message to HandleMessage.
 */
#include "gui/controls/text/script_edit_control.h"

#include <algorithm>
#include <cstring>

#include "core/errors/code_guard.h"
#include "core/files/file_queries.h"
#include "core/format/print.h"
#include "core/log/console.h"
#include "core/paths/paths.h"
#include "core/handles/typed_handle.h"
#include "core/meta/types/declare.h"
#include "core/text/compare.h"
#include "engine/rcon/rcon_client.h"
#include "engine/script/script_vm.h"
#include "gui/augments/commands/command_router_augment.h"
#include "gui/augments/commands/menu_augment.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/command_router.h"
#include "gui/core/gui_args.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/core/input/shortcut_keys.h"
#include "gui/core/settings/user_profiles.h"
#include "gui/dialogs/menus/menu_filler.h"
#include "gui/dialogs/menus/menu_check.h"
#include "gui/dialogs/menus/menu_item.h"
#include "gui/dialogs/menus/menu_node.h"

namespace {
// Favourites with a digit accelerator.
constexpr INDEX NUMBERED_FAVORITES = 9;
// The width of the box the keyboard opens the menus over.
constexpr PIX MENU_SPAWN_WIDTH = 100;

struct ScriptEditIdents {
  IDENT sei_idHandler = IDENT::FromText("CommandHandler.ScriptEditControl");
  IDENT sei_idHistoryMenu = IDENT::FromText("Menu.HistoryMenu");
  IDENT sei_idFavoritesMenu = IDENT::FromText("Menu.FavoritesMenu");
  IDENT sei_idSetText = IDENT::FromText("Message.SetText");
  IDENT sei_idAddFavorite = IDENT::FromText("Message.AddFavorite");
  IDENT sei_idDelFavorite = IDENT::FromText("Message.DelFavorite");
};
// The identifiers are made on the first call and kept, so no other static object's construction
// order matters to them.
const ScriptEditIdents &Idents(void) {
  static const ScriptEditIdents sei;
  return sei;
}

// The context must point to a CObject. An object of another type gives null, and RunCommand then
// answers 0.
CScriptEditControl *Target(void *pvContext) {
  CObject *pobj = static_cast<CObject *>(pvContext);
  if (!guiIsObjectOfType(pobj, mdGetType<CScriptEditControl>())) return nullptr;
  return static_cast<CScriptEditControl *>(pobj);
}

typedef ULONG (*ScriptEditCommand)(CScriptEditControl *psec);
// The command is a template argument because the table holds plain functions taking a void
// pointer. Each command gets its own instance with the type check in front.
template <ScriptEditCommand CMD> ULONG RunCommand(void *pvContext) {
  CScriptEditControl *psec = Target(pvContext);
  if (psec == nullptr) return 0;
  return CMD(psec);
}

// clang-format off
#define SCRIPT_COMMAND(name, body) ULONG name(CScriptEditControl *p) { body; return 1; }
// Written out and not made by the macro, because its answer has to be 0 for the edit box to do the
// actual deleting.
ULONG EditedDelete(CScriptEditControl *p) { return p->EditedDelete(); }
// Commands made by the macro answer 1 even when they did nothing, such as Execute without a
// client, so their key goes no further.
SCRIPT_COMMAND(ClearLine, p->ClearLine())
SCRIPT_COMMAND(HistoryPrev, p->HistoryStep(TRUE))
SCRIPT_COMMAND(HistoryNext, p->HistoryStep(FALSE))
SCRIPT_COMMAND(Execute, p->Execute())
SCRIPT_COMMAND(CompleteNext, p->Complete(TRUE))
SCRIPT_COMMAND(CompletePrev, p->Complete(FALSE))
SCRIPT_COMMAND(DisplayHistory, p->DisplayMenu(Idents().sei_idHistoryMenu))
SCRIPT_COMMAND(DisplayFavorites, p->DisplayMenu(Idents().sei_idFavoritesMenu))
SCRIPT_COMMAND(Reconnect, p->ReconnectClient())
#undef SCRIPT_COMMAND

const CommandTableRow _actr[] = {
    {"Delete",                   "Delete",                 &RunCommand<EditedDelete>,     {KEY_DELETE, 0}},
    {"Backspace",                "Backspace",              &RunCommand<EditedDelete>,     {KEY_BACKSPACE, 0}},
    {"Command.ClearLine",        "Clear line",             &RunCommand<ClearLine>,        {CTRL | KEY_BACKSPACE, 0}},
    {"HistoryPrev",              "History previous",       &RunCommand<HistoryPrev>,      {KEY_UP, 0}},
    {"HistoryNext",              "History next",           &RunCommand<HistoryNext>,      {KEY_DOWN, 0}},
    {"Execute",                  "Execute",                &RunCommand<Execute>,          {KEY_ENTER, KEY_NUM_ENTER}},
    {"AutoCompleteNext",         "Auto complete next",     &RunCommand<CompleteNext>,     {KEY_TAB, 0}},
    {"AutoCompletePrev",         "Auto complete previous", &RunCommand<CompletePrev>,     {SHIFT | KEY_TAB, 0}},
    {"Command.DisplayHistory",   "Display history",        &RunCommand<DisplayHistory>,   {ALT | KEY_DOWN, 0}},
    {"Command.DisplayFavorites", "Display favorites",      &RunCommand<DisplayFavorites>, {CTRL | KEY_D, 0}},
    {"Command.ReconnectClient",  "Reconnect client",       &RunCommand<Reconnect>,        {CTRL | KEY_R, 0}},
};
// clang-format on

// Fills one of the two menus of a script edit control.
class CScriptEditMenuFiller : public CMenuFiller {
public:
  MD_DECLARE_TYPE()
  Handle<CGuiNode> semf_hgnControl;
  // Chooses the list Fill asks for: favourites when TRUE, history when FALSE.
  BOOL semf_bFavorites = FALSE;

  // A filler of another type is reported and nothing is copied. The answer is 0 either way, so it
  // does not tell the caller which happened.
  SLONG CopyFrom(const CMenuFiller &mfOther) override {
    if (CODEGUARD_FAILS(guiIsObjectOfType(&mfOther, mdGetType<CScriptEditMenuFiller>()))) return 0;
    const CScriptEditMenuFiller &semf = static_cast<const CScriptEditMenuFiller &>(mfOther);
    semf_hgnControl = semf.semf_hgnControl;
    semf_bFavorites = semf.semf_bFavorites;
    return 0;
  }
  // The copy is a new heap object and this filler keeps no pointer to it.
  CMenuFiller *Clone(void) const override {
    CScriptEditMenuFiller *psemf = new (mdGetType<CScriptEditMenuFiller>()) CScriptEditMenuFiller;
    psemf->CopyFrom(*this);
    return psemf;
  }
  SLONG Fill(IMenuNode *pmn) override {
    // The handle may outlive the control. If it no longer leads to a script edit control, the menu
    // gets no rows.
    CScriptEditControl *psec = Target(semf_hgnControl.Get());
    if (CODEGUARD_FAILS(psec != nullptr)) return 0;
    psec->FillMenu(pmn, semf_bFavorites);
    return 0;
  }
};

CScriptVM *ScriptVM(void) { return vmGetScriptVM(); }
}  // namespace

// BuildStyle attaches its router by this same identifier, which is how the table's commands reach
// the control.
void guiSetupScriptEditControl(IDENT) { guiRegisterCommandTable(Idents().sei_idHandler, _actr); }

void CScriptEditControl::GetStyleIdent(IDENT &idOut) { idOut = IDENT::FromText("ScriptEditControl"); }

void CScriptEditControl::BuildStyle(IDENT) {
  const ScriptEditIdents &sei = Idents();
  CEditControl::BuildStyle(IDENT::FromText("Control.TextBox_SL"));
  // Above the edit box's router: a command that answers 0 lets the key
  // through to the edit box.
  ICommandRouterAugment::AddRouter(guiAddCommandRouterAugment(this), guiGetGlobalCommandRouter(), 1001, FALSE,
                                   sei.sei_idHandler, TRUE);
  IMenuAugment *pma = guiAddMenuAugment(this, sei.sei_idHistoryMenu);
  IMenuAugment::AddMenuEntry(pma, sei.sei_idFavoritesMenu);
  CScriptEditMenuFiller semf;
  // One local filler serves both menus: its flag is changed before each SetMenuFiller call, and it
  // ends with this method. A menu must therefore not go on using this pointer after the call.
  semf.semf_hgnControl = this;
  for (BOOL bFavorites : {FALSE, TRUE}) {
    const IDENT idMenu = bFavorites ? sei.sei_idFavoritesMenu : sei.sei_idHistoryMenu;
    // The menus open over the box that DisplayMenu passes, not at the mouse cursor.
    IMenuAugment::DisableSpawnAtCursor(pma, idMenu);
    semf.semf_bFavorites = bFavorites;
    IMenuAugment::SetMenuFiller(pma, &semf, idMenu);
  }
  SetText("");
}

// The three messages sent by the menu rows are answered here. The favourite messages carry no
// argument and work on the text now in the line. Setting the text does not raise sec_bLineEdited,
// so a picked history entry leaves the typed prefix in force.
BOOL CScriptEditControl::HandleMessage(IDENT idMessage) {
  const ScriptEditIdents &sei = Idents();
  if (idMessage == sei.sei_idSetText) {
    const CString str = guiGetArgumentString(0);
    // A missing argument is not text to show.
    if (CODEGUARD_FAILS(guiArgumentsOk())) return TRUE;
    SetText(str.Text());
    return TRUE;
  }
  if (idMessage == sei.sei_idAddFavorite) {
    sec_chFavorites.Add(GetText());
    return TRUE;
  }
  if (idMessage == sei.sei_idDelFavorite) {
    // Find gives a negative index for text that is not a favourite, and nothing is removed then.
    const INDEX i = sec_chFavorites.Find(GetText());
    if (i >= 0) sec_chFavorites.RemoveAt(i);
    return TRUE;
  }
  return CEditControl::HandleMessage(idMessage);
}

BOOL CScriptEditControl::OnKeyboard(KeyboardEventType ket, SLONG slKey, SLONG slRepeat) {
  // The text is taken before the base class handles the key, as that is the only way to see here
  // whether the key changed it.
  const CString strBefore = GetText();
  const BOOL bAnswer = CEditControl::OnKeyboard(ket, slKey, slRepeat);
  // Exactly: a change of case is an edit too.
  if (strcmp(GetText().Text(), strBefore.Text()) != 0) {
    ScriptVM()->ResetCompletion();
    sec_bLineEdited = TRUE;
  }
  // A typed period starts a new member lookup. Only the text left of the cursor names the object,
  // so with "world.player." the prefix is worked out from that part even if more text follows.
  if (ket == KET_KEY_PRESS && slKey == SLONG(KEY_PERIOD)) {
    CScriptVM *psvm = ScriptVM();
    psvm->ResetMemberCompletion();
    // The cursor index is saved before SetText and put back after it, so that the user can go on
    // typing at the same place.
    const INDEX iCursor = ec_iCursor;
    psvm->ListCompletions(psvm->GetIdentifierPrefix(GetTextRange(0, iCursor)));
    SetText(GetText().Text());
    SetCursorPos(iCursor);
  }
  return bAnswer;
}

// Runs before the edit box deletes the character, so the line cannot be captured yet. It only
// raises the flag, and the next history or completion step reads the shortened line.
ULONG CScriptEditControl::EditedDelete(void) {
  ScriptVM()->ResetCompletion();
  sec_bLineEdited = TRUE;
  return 0;
}

void CScriptEditControl::ClearLine(void) {
  SetText("");
  sec_bLineEdited = TRUE;
}

// Takes the line as the new search prefix, but only after an edit. Without the early return, a
// recalled entry would become the prefix and the next step would look only for entries beginning
// with it. The history position is dropped because it belonged to the old prefix.
void CScriptEditControl::CaptureTypedLine(void) {
  if (!sec_bLineEdited) return;
  sec_strTypedLine = GetText();
  sec_bLineEdited = FALSE;
  sec_iHistoryPos = SEC_NO_POSITION;
}

void CScriptEditControl::HistoryStep(BOOL bBackward) {
  CaptureTypedLine();
  // The first step starts just outside the list: with 5 entries, backward starts at 5 and forward
  // at -1.
  if (sec_iHistoryPos == SEC_NO_POSITION) sec_iHistoryPos = bBackward ? sec_chHistory.GetCount() : -1;
  const INDEX iFound = sec_chHistory.FindPrefix(sec_strTypedLine, sec_iHistoryPos, bBackward, TRUE);
  // With no further match the shown line stays as it is.
  if (iFound < 0) return;
  SetText(sec_chHistory.GetAt(iFound).Text());
  sec_iHistoryPos = iFound;
}

void CScriptEditControl::Execute(void) {
  if (sec_prcClient == nullptr) return;
  // A lost connection gets one Poll and a second look. If it is still down, the line is kept so
  // the user can press the key again.
  if (!sec_prcClient->IsConnected()) {
    sec_prcClient->Poll();
    if (!sec_prcClient->IsConnected()) return;
  }
  const CString strLine = GetText();
  if (strLine.Length() == 0) return;
  sec_prcClient->SendCommand(strLine);
  sec_chHistory.Add(strLine);
  SetText("");
  guiInvalidateSubtree(guiGetRootNode());
  // The line was emptied by code and not by a key, so the flag is raised by hand. The next history
  // step then starts from the empty line and not from the prefix used before the command.
  sec_bLineEdited = TRUE;
}

void CScriptEditControl::Complete(BOOL bNext) {
  // The first press after an edit fixes the typed line and its cursor. Later presses pass the same
  // pair again, so the script machine moves through the candidates for the typed text and not for
  // its own last proposal.
  if (sec_bLineEdited) {
    sec_strTypedLine = GetText();
    sec_bLineEdited = FALSE;
    ec_iCompletionCursor = ec_iCursor;
  }
  // The saved cursor may lie beyond the end of the line now shown, so it is limited to 0 up to the
  // text length.
  ec_iCursor = std::clamp(ec_iCompletionCursor, INDEX(0), ec_wstrText.Length());
  CScriptVM *psvm = ScriptVM();
  INDEX iNewCursor = 0;
  const CString strLine = bNext ? psvm->CompleteNext(sec_strTypedLine, ec_iCompletionCursor, iNewCursor)
                                : psvm->CompletePrevious(sec_strTypedLine, ec_iCompletionCursor, iNewCursor);
  // An empty answer means there is nothing to propose, and the line is left as it is.
  if (strLine.Length() == 0) return;
  SetText(strLine.Text());
  SetCursorPos(iNewCursor);
}

void CScriptEditControl::DisplayMenu(IDENT idMenu) {
  Box2l box;
  guiGetNodeTranslatedBox(box, this);
  // Only the width changes: a control starting at x 40 gives a box from 40 to 140, at the
  // control's own height.
  box.x1 = box.x0 + MENU_SPAWN_WIDTH;
  IMenuAugment::SpawnMenu(guiGetMenuAugment(this), idMenu, &box);
}

void CScriptEditControl::ReconnectClient(void) {
  // Poll is called once, and the command does not wait for a connection.
  if (sec_prcClient != nullptr) sec_prcClient->Poll();
}

void CScriptEditControl::ListHistoryMenu(std::vector<ScriptEditMenuRow> &arows) {
  // Must come first: it refreshes the prefix used as the filter and drops a stale position, which
  // would otherwise mark the wrong row as current.
  CaptureTypedLine();
  for (INDEX i = 0; i < sec_chHistory.GetCount(); i++) {
    const CString strEntry = sec_chHistory.GetAt(i);
    if (!strHasPrefix(strEntry, sec_strTypedLine)) continue;
    ScriptEditMenuRow row;
    row.semr_strCaption = strEntry;
    row.semr_idMessage = Idents().sei_idSetText;
    row.semr_strArgument = strEntry;
    row.semr_bCurrent = i == sec_iHistoryPos;
    arows.push_back(row);
  }
}

void CScriptEditControl::ListFavoritesMenu(std::vector<ScriptEditMenuRow> &arows) {
  const ScriptEditIdents &sei = Idents();
  for (INDEX i = 0; i < sec_chFavorites.GetCount(); i++) {
    const CString strFavorite = sec_chFavorites.GetAt(i);
    ScriptEditMenuRow row;
    // The digit is the item's accelerator.
    row.semr_strCaption = i < NUMBERED_FAVORITES ? strPrintF("&%1 %2", i + 1, strFavorite) : strFavorite;
    row.semr_idMessage = sei.sei_idSetText;
    row.semr_strArgument = strFavorite;
    arows.push_back(row);
  }
  // The placeholder row has no message identifier, so FillMenu adds it without an action.
  if (sec_chFavorites.GetCount() == 0) {
    ScriptEditMenuRow row;
    row.semr_strCaption = "(empty)";
    arows.push_back(row);
  }
  ScriptEditMenuRow rowSeparator;
  rowSeparator.semr_bSeparator = TRUE;
  arows.push_back(rowSeparator);
  ScriptEditMenuRow row;
  // The last row offers the one change that makes sense for the current line: removal if it is
  // already a favourite, adding if not.
  const BOOL bFavorite = sec_chFavorites.Find(GetText()) >= 0;
  row.semr_strCaption = bFavorite ? "&Remove favorite" : "&Add favorite";
  row.semr_idMessage = bFavorite ? sei.sei_idDelFavorite : sei.sei_idAddFavorite;
  arows.push_back(row);
}

void CScriptEditControl::FillMenu(IMenuNode *pmn, BOOL bFavorites) {
  std::vector<ScriptEditMenuRow> arows;
  if (bFavorites) {
    ListFavoritesMenu(arows);
  } else {
    ListHistoryMenu(arows);
  }
  for (const ScriptEditMenuRow &row : arows) {
    // The separator test must come before the identifier test, because a separator row has an
    // empty identifier too.
    if (row.semr_bSeparator) {
      IMenuNode::AddSeparator(pmn);
      continue;
    }
    if (row.semr_idMessage == IDENT()) {
      IMenuNode::AddItem(pmn, row.semr_strCaption.Text(), IDENT(), nullptr, IDENT());
      continue;
    }
    CCmdArgHolder cah;
    // Only the set-text message takes an argument. HandleMessage reads it back as argument 0.
    if (row.semr_idMessage == Idents().sei_idSetText) cah.AddString(row.semr_strArgument.Text());
    IMenuItem *pmi =
        IMenuNode::AddMessageItem(pmn, row.semr_strCaption.Text(), row.semr_idMessage, cah.cah_pcalList, this, IDENT());
    if (row.semr_bCurrent && pmi != nullptr) IMenuNode::SelectItem(pmn, guiGetNode(pmi));
  }
}

// With the folder "Profile/", the word "History" and the console name "Main" this gives
// "Profile/Console/History_Main.txt". No slash is added, so the profile folder has to end in one.
// SaveLists skips a list whose name is empty.
CString CScriptEditControl::ListFileName(const char *strWord) const {
  const CString strFolder = guiGetProfileFolder(guiGetCurrentProfileName().Text());
  if (strFolder.Length() == 0 || sec_strConsoleName.Length() == 0) return CString();
  return strPrintF("%1Console/%2_%3.txt", strFolder, strWord, sec_strConsoleName);
}

void CScriptEditControl::SaveLists(void) {
  const struct {
    const char *strWord;
    const CRConCommandList *pccl;
  } aLists[] = {{"History", &sec_chHistory}, {"Favorites", &sec_chFavorites}};
  // Each list is handled by itself: a folder that cannot be created is reported, and the loop
  // still goes on to the next list.
  for (const auto &l : aLists) {
    const CString strFile = ListFileName(l.strWord);
    if (strFile.Length() == 0) continue;
    // A profile's first console has no folder for its lists yet.
    if (!filCreateDirectoryPath(strGetPath(strFile.Text()).Text())) {
      conError("Could not create the folder of %1\n", strFile);
      continue;
    }
    l.pccl->Save(strFile);
  }
}

BOOL CScriptEditControl::OnPreTerminate(void) {
  // The lists are written while the control is still whole, before the base class begins its own
  // ending.
  SaveLists();
  return CEditControl::OnPreTerminate();
}

CGuiNode *guiNewScriptEditControl(void) {
  return guiNewControlPair<CScriptEditControl, IBaseControl>(IDENT::FromText("Control.ScriptEdit"));
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CScriptEditControl, CEditControl, 1)
  MD_END_CLASS()
  MD_CLASS(CScriptEditMenuFiller, CMenuFiller, 1)
    MD_MEMBER(Handle<CGuiNode>, semf_hgnControl, 1, 0)
    MD_MEMBER(BOOL, semf_bFavorites, 2, 0)
  MD_END_CLASS()
}
