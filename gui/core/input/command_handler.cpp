/*
 * Keeps named handlers, each with a table of commands and one of shortcuts, and runs commands from
 * them. Registration appends; command lookups go from the newest entry back, so a later
 * registration covers an earlier one of the same name. HandleShortcut turns a key code into
 * shortcut ids, matches them against the handler's shortcuts and calls ExecuteCommand until one
 * answers non-zero. An optional bound lets a caller go on to older registrations. A process-wide
 * table under a mutex finds handlers by name.
 */
#include "gui/core/input/command_handler.h"

#include <climits>
#include <cstdlib>
#include <new>

#include "core/errors/code_guard.h"
#include "core/format/print.h"
#include "core/meta/types/declare.h"
#include "core/threads/mutex.h"
#include "gui/core/gui_args.h"
#include "gui/core/nodes/gui_record.h"
#include "gui/core/gui_registries.h"

namespace {
constexpr INDEX CH_GROW_STEP = 16;

// Used where a registration gives no callback, so that rc_pfExecute and rc_pfEnabled can be called
// without a null test.
ULONG AlwaysExecuted(void *) { return 1; }
BOOL AlwaysEnabled(void *) { return TRUE; }

struct HandlerRecord {
  IDENT hr_idName;
  CCommandHandler *hr_pch = nullptr;
};

// ht_mx guards the rows, from name to handler, not the command and shortcut arrays inside a
// handler.
struct HandlerTable {
  CMutex ht_mx;
  CStaticStackArray<HandlerRecord> ht_ahr;
};

// Built in place and never destroyed: handlers live as long as the process
// and stay reachable to the end.
HandlerTable &Handlers(void) {
  static HandlerTable &ht = *new (std::malloc(sizeof(HandlerTable))) HandlerTable;
  return ht;
}

// Pushes a copy of the arguments for one call, and pops them after it.
class CCommandArguments {
public:
  // Null arguments push nothing, so the callbacks see whatever list was current before the call.
  // The flag keeps the pop in step with the push.
  explicit CCommandArguments(const CCmdArgList *pcal) : ca_bPushed(pcal != nullptr) {
    if (ca_bPushed) guiPushArgumentsCopy(pcal);
  }
  ~CCommandArguments(void) {
    if (ca_bPushed) guiPopArguments();
  }
  CCommandArguments(const CCommandArguments &) = delete;
  CCommandArguments &operator=(const CCommandArguments &) = delete;

private:
  BOOL ca_bPushed;
};

// The combined events accept two key events each: CAE_PRESSANDHELD takes part on CAE_KEYPRESS and
// CAE_KEYHELD, but not on CAE_KEYRELEASE.
BOOL ShortcutTakesPart(CommandActivationEvent caeShortcut, CommandActivationEvent cae) {
  if (caeShortcut == cae) return TRUE;
  if (caeShortcut == CAE_PRESSANDRELEASE) return cae == CAE_KEYPRESS || cae == CAE_KEYRELEASE;
  if (caeShortcut == CAE_PRESSANDHELD) return cae == CAE_KEYPRESS || cae == CAE_KEYHELD;
  return FALSE;
}
}  // namespace

CCommandHandler::CCommandHandler(IDENT idName) : ch_idName(idName) {
  ch_arcCommands.SetGrowStep(CH_GROW_STEP);
  ch_acsShortcuts.SetGrowStep(CH_GROW_STEP);
}

CCommandHandler::~CCommandHandler(void) {
  for (INDEX i = 0; i < ch_acsShortcuts.Count(); i++) {
    guiDeleteArgumentList(ch_acsShortcuts[i].cs_pcalArgList);
    ch_acsShortcuts[i].cs_pcalArgList = nullptr;
  }
}

// Returns the highest index that holds the command and is not above *piBound. With A, B, A
// registered, A gives 2 without a bound, 0 with a bound of 1 and -1 with a bound of -1. An empty
// table gives -1 as well.
INDEX CCommandHandler::FindCommand(IDENT idCommand, const INDEX *piBound) const {
  INDEX iStart = ch_arcCommands.Count() - 1;
  if (piBound != nullptr && *piBound < iStart) iStart = *piBound;
  for (INDEX i = iStart; i >= 0; i--) {
    if (ch_arcCommands[i].rc_idCommand == idCommand) return i;
  }
  return -1;
}

ULONG CCommandHandler::ExecuteCommand(void *pvContext, IDENT idCommand, INDEX *piBound, const CCmdArgList *pcalArgs) {
  const INDEX iCommand = FindCommand(idCommand, piBound);
  if (iCommand < 0) return 0;
  // A copy: a callback may register commands and move the table.
  const RegisteredCommand rc = ch_arcCommands[iCommand];
  // Pushed before the enabled test, so both callbacks see these arguments, and popped after the
  // execute callback has answered.
  const CCommandArguments ca(pcalArgs);
  if (!rc.rc_pfEnabled(pvContext)) return 0;
  if (piBound != nullptr) *piBound = iCommand;
  return rc.rc_pfExecute(pvContext);
}

BOOL CCommandHandler::IsCommandEnabled(void *pvContext, IDENT idCommand, INDEX *piBound) {
  const INDEX iCommand = FindCommand(idCommand, piBound);
  if (iCommand < 0) return FALSE;
  // Written back even when the command turns out to be disabled; passing one less next time
  // reaches the older registration.
  if (piBound != nullptr) *piBound = iCommand;
  const GuiCommandEnabled pfEnabled = ch_arcCommands[iCommand].rc_pfEnabled;
  return pfEnabled(pvContext);
}

BOOL CCommandHandler::GetTooltip(void *, IDENT idCommand, CString &strTooltip, INDEX *piBound) {
  const INDEX iCommand = FindCommand(idCommand, piBound);
  if (iCommand < 0) return FALSE;
  if (piBound != nullptr) *piBound = iCommand;
  // TRUE tells that the command exists; the text may still be empty, as a null tooltip is
  // registered as an empty one.
  strTooltip = ch_arcCommands[iCommand].rc_idTooltip.GetText();
  return TRUE;
}

ULONG CCommandHandler::FindShortcutCode(void *, IDENT idCommand) {
  // Takes the oldest shortcut of the command, while FindCommand prefers the newest command. 0
  // means that it has none.
  for (INDEX i = 0; i < ch_acsShortcuts.Count(); i++) {
    if (ch_acsShortcuts[i].cs_idCommand == idCommand) return guiGetShortcut(ch_acsShortcuts[i].cs_idShortcut).gsr_ulKey;
  }
  return 0;
}

BOOL CCommandHandler::HandleShortcut(void *pvContext, ULONG ulCode, CommandActivationEvent cae) {
  // A copy: commands may look up other keys, which reuse the shared result.
  const CStaticStackArray<IDENT> aidBound = guiGetShortcutsForKey(ulCode);
  // Sets no limit at first: FindCommand starts at the last entry when the bound lies above it.
  INDEX iBound = INT_MAX;
  for (INDEX iShortcut = ch_acsShortcuts.Count() - 1; iShortcut >= 0; iShortcut--) {
    if (iShortcut >= ch_acsShortcuts.Count()) continue;
    const CommandShortcut &cs = ch_acsShortcuts[iShortcut];
    if (!ShortcutTakesPart(cs.cs_caeEvent, cae)) continue;
    // Read out before the call, since a command that registers shortcuts may move the array and
    // leave cs dangling.
    const IDENT idShortcut = cs.cs_idShortcut;
    const IDENT idCommand = cs.cs_idCommand;
    const CCmdArgList *pcalArgs = cs.cs_pcalArgList;
    for (INDEX iId = aidBound.Count() - 1; iId >= 0; iId--) {
      // A shortcut with an empty name matches no key.
      if (aidBound[iId] != idShortcut || idShortcut.GetText()[0] == 0) continue;
      if (ExecuteCommand(pvContext, idCommand, &iBound, pcalArgs) != 0) return TRUE;
      // An enabled command that answered 0 has left its index in iBound. After index 5 declines,
      // the bound becomes 4, and the rest of the walk sees only entries 4 and below.
      iBound--;
    }
  }
  return FALSE;
}

void guiRegisterCommand(CCommandHandler *pch, const char *strCommand, const char *strTooltip, const char *,
                        GuiCommandExecute pfExecute, GuiCommandEnabled pfEnabled) {
  if (CODEGUARD_FAILS(pch != nullptr)) return;
  RegisteredCommand &rc = pch->ch_arcCommands.Push();
  rc.rc_idCommand = IDENT::FromText(strCommand);
  rc.rc_idTooltip = IDENT::FromText(strTooltip != nullptr ? strTooltip : "");
  rc.rc_pfExecute = pfExecute != nullptr ? pfExecute : &AlwaysExecuted;
  rc.rc_pfEnabled = pfEnabled != nullptr ? pfEnabled : &AlwaysEnabled;
}

void guiRegisterShortcut(CCommandHandler *pch, const char *strCommand, const char *strShortcut, ULONG ulCode,
                         CommandActivationEvent cae, const CCmdArgList *pcalArgs) {
  if (CODEGUARD_FAILS(pch != nullptr)) return;
  // A shortcut without a name gets one from the command and the number of shortcuts so far: with
  // two already registered, one for Save becomes "Save 2". It must be built before the push below
  // changes the count.
  const CString strId = strShortcut != nullptr && strShortcut[0] != 0
                            ? CString(strShortcut)
                            : strPrintF("%1 %2", strCommand, pch->ch_acsShortcuts.Count());
  const IDENT idShortcut = IDENT::FromText(strId.Text());
  guiAddShortcutRecord(idShortcut, ulCode);
  CommandShortcut &cs = pch->ch_acsShortcuts.Push();
  cs.cs_idCommand = IDENT::FromText(strCommand);
  cs.cs_idShortcut = idShortcut;
  cs.cs_caeEvent = cae;
  cs.cs_pcalArgList = guiCopyArgumentList(pcalArgs);
}

void guiRegisterCommandTable(IDENT idHandler, const CommandTableRow *pctr, INDEX ctRows) {
  // A second call for the same handler name changes nothing, so the rows are not doubled.
  if (guiFindCommandHandler(idHandler) != nullptr) return;
  CCommandHandler *pch = guiGetCommandHandler(idHandler);
  for (INDEX i = 0; i < ctRows; i++) {
    guiRegisterCommand(pch, pctr[i].ctr_strCommand, pctr[i].ctr_strDescription, "", pctr[i].ctr_pfExecute, nullptr);
  }
  for (INDEX i = 0; i < ctRows; i++) {
    for (ULONG ulKey : pctr[i].ctr_aulKeys) {
      // A zero key is an unused slot. Every other key becomes a shortcut of its own, so a row with
      // two keys and no shortcut name gets two generated names.
      if (ulKey == 0) continue;
      guiRegisterShortcut(pch, pctr[i].ctr_strCommand, pctr[i].ctr_strShortcutName, ulKey, pctr[i].ctr_cae, nullptr);
    }
  }
}

void guiDeleteCommandHandler(CCommandHandler *pch) { guiDeleteRecord(pch); }

CCommandHandler *guiGetCommandHandler(IDENT idHandler) {
  // Made before the lock is taken, which keeps guiNewRecord out from under the table's mutex.
  CCommandHandler *pch = guiNewRecord<CCommandHandler>(idHandler);
  HandlerTable &ht = Handlers();
  CMutexLocker ml(&ht.ht_mx, TRUE);
  HandlerRecord &hr = ht.ht_ahr.Push();
  hr.hr_idName = idHandler;
  hr.hr_pch = pch;
  return pch;
}

CCommandHandler *guiFindCommandHandler(IDENT idHandler) {
  HandlerTable &ht = Handlers();
  CMutexLocker ml(&ht.ht_mx, TRUE);
  for (INDEX i = 0; i < ht.ht_ahr.Count(); i++) {
    if (ht.ht_ahr[i].hr_idName == idHandler) return ht.ht_ahr[i].hr_pch;
  }
  return nullptr;
}

void guiListCommandHandlers(CStaticStackArray<IDENT> &aidOut) {
  HandlerTable &ht = Handlers();
  CMutexLocker ml(&ht.ht_mx, TRUE);
  // Appends in table order; what aidOut already holds stays.
  for (INDEX i = 0; i < ht.ht_ahr.Count(); i++) aidOut.Push(ht.ht_ahr[i].hr_idName);
}

void guiFreeCommandHandlers(void) {
  HandlerTable &ht = Handlers();
  CStaticStackArray<HandlerRecord> ahr;
  {
    CMutexLocker ml(&ht.ht_mx, TRUE);
    // The swap empties the shared table in one step, so lookups no longer find the old handlers
    // while the loop below deletes them.
    ahr.Swap(ht.ht_ahr);
  }
  // Deleted with the lock let go: the table's lock is a leaf.
  for (INDEX i = 0; i < ahr.Count(); i++) guiDeleteCommandHandler(ahr[i].hr_pch);
}

// The callback pointers of RegisteredCommand are not listed; only its two names are described.
MD_DECLARATIONS(DovuvaDuz) {
  MD_ENUM(CommandActivationEvent, 0)
    MD_VALUE(CAE_INVALID, "")
    MD_VALUE(CAE_NONE, "None")
    MD_VALUE(CAE_KEYPRESS, "Direct key press")
    MD_VALUE(CAE_KEYHELD, "Direct key held")
    MD_VALUE(CAE_KEYRELEASE, "Direct key release")
    MD_VALUE(CAE_PRESSANDHELD, "Direct key press and held")
    MD_VALUE(CAE_PRESSANDRELEASE, "Direct key press and release")
  MD_END_ENUM()
  MD_STRUCT(RegisteredCommand, 1)
    MD_MEMBER(IDENT, rc_idCommand, 1, 0)
    MD_MEMBER(IDENT, rc_idTooltip, 2, 0)
  MD_END_CLASS()
  MD_STRUCT(CommandShortcut, 1)
    MD_MEMBER(IDENT, cs_idCommand, 1, 0)
    MD_MEMBER(IDENT, cs_idShortcut, 2, 0)
    MD_MEMBER(CommandActivationEvent, cs_caeEvent, 3, 0)
    MD_MEMBER(CCmdArgList *, cs_pcalArgList, 4, SMF_OWNED)
  MD_END_CLASS()
  MD_STRUCT(CCommandHandler, 1)
    MD_MEMBER(IDENT, ch_idName, 1, 0)
    MD_MEMBER(CStaticStackArray<RegisteredCommand>, ch_arcCommands, 2, 0)
    MD_MEMBER(CStaticStackArray<CommandShortcut>, ch_acsShortcuts, 3, 0)
  MD_END_CLASS()
}
