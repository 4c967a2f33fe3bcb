/*
 * Records edits as actions, groups them into batches and moves whole batches between a done and an
 * undone list. A stack of holders decides whose journal is current, and each holder has its own
 * stack of wrappers, the innermost of which owns or shares the open batch. A scope opens a batch,
 * guiJournalAddAction records into it, and Commit files it as done; a scope that ends without
 * Commit undoes what it recorded. Undo and redo are refused while the innermost wrapper has a
 * batch open. At start the file also registers the undo and redo commands with their shortcuts.
 */
#include "gui/core/journal.h"

#include "core/errors/code_guard.h"
#include "core/handles/handles.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/command_router.h"
#include "gui/core/nodes/gui_object.h"

namespace {
CStaticStackArray<CJournalBatchHolder *> &Holders(void) {
  // Built on first use, so a holder can be pushed whatever the order in which static objects are
  // initialized.
  static CStaticStackArray<CJournalBatchHolder *> apjbh;
  return apjbh;
}

// The cast holds only for nodes embedded in a CJournalLink, so a walk must test IsEnd before it
// asks for the owner.
CJournalAction *ActionOf(CListNode *pln) { return static_cast<CJournalLink<CJournalAction> *>(pln)->jl_pOwner; }
CJournalActionBatch *BatchOf(CListNode *pln) {
  return static_cast<CJournalLink<CJournalActionBatch> *>(pln)->jl_pOwner;
}
// The list ends in a node of its own on either side, not in null, so this one test serves walks in
// both directions.
BOOL IsEnd(const CListHead &lh, const CListNode *pln) { return pln == &lh.lh_lnFront || pln == &lh.lh_lnBack; }

CBaseJournalWrapper *Innermost(CJournalBatchHolder *pjbh) {
  CStaticStackArray<CBaseJournalWrapper *> &apbjw = pjbh->jbh_apbjwWrappers;
  return apbjw.Count() > 0 ? apbjw[apbjw.Count() - 1] : nullptr;
}

BOOL HasOpenBatch(CJournalBatchHolder *pjbh) {
  CBaseJournalWrapper *pbjw = Innermost(pjbh);
  return pbjw != nullptr && pbjw->bjw_pjabOpen != nullptr;
}

// The batch's destructor unlinks it from the list, which is what lets the loop come to an end.
void DeleteBatches(CListHead &lh, SLONG &ct) {
  while (!lh.IsEmpty()) delete BatchOf(lh.Last());
  ct = 0;
}

// Undoes and deletes the batch's actions after the mark (all of them for
// none), newest first.
void RevertAfter(CJournalActionBatch &jab, CListNode *plnMark) {
  // With actions A, B and C and the mark at A, C and then B are undone and deleted, and the count
  // goes from 3 to 1. A null mark never equals a real node, so the loop then runs until the list
  // is empty.
  while (!jab.jab_lhActions.IsEmpty() && jab.jab_lhActions.Last() != plnMark) {
    CJournalAction *pja = ActionOf(jab.jab_lhActions.Last());
    pja->Undo();
    // Deleting the action also unlinks it, so the next turn finds the one before it.
    memDeleteObject(pja);
    jab.jab_ctActions--;
  }
}

// Removes the wrapper from its holder's stack; the new innermost resumes,
// unless the wrapper had joined its batch (it was never suspended).
void PopWrapper(CJournalBatchHolder *pjbh, CBaseJournalWrapper *pbjw, BOOL bResume) {
  CStaticStackArray<CBaseJournalWrapper *> &apbjw = pjbh->jbh_apbjwWrappers;
  INDEX i = apbjw.Count() - 1;
  while (i >= 0 && apbjw[i] != pbjw) i--;
  if (CODEGUARD_FAILS(i >= 0)) return;
  // Has to be worked out before the removal changes the count. A wrapper taken from the middle
  // resumes nobody, as the innermost one stays the same.
  const BOOL bInnermost = i == apbjw.Count() - 1;
  apbjw.RemoveAt(i);
  if (bResume && bInnermost && apbjw.Count() > 0) apbjw[apbjw.Count() - 1]->Resume();
}

// The batch an undo or redo goes to, or null.
CJournalActionBatch *UndoTarget(CJournalBatchHolder *pjbh, BOOL bMajor) {
  CListHead &lh = pjbh->jbh_lhDone;
  // The newest batch is last. A minor undo takes that one, while a major undo looks past minor
  // batches for the nearest major one.
  for (CListNode *pln = lh.Last(); !IsEnd(lh, pln); pln = pln->ln_pPrev) {
    if (!bMajor || BatchOf(pln)->jab_slMajor != 0) return BatchOf(pln);
  }
  return nullptr;
}

CJournalActionBatch *RedoTarget(CJournalBatchHolder *pjbh, BOOL bMajor) {
  CListHead &lh = pjbh->jbh_lhUndone;
  for (CListNode *pln = lh.Last(); !IsEnd(lh, pln); pln = pln->ln_pPrev) {
    if (!bMajor || BatchOf(pln)->jab_slMajor != 0) return BatchOf(pln);
  }
  return nullptr;
}

// The comma drops the journal's answer, so the command returns 1 whether or not anything was
// undone.
ULONG UndoMajor(void *) { return guiJournalUndo(TRUE), 1; }
ULONG RedoMajor(void *) { return guiJournalRedo(TRUE), 1; }
ULONG UndoMinor(void *) { return guiJournalUndo(FALSE), 1; }
ULONG RedoMinor(void *) { return guiJournalRedo(FALSE), 1; }
BOOL CanUndoMajor(void *) { return guiJournalCanUndo(TRUE); }
BOOL CanRedoMajor(void *) { return guiJournalCanRedo(TRUE); }
BOOL CanUndoMinor(void *) { return guiJournalCanUndo(FALSE); }
BOOL CanRedoMinor(void *) { return guiJournalCanRedo(FALSE); }

void StartJournalCommands(void) {
  CCommandHandler *pch = guiGetGlobalCommandHandler();
  if (CODEGUARD_FAILS(pch != nullptr)) return;
  // The codes hold modifier bits above a key number: 0x80000040 is Ctrl with key 0x40, and
  // 0xA0000040 adds Shift for the minor variant.
  const struct {
    const char *strCommand;
    const char *strCaption;
    ULONG ulShortcut;
    GuiCommandExecute pfExecute;
    GuiCommandEnabled pfEnabled;
  } aCommands[] = {
      {"Command.UndoMajorBatch", "Undo", 0x80000040, &UndoMajor, &CanUndoMajor},
      {"Command.RedoMajorBatch", "Redo", 0x80000025, &RedoMajor, &CanRedoMajor},
      {"Command.UndoMinorBatch", "Undo minor", 0xA0000040, &UndoMinor, &CanUndoMinor},
      {"Command.RedoMinorBatch", "Redo minor", 0xA0000025, &RedoMinor, &CanRedoMinor},
  };
  for (const auto &c : aCommands) {
    guiRegisterCommand(pch, c.strCommand, c.strCaption, "", c.pfExecute, c.pfEnabled);
    guiRegisterShortcut(pch, c.strCommand, "", c.ulShortcut, CAE_PRESSANDHELD, nullptr);
  }
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcJournalCommands, "JournalCommands", "DovuvaDUZ", 2, 100, SST_AUTOMATIC,
            &StartJournalCommands, nullptr)
SVC_SERVICE(DovuvaDuz, gui_svcJournalBatchHolder, "JournalBatchHolder", "Tools", 0, 100, SST_AUTOMATIC, nullptr,
            nullptr)

CJournalAction::~CJournalAction(void) { ja_lnBatch.UnlinkIfLinked(); }

// Deletes the actions without undoing them, so the edits stay in force; Revert is the way to take
// them back. A batch still in a holder's list leaves it here.
CJournalActionBatch::~CJournalActionBatch(void) {
  while (!jab_lhActions.IsEmpty()) memDeleteObject(ActionOf(jab_lhActions.Last()));
  jab_lnHolder.UnlinkIfLinked();
}

void CJournalActionBatch::Revert(void) { RevertAfter(*this, nullptr); }

// Runs newest first, so each action finds the state it left behind. The actions stay in the batch
// for a later redo, unlike in Revert.
void CJournalActionBatch::UndoActions(void) {
  for (CListNode *pln = jab_lhActions.Last(); !IsEnd(jab_lhActions, pln); pln = pln->ln_pPrev) ActionOf(pln)->Undo();
}

// Runs oldest first, the order in which the edits were made.
void CJournalActionBatch::RedoActions(void) {
  for (CListNode *pln = jab_lhActions.First(); !IsEnd(jab_lhActions, pln); pln = pln->ln_pNext) ActionOf(pln)->Redo();
}

CBaseJournalWrapper::~CBaseJournalWrapper(void) {}

void CBaseJournalWrapper::Suspend(void) {
  // The batch itself stays open but empty, ready to record again.
  if (bjw_pjabOpen != nullptr) bjw_pjabOpen->Revert();
}

void CBaseJournalWrapper::Resume(void) {}

CJournalBatchHolder::~CJournalBatchHolder(void) {
  // No edit is undone here; only the history goes.
  DeleteBatches(jbh_lhUndone, jbh_ctUndone);
  DeleteBatches(jbh_lhDone, jbh_ctDone);
}

void CJournalBatchHolder::SetOwner(CJournalBatchHolder *pjbh, CGuiObject *pgoOwner) {
  if (CODEGUARD_FAILS(pjbh != nullptr)) return;
  // The owner is kept as a handle, so it may go before the holder does; Commit looks it up again.
  pjbh->jbh_hOwner = pgoOwner != nullptr ? hdlPointerToHandle(pgoOwner) : 0;
}

CJournalBatchScope::CJournalBatchScope(void) {
  CJournalBatchHolder *pjbh = guiGetCurrentJournalHolder();
  // Without a holder journaling is off.
  if (pjbh == nullptr) return;
  jbs_pjbhHolder = pjbh;
  CBaseJournalWrapper *pbjwOuter = Innermost(pjbh);
  if (pbjwOuter != nullptr && pbjwOuter->bjw_pjabOpen != nullptr) {
    // Joins the outer operation's batch instead of undoing its edits.
    bjw_pjabOpen = pbjwOuter->bjw_pjabOpen;
    jbs_bJoined = TRUE;
    CListHead &lh = bjw_pjabOpen->jab_lhActions;
    // Remembers where the outer operation's actions end, so that a discard goes back just that
    // far. If there were none, null is right too: everything in the batch then came later.
    jbs_plnJoinMark = lh.IsEmpty() ? nullptr : lh.Last();
  } else {
    if (pbjwOuter != nullptr) pbjwOuter->Suspend();
    bjw_pjabOpen = new CJournalActionBatch;
  }
  pjbh->jbh_apbjwWrappers.Push(this);
}

CJournalBatchScope::~CJournalBatchScope(void) {
  CJournalBatchHolder *pjbh = jbs_pjbhHolder;
  // After a Commit, or when there was no holder, nothing is left to discard.
  if (bjw_pjabOpen == nullptr || pjbh == nullptr) return;
  // Scopes must close in reverse order of opening, and with the holder they were opened on as the
  // current one.
  if (CODEGUARD_FAILS(pjbh == guiGetCurrentJournalHolder() && Innermost(pjbh) == this)) return;
  // Discard: only what this scope recorded.
  RevertAfter(*bjw_pjabOpen, jbs_plnJoinMark);
  // A joined batch belongs to the outer scope, which goes on recording into it.
  if (!jbs_bJoined) delete bjw_pjabOpen;
  bjw_pjabOpen = nullptr;
  PopWrapper(pjbh, this, !jbs_bJoined);
}

// A scope with an open batch is joined by an inner one rather than suspended, so a call here is
// reported as an error.
void CJournalBatchScope::Suspend(void) {
  conError("Suspend called on unsupported batch type\n");
  CBaseJournalWrapper::Suspend();
}

void CJournalBatchScope::Resume(void) { conError("Resume called on unsupported batch type\n"); }

void CJournalBatchScope::Commit(const char *strDescription, BOOL bMajor) {
  CJournalBatchHolder *pjbh = jbs_pjbhHolder;
  if (bjw_pjabOpen == nullptr || pjbh == nullptr) return;
  if (CODEGUARD_FAILS(pjbh == guiGetCurrentJournalHolder() && Innermost(pjbh) == this)) return;
  CJournalActionBatch *pjab = bjw_pjabOpen;
  // Cleared first, so that the destructor finds no batch and does not undo the committed edits.
  bjw_pjabOpen = nullptr;
  // A joined scope only closes: the outer one commits the batch.
  if (!jbs_bJoined) {
    // A batch without actions is dropped, so that it never becomes an undo step that does nothing.
    if (pjab->jab_ctActions > 0) {
      pjab->jab_slMajor = bMajor ? 1 : 0;
      pjab->jab_strDescription = strDescription != nullptr ? strDescription : "";
      CGuiObject *pgoOwner =
          pjbh->jbh_hOwner != 0 ? static_cast<CGuiObject *>(hdlHandleToPointer(pjbh->jbh_hOwner)) : nullptr;
      if (pgoOwner != nullptr && !guiIsObjectTerminated(pgoOwner)) {
        // The owner hears of the batch before it enters the done list. The scope is still
        // innermost but has no open batch by now, so an action added directly from the handler is
        // not recorded.
        guiSendMessageImpl(pgoOwner, IDENT::FromText("Message.PreCommitBatch"));
      }
      pjbh->jbh_lhDone.AddTail(pjab->jab_lnHolder);
      pjbh->jbh_ctDone++;
    } else {
      delete pjab;
    }
  }
  PopWrapper(pjbh, this, !jbs_bJoined);
}

void guiPushJournalHolder(CJournalBatchHolder *pjbh) {
  if (CODEGUARD_FAILS(pjbh != nullptr)) return;
  Holders().Push(pjbh);
}

void guiPopJournalHolder(CJournalBatchHolder *pjbh) {
  CStaticStackArray<CJournalBatchHolder *> &apjbh = Holders();
  // Owners come and go in any order (two editors' activations may cross):
  // the holder leaves from wherever it lies, and the others keep their order.
  for (INDEX i = apjbh.Count() - 1; i >= 0; i--) {
    if (apjbh[i] != pjbh) continue;
    apjbh.RemoveAt(i);
    return;
  }
  // Reached only when the holder was not on the stack at all.
  CODEGUARD_FAILS(FALSE);
}

CJournalBatchHolder *guiGetCurrentJournalHolder(void) {
  CStaticStackArray<CJournalBatchHolder *> &apjbh = Holders();
  return apjbh.Count() > 0 ? apjbh[apjbh.Count() - 1] : nullptr;
}

// Takes over the action: it ends up in the open batch or is deleted, so the caller must not use it
// afterwards unless it knows that a batch is open. One already linked into a batch is left there.
void guiJournalAddAction(CJournalAction *pja) {
  if (CODEGUARD_FAILS(pja != nullptr)) return;
  CJournalBatchHolder *pjbh = guiGetCurrentJournalHolder();
  // Journaling off, or nothing open to record into: the action goes.
  if (pjbh == nullptr || !HasOpenBatch(pjbh)) {
    // A holder without an open batch is a caller's fault; no holder is not.
    if (pjbh != nullptr) CODEGUARD_FAILS(FALSE);
    memDeleteObject(pja);
    return;
  }
  if (CODEGUARD_FAILS(!pja->ja_lnBatch.IsLinked())) return;
  // A new edit makes the undone batches impossible to redo. They go as soon as an action is
  // recorded, so discarding the scope later does not bring them back.
  DeleteBatches(pjbh->jbh_lhUndone, pjbh->jbh_ctUndone);
  CJournalActionBatch *pjab = Innermost(pjbh)->bjw_pjabOpen;
  pjab->jab_lhActions.AddTail(pja->ja_lnBatch);
  pjab->jab_ctActions++;
  pjbh->jbh_slChangeCounter++;
}

BOOL guiJournalCanUndo(BOOL bMajor) {
  CJournalBatchHolder *pjbh = guiGetCurrentJournalHolder();
  return pjbh != nullptr && !HasOpenBatch(pjbh) && UndoTarget(pjbh, bMajor) != nullptr;
}

BOOL guiJournalCanRedo(BOOL bMajor) {
  CJournalBatchHolder *pjbh = guiGetCurrentJournalHolder();
  return pjbh != nullptr && !HasOpenBatch(pjbh) && RedoTarget(pjbh, bMajor) != nullptr;
}

BOOL guiJournalUndo(BOOL bMajor) {
  CJournalBatchHolder *pjbh = guiGetCurrentJournalHolder();
  if (pjbh == nullptr) return FALSE;
  if (CODEGUARD_FAILS(!HasOpenBatch(pjbh) && UndoTarget(pjbh, bMajor) != nullptr)) return FALSE;
  // With major M1 and then minors m2 and m3 done, a major undo takes back m3, m2 and M1 and stops
  // there; a minor undo takes back m3 alone.
  for (;;) {
    CJournalActionBatch *pjab = BatchOf(pjbh->jbh_lhDone.Last());
    pjab->UndoActions();
    pjab->jab_lnHolder.Unlink();
    pjbh->jbh_ctDone--;
    // The batch undone last goes to the tail, so redo, which also takes from the tail, starts with
    // the oldest edit.
    pjbh->jbh_lhUndone.AddTail(pjab->jab_lnHolder);
    pjbh->jbh_ctUndone++;
    if (!bMajor || pjab->jab_slMajor != 0 || pjbh->jbh_lhDone.IsEmpty()) break;
  }
  pjbh->jbh_slChangeCounter++;
  return TRUE;
}

BOOL guiJournalRedo(BOOL bMajor) {
  CJournalBatchHolder *pjbh = guiGetCurrentJournalHolder();
  if (pjbh == nullptr) return FALSE;
  CJournalActionBatch *pjabTarget = HasOpenBatch(pjbh) ? nullptr : RedoTarget(pjbh, bMajor);
  if (CODEGUARD_FAILS(pjabTarget != nullptr)) return FALSE;
  BOOL bPassed = FALSE;
  while (!pjbh->jbh_lhUndone.IsEmpty()) {
    CJournalActionBatch *pjab = BatchOf(pjbh->jbh_lhUndone.Last());
    // After M1, m2 and m3 were undone, a major redo repeats M1 and then the minors that followed
    // it, and stops before the next major batch. A minor redo stops after one batch.
    if (bPassed && (!bMajor || pjab->jab_slMajor != 0)) break;
    if (pjab == pjabTarget) bPassed = TRUE;
    pjab->RedoActions();
    pjab->jab_lnHolder.Unlink();
    pjbh->jbh_ctUndone--;
    pjbh->jbh_lhDone.AddTail(pjab->jab_lnHolder);
    pjbh->jbh_ctDone++;
  }
  // Counts the whole call as one change, however many batches it moved.
  pjbh->jbh_slChangeCounter++;
  return TRUE;
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CJournalAction, CObject, 1)
  MD_END_CLASS()
  MD_CLASS(CNullJournalAction, CJournalAction, 1)
  MD_END_CLASS()
}
