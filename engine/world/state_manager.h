#pragma once
// The state manager of a world's scripting domain: the schedule of script
// objects ordered by the time at which each runs next, the object being run,
// and the desired states and transition traces kept for debugging. The
// current state manager follows the current world.

#include <map>

#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/meta/types/meta_pointer.h"
#include "core/strings/string.h"
#include "core/time/time.h"
#include "core/types.h"

class CMetaGlobal;

class CSMEntry {
public:
  CMetaHandle sme_mhObject;
  Time sme_tmNextThink = Time(-(SQUAD(1) << 32));  // -1 second
  INDEX sme_iCurrentState = -1;
  INDEX sme_iCurrentLabel = -1;
  INDEX sme_iCurrentLatent = -1;
  SLONG sme_slBasePointer = -1;
  SLONG sme_iReturnLabel = -1;
  INDEX sme_iNextEntry = -1;
  INDEX sme_iPrevEntry = -1;
  SLONG sme_slTypeOffset = 0;
  IDENT sme_idNextThinker;
};

// The schedule: entries linked in ascending time order, with free slots.
class CEntryList {
public:
  CStaticStackArray<CSMEntry> enl_asmeEntries;
  CStaticStackArray<INDEX> enl_aiFreeSlots;
  INDEX enl_iHead = -1;
  INDEX enl_iTail = -1;
  // Beside the list, for entries that go before its tail: the last entry of
  // each time in it, by time. Built at the first such insertion, kept by
  // Insert and Remove while the list has entries, and checked against the
  // list at each use, so that a list that changed behind its back (read
  // from a file, emptied) is never misplaced into; only the list is saved.
  std::map<SQUAD, INDEX> enl_mapLastOfTime;
  BOOL enl_bIndexed = FALSE;

  CEntryList(void);
  // The index of the object's entry, from the head; -1 when it has none.
  INDEX Find(ULONG ulHandle, CDataType *pdt) const;
  // The last entry whose time is not later than the time; -1 when a new
  // entry of that time goes first.
  INDEX FindInsertPosition(Time tm) const;
  // Inserts a copy in time order, after the entries of the same time; its
  // index.
  INDEX Insert(const CSMEntry &sme);
  // Unlinks the entry, resets its slot and frees it.
  void Remove(INDEX iEntry);

private:
  // The index's answer when the list confirms it, else -2; itNext is where
  // the index holds, or would hold, the times after it.
  INDEX IndexedInsertPosition(Time tm, std::map<SQUAD, INDEX>::const_iterator &itNext) const;
  // The list's own answer: walking from the tail.
  INDEX WalkToInsertPosition(Time tm) const;
  // Whether i (or -1, before the head) is where an entry of the time goes
  // in a list in time order.
  BOOL IsInsertPosition(INDEX i, Time tm) const;
  // Indexes the list; FALSE (and no index) when it is not in time order.
  BOOL BuildIndex(void);
  void DropIndex(void);
};

class CStateDebugEntry {
public:
  CMetaHandle sde_mhObject;
  CString sde_strStackTrace;
};

class CDesiredState {
public:
  CMetaHandle des_mhObject;
  INDEX des_iDesiredState = -1;
};

class CStateManager {
public:
  Time stm_tmCurrentTime;
  CSMEntry stm_smeCurrentEntry;
  BOOL stm_bCurrentEntityStateChanged = FALSE;
  CEntryList stm_enlEntries;
  CStaticStackArray<CStateDebugEntry> stm_asdeDebugEntries;
  CStaticStackArray<CDesiredState> stm_adesDesiredStates;

  CStateManager(void);
  ~CStateManager();
  CStateManager(const CStateManager &) = delete;
  CStateManager &operator=(const CStateManager &) = delete;

  // Removes the object's entry and debug entry; the script of the object
  // being run stops.
  void RemoveObject(const CMetaHandle &mhObject);

  // Replaces the object's entry by one at that time, label and state; the
  // new entry's index.
  INDEX Schedule(const CMetaHandle &mhObject, CDataType *pdtClass, Time tm, INDEX iLabel, INDEX iState);
  INDEX ScheduleIn(const CMetaHandle &mhObject, CDataType *pdtClass, FLOAT fSeconds, INDEX iLabel, INDEX iState);

  // Changes the object's state now: 'OnEnd' of the old state, the desired
  // state (which 'OnEnd' may change) stored, 'OnBegin' of the new one, and
  // the object scheduled at once at label 0.
  void GotoStateNow(const CMetaHandle &mhObject, CDataType *pdtClass, INDEX iState);
  // For the object being run only records the change, which CheckState makes;
  // any other object changes at once.
  void GotoState(const CMetaHandle &mhObject, CDataType *pdtClass, INDEX iState);
  // Makes a recorded change of the object being run and suspends its run.
  void CheckState(const CMetaHandle &mhObject, CDataType *pdtClass);
  // Reschedule the object after the seconds, or one time unit later, to
  // resume at the label (in a latent: at the latent's return label).
  void Sleep(const CMetaHandle &mhObject, CDataType *pdtClass, FLOAT fSeconds, INDEX iLabel);
  void Yield(const CMetaHandle &mhObject, CDataType *pdtClass, INDEX iLabel);
  // Runs the latent function's 'Begin' and 'Run' parts for the object being
  // run, which stays in the latent, and suspends its run.
  void EnterLatent(const CMetaHandle &mhObject, CDataType *pdtClass, INDEX iLatent);
  // Ends the object's latent function, running its 'Abort' part; the object
  // being run goes back to its state's return label.
  void LeaveLatent(const CMetaHandle &mhObject, CDataType *pdtClass);

  // Advances the clock to the time and runs every object due by then, in
  // schedule order, each resuming at its state's label.
  void Step(Time tmNew);

  // Desired states and debug entries are matched by the handle alone. A
  // missing desired state reports a code guard and gives -2.
  void SetDesiredState(const CMetaHandle &mhObject, INDEX iState);
  INDEX GetDesiredState(const CMetaHandle &mhObject);
  void SetDebugEntry(const CMetaHandle &mhObject, const CString &strText);
  void RemoveDebugEntry(const CMetaHandle &mhObject);

private:
  void Reschedule(const CMetaHandle &mhObject, CDataType *pdtClass, Time tmAt, INDEX iLabel);
  // Runs a latent's part with the object as this, keeping the machine's code
  // position and stack top.
  void RunLatentPart(void *pvObject, const CMetaGlobal *pmgPart);
  // Resumes the current entry's script.
  void Dispatch(void);
};

// The object's next thinker and the seconds until it thinks, "No thinker"
// or "No state manager.".
CString dbgGetThinker(ULONG henEntity);
// Print the entity's state, and the state of every scheduled object, as
// debug lines.
void dbgDumpEntityState(ULONG henEntity);
void dbgDumpStates(void);

// Keep the script stack of every state change; also call 'OnDebugBegin' and
// 'OnDebugEnd'.
extern BOOL dbg_bLogTransitionStack;
extern BOOL dbg_bCallDebugFuncs;

// The current state manager: a plain global, null when no world is current.
CStateManager *stmGetCurrentStateManager(void);
void stmSetCurrentStateManager(CStateManager *pstm);
