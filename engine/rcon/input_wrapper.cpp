/*
 * Runs each edit of the input line along one path: save the old state, change the line, tell the
 * completion and the history, then compare with the saved state and tell the observers. History
 * browsing and completion write their results along the same path, so each puts suppress calls on
 * its own helper around them.
 */
#include "engine/rcon/input_wrapper.h"

#include "core/errors/code_guard.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "engine/script/script_vm.h"

CRConInputWrapper::CRConInputWrapper(void)
    : rciw_prcilInput(new CRConInputLine),
      rciw_prcacAC(new CRConAutoComplete),
      rciw_prcchHistory(new CRConCommandHistory) {}

CRConInputWrapper::~CRConInputWrapper(void) {
  delete rciw_prcilInput;
  delete rciw_prcacAC;
  delete rciw_prcchHistory;
  for (INDEX i = 0; i < rciw_crcioObservers.Count(); i++) {
    if (rciw_crcioObservers[i] != nullptr) memDeleteObject(rciw_crcioObservers[i]);
  }
}

void CRConInputWrapper::Edit(EditKind ek, CHAR ch, const CString &strText, INDEX iValue) {
  CRConInputLine &rcil = *rciw_prcilInput;
  // Saved before the change so that the comparisons below show what this one edit did.
  rcil.SaveState();
  switch (ek) {
    // A refused character returns before the helpers and observers are told. The cast turns a
    // negative CHAR into a value above 126, which is refused.
    case EK_INSERT:
      // The line travels as 7-bit text to every kind of client.
      if (CODEGUARD_FAILS(UBYTE(ch) >= 32 && UBYTE(ch) <= 126)) return;
      rcil.InsertChar(ch);
      break;
    case EK_SET_TEXT: rcil.SetText(strText); break;
    case EK_DELETE: rcil.DeleteChar(iValue); break;
    case EK_SET_CURSOR: rcil.SetCursor(iValue); break;
  }
  rciw_prcacAC->OnInputEdited();
  rciw_prcchHistory->OnInputEdited();
  ULONG ulFlags = 0;
  // Replacing "abc" by "ABC" with the cursor already at 3 sets neither flag, and the observers are
  // still called, with 0.
  if (rcil.IsTextChanged()) ulFlags |= ICF_TEXT;
  if (rcil.IsCursorChanged()) ulFlags |= ICF_CURSOR;
  for (INDEX i = 0; i < rciw_crcioObservers.Count(); i++) rciw_crcioObservers[i]->OnInputChanged(ulFlags);
}

void CRConInputWrapper::InsertChar(CHAR ch) { Edit(EK_INSERT, ch, CString(), 0); }
void CRConInputWrapper::SetText(const CString &strText) { Edit(EK_SET_TEXT, 0, strText, 0); }
void CRConInputWrapper::DeleteChar(INDEX iWhich) { Edit(EK_DELETE, 0, CString(), iWhich); }
void CRConInputWrapper::SetCursor(INDEX iPosition) { Edit(EK_SET_CURSOR, 0, CString(), iPosition); }

void CRConInputWrapper::AddToHistory(const CString &strCommand) {
  rciw_prcchHistory->GetCommands().Add(strCommand);
  // The line itself is untouched here, so the observers are not told.
  rciw_prcchHistory->OnInputEdited();
}

void CRConInputWrapper::BrowseHistory(INDEX iDirection) {
  const CString strText = GetText();
  const INDEX iFound = rciw_prcchHistory->Search(strText, -1, iDirection > 0);
  // Without a match the line stays as it is and nobody is notified.
  if (iFound == -1) return;
  // SetText leads to the history's OnInputEdited, and this pair marks the recalled command as the
  // browse's own edit. The completion is not suppressed and is told as for typed text.
  rciw_prcchHistory->BeginSuppress();
  SetText(rciw_prcchHistory->GetCommands().GetAt(iFound));
  rciw_prcchHistory->EndSuppress();
}

void CRConInputWrapper::AutoComplete(INDEX iDirection) {
  CRConAutoComplete &rcac = *rciw_prcacAC;
  BOOL bNewCycle = FALSE;
  if (rcac.rcac_bResetCycle) {
    // Clearing the flag lets the next call continue this cycle from the same stored text and
    // cursor.
    rcac.rcac_bResetCycle = FALSE;
    rcac.rcac_iCursor = GetCursor();
    rcac.rcac_strText = GetText();
    bNewCycle = TRUE;
  }
  // A continuing cycle completes the text it began with, not the one shown.
  const CString strText = rcac.rcac_strText;
  ApplyCompletion(strText, rcac.rcac_iCursor, bNewCycle, iDirection);
}

void CRConInputWrapper::ApplyCompletion(const CString &strText, INDEX iCursor, BOOL bNewCycle, INDEX iDirection) {
  CScriptVM *psvm = vmGetScriptVM();
  if (bNewCycle) {
    psvm->ResetCompletion();
    psvm->ResetMemberCompletion();
  }
  INDEX iNewCursor = iCursor;
  const CString strNew = iDirection > 0 ? psvm->CompleteNext(strText, iCursor, iNewCursor)
                                        : psvm->CompletePrevious(strText, iCursor, iNewCursor);
  rciw_prcacAC->BeginSuppress();
  SetText(strNew);
  // Must follow SetText, which puts the cursor at the end. The two calls are separate edits, so
  // the observers hear twice, the second time of the cursor at most.
  SetCursor(iNewCursor);
  rciw_prcacAC->EndSuppress();
}

MD_DECLARATIONS(Engine) {
  MD_CLASS(CRCInputObserver, CObject, 1)
  MD_END_CLASS()
  MD_STRUCT(CRConInputWrapper, 1)
    MD_MEMBER(CRConInputLine *, rciw_prcilInput, 1, SMF_OWNED)
    MD_MEMBER(CRConAutoComplete *, rciw_prcacAC, 2, SMF_OWNED)
    MD_MEMBER(CRConCommandHistory *, rciw_prcchHistory, 3, SMF_OWNED)
  MD_END_CLASS()
}
