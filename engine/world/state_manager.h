#pragma once
// The state manager of a world's scripting domain: the schedule of script
// objects ordered by the time at which each runs next, the object being run,
// and the desired states and transition traces kept for debugging. The
// current state manager follows the current world.

#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/meta/types/meta_pointer.h"
#include "core/strings/string.h"
#include "core/time/time.h"
#include "core/types.h"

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

  CEntryList(void);
  // The index of the object's entry, from the head; -1 when it has none.
  INDEX Find(ULONG ulHandle, CDataType *pdt) const;
  // Unlinks the entry, resets its slot and frees it.
  void Remove(INDEX iEntry);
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
};

// The current state manager: a plain global, null when no world is current.
CStateManager *stmGetCurrentStateManager(void);
void stmSetCurrentStateManager(CStateManager *pstm);
