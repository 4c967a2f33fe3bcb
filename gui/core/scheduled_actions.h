#pragma once
// Scheduled actions: work queued to run at a fixed point of a later pass of
// the message loop (a message to an object, a command or a callback, each
// with a copy of its arguments); and deferred updates, objects polled in
// every idle pass until they cancel.
//
// The queue has a mutex of its own, a leaf: it is never held while an
// action runs.

#include "core/containers/element_type.h"
#include "core/ident/ident.h"
#include "core/meta/types/type_variable.h"
#include "gui/core/input/action_targets.h"

class CCmdArgList;
class CGuiObject;

enum ScheduledActionOccurrence : SLONG {
  SAO_AFTER = 0,   // after the pass's main dispatch
  SAO_BEFORE = 1,  // before it
  SAO_ONIDLE = 2,  // in the idle pass, between the root's Idle and the SAO_AFTER actions
};

class CScheduledAction {
public:
  INDEX sa_iLockCount = 0;                // runs holding the record; 0 = free
  CActionTarget *sa_patAction = nullptr;  // owned
  ScheduledActionOccurrence sa_sao = SAO_AFTER;
};

template <> struct ContainerElementType<CScheduledAction> {
  static CDataType *Get(void) { return md_pdtTypeOf<CScheduledAction>; }
};

// Each appends a record with a copy of the arguments; any occurrence but
// SAO_AFTER wakes a waiting loop. A null target or callback, or an empty
// message or command, is a code-guard report and schedules nothing.
void guiScheduleMessage(CGuiObject *pgoTarget, IDENT idMessage, const CCmdArgList *pcalArgs,
                        ScheduledActionOccurrence sao);
void guiScheduleCommand(IDENT idCommand, const CCmdArgList *pcalArgs, ScheduledActionOccurrence sao);
void guiScheduleCallback(GuiTargetCallback pfCallback, void *pvContext, const CCmdArgList *pcalArgs,
                         ScheduledActionOccurrence sao);
// Runs, in scheduling order, the records of the occurrence that were queued
// when the run began and that no outer run holds, then removes them.
void guiRunScheduledActions(ScheduledActionOccurrence sao);
// The records queued, of every occurrence.
INDEX guiCountScheduledActions(void);

// An object polled in every idle pass between Request and Cancel.
class CDeferredUpdate {
public:
  ULONG du_ulFlags = 0;  // bit 0: requested

  virtual ~CDeferredUpdate(void);
  virtual void Update(void) = 0;
  // Starts the polling; an object already requested stays requested once.
  void Request(void);
  // Stops it; nothing when not requested.
  void Cancel(void);
};
