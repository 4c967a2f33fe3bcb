#pragma once
// The journal: editing operations recorded as undoable actions. An editor
// opens a batch scope for one user operation, adds an action per elementary
// change and commits the batch with a description. Committed batches form
// the done list of a holder; undo moves them to the undone list and redo
// back. The major commands move over a major batch with the minor ones that
// follow it, the minor commands over one batch. Without a current holder
// journaling is off: actions are dropped and scopes open nothing. GUI thread
// only.

#include "core/containers/list.h"
#include "core/containers/static_stack_array.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/strings/string.h"

class CGuiObject;
class CJournalActionBatch;

// A list node that knows the object it is part of.
template <class T> class CJournalLink : public CListNode {
public:
  T *jl_pOwner = nullptr;
};

class CJournalAction : public CObject {
public:
  MD_DECLARE_TYPE()
  CJournalLink<CJournalAction> ja_lnBatch;

  CJournalAction(void) { ja_lnBatch.jl_pOwner = this; }
  ~CJournalAction(void) override;
  virtual void Undo(void) = 0;
  virtual void Redo(void) = 0;
};

class CNullJournalAction : public CJournalAction {
public:
  MD_DECLARE_TYPE()
  void Undo(void) override {}
  void Redo(void) override {}
};

class CJournalActionBatch {
public:
  SLONG jab_slMajor = 1;
  SLONG jab_ctActions = 0;
  CString jab_strDescription = "no desc";
  CListHead jab_lhActions;  // oldest first; owned
  CJournalLink<CJournalActionBatch> jab_lnHolder;

  CJournalActionBatch(void) { jab_lnHolder.jl_pOwner = this; }
  ~CJournalActionBatch(void);
  CJournalActionBatch(const CJournalActionBatch &) = delete;
  CJournalActionBatch &operator=(const CJournalActionBatch &) = delete;
  // Undoes the actions newest first and deletes them.
  void Revert(void);
  void UndoActions(void);
  void RedoActions(void);
};

class CBaseJournalWrapper {
public:
  CJournalActionBatch *bjw_pjabOpen = nullptr;

  virtual ~CBaseJournalWrapper(void);
  // Reverts the open batch, which stays open and empty.
  virtual void Suspend(void);
  virtual void Resume(void);
};

class CJournalBatchHolder {
public:
  SLONG jbh_slChangeCounter = 0;
  SLONG jbh_ctDone = 0;
  SLONG jbh_ctUndone = 0;
  CListHead jbh_lhDone;                                        // oldest first; owned
  CListHead jbh_lhUndone;                                      // the tail is the next to redo; owned
  ULONG jbh_hOwner = 0;                                        // weak handle of the object told before a commit
  CStaticStackArray<CBaseJournalWrapper *> jbh_apbjwWrappers;  // innermost last

  CJournalBatchHolder(void) { jbh_apbjwWrappers.SetGrowStep(16); }
  ~CJournalBatchHolder(void);
  CJournalBatchHolder(const CJournalBatchHolder &) = delete;
  CJournalBatchHolder &operator=(const CJournalBatchHolder &) = delete;

  static void SetOwner(CJournalBatchHolder *pjbh, CGuiObject *pgoOwner);
};

// The wrapper an editor places around one operation. A scope opened while
// another is open on the same holder joins the outer batch: its actions go
// there, its commit only closes it, its discard undoes only its own actions.
class CJournalBatchScope : public CBaseJournalWrapper {
public:
  CJournalBatchHolder *jbs_pjbhHolder = nullptr;  // the holder it was opened on
  BOOL jbs_bJoined = FALSE;                       // shares the outer scope's batch
  CListNode *jbs_plnJoinMark = nullptr;           // the batch's last action when joined

  CJournalBatchScope(void);
  ~CJournalBatchScope(void) override;
  void Suspend(void) override;
  void Resume(void) override;
  void Commit(const char *strDescription, BOOL bMajor);
};

// The holder's owner (the journaling augment) makes it current while its node
// edits. Popping removes the holder's topmost entry wherever it lies; a
// holder that is not on the stack is a report.
void guiPushJournalHolder(CJournalBatchHolder *pjbh);
void guiPopJournalHolder(CJournalBatchHolder *pjbh);
CJournalBatchHolder *guiGetCurrentJournalHolder(void);
// Takes the action over; without a holder or an open batch it is deleted.
void guiJournalAddAction(CJournalAction *pja);
BOOL guiJournalUndo(BOOL bMajor);
BOOL guiJournalRedo(BOOL bMajor);
BOOL guiJournalCanUndo(BOOL bMajor);
BOOL guiJournalCanRedo(BOOL bMajor);
