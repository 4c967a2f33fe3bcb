/*
 * Moves service groups up and down through run levels and starts or stops the services that belong
 * to each level. Services are not kept in a list here: each change scans the meta globals, picks
 * the matching records and sorts them, so a newly registered service is found at the next scan.
 * Group states, the history of upward steps and the start-type overrides are shared lists that
 * live for the process. The history lets a module that is loaded late catch up with levels its
 * groups have already passed, and be stopped again in the opposite order.
 */
#include "core/modules/service.h"

#include "core/containers/sort.h"
#include "core/containers/static_stack_array.h"
#include "core/errors/code_guard.h"
#include "core/format/print.h"
#include "core/log/console.h"
#include "core/meta/types/meta_global.h"
#include "core/modules/module.h"
#include "core/modules/service_log.h"
#include "core/text/compare.h"

namespace {
// A group starts at -1, below level 0, so raising it to 0 is already a step that starts services.
// The highest level survives lowering and decides whether a later raise is written to the history.
struct GroupState {
  IDENT gs_idGroup;
  SLONG gs_slLevel = -1;
  SLONG gs_slHighest = -1;
};

struct HistoryStep {
  IDENT hs_idGroup;
  SLONG hs_slLevel = -1;
};

// The three lists are built on the first call, so code that runs during static initialisation can
// use them as well.
CStaticStackArray<GroupState> &GroupStates(void) {
  static CStaticStackArray<GroupState> sags;
  return sags;
}

CStaticStackArray<HistoryStep> &History(void) {
  static CStaticStackArray<HistoryStep> sahs;
  return sahs;
}

CStaticStackArray<CServiceOverride> &Overrides(void) {
  static CStaticStackArray<CServiceOverride> saso;
  return saso;
}

// The pointer is valid only until another group is added, because the list may then move its
// storage.
GroupState *FindGroup(IDENT idGroup) {
  CStaticStackArray<GroupState> &sags = GroupStates();
  for (INDEX i = 0; i < sags.Count(); i++) {
    if (sags[i].gs_idGroup == idGroup) return &sags[i];
  }
  return nullptr;
}

GroupState &FindOrAddGroup(IDENT idGroup) {
  GroupState *pgs = FindGroup(idGroup);
  if (pgs != nullptr) return *pgs;
  GroupState &gs = GroupStates().Push();
  // Sets the defaults explicitly, so that a new group begins at -1 whatever the pushed slot held.
  gs = GroupState();
  gs.gs_idGroup = idGroup;
  return gs;
}

IDENT ServiceTypeName(void) {
  static const IDENT idService = IDENT::FromText("CService");
  return idService;
}

// Guards the casts in the functions that walk the meta globals: only a non-null address whose
// declared type is named "CService" may be read as a service record.
BOOL IsServiceGlobal(const CMetaGlobal &mg) {
  return mg.mg_pvAddress != nullptr && mg.mg_dtrType.GetName() == ServiceTypeName();
}

const char *ModuleName(const CService *psvc) {
  return psvc->svc_pmodModule != nullptr ? psvc->svc_pmodModule->mod_idName.GetText() : "";
}

// The sorted elements are pointers to services, so each argument points to such a pointer.
int CompareForSort(const void *pvA, const void *pvB) {
  const SLONG sl = svcCompareServices(*static_cast<CService *const *>(pvA), *static_cast<CService *const *>(pvB));
  return sl < 0 ? -1 : (sl > 0 ? 1 : 0);
}

// Starts the collected services in order, unless their start type, after
// overrides, is manual or they are suppressed.
void StartCollected(CStaticStackArray<CService *> &apsvc) {
  for (INDEX i = 0; i < apsvc.Count(); i++) {
    CService *psvc = apsvc[i];
    SLONG slType = psvc->svc_sstType;
    const CServiceOverride *pso = svcFindStartTypeOverride(psvc->svc_idName);
    if (pso != nullptr) {
      // Suppression is checked first and wins over a replaced start type. It needs both the flag
      // and a non-zero value; clearing either lets the service start again.
      if ((pso->so_ulFlags & SOF_SUPPRESS) && pso->so_slSuppress != 0) continue;
      // Works in both directions: a manual service can be made to start with its level, and an
      // automatic one held back.
      if (pso->so_ulFlags & SOF_OVERRIDE_TYPE) slType = pso->so_slStartType;
    }
    if (slType != SST_MANUAL) svcStartServiceRecord(psvc);
  }
}

// Stops the running ones in reverse order; the rest pass silently.
void StopCollected(CStaticStackArray<CService *> &apsvc) {
  for (INDEX i = apsvc.Count() - 1; i >= 0; i--) {
    if (apsvc[i]->svc_ulFlags & SVCF_RUNNING) svcStopServiceRecord(apsvc[i]);
  }
}
}  // namespace

// The prefixes become part of the names: "MultiThreading_System" in "Application" gives
// "Service.MultiThreading_System" and "Group.Application". Lookups by name need these full forms.
CService::CService(const char *strShortName, const char *strGroupShortName, INDEX iRunLevel, INDEX iPriority,
                   SvcStartType sstType, SvcCallback pfStart, SvcCallback pfStop)
    : svc_idName(IDENT::FromText(strPrintF("Service.%1", strShortName).Text())),
      svc_idGroup(IDENT::FromText(strPrintF("Group.%1", strGroupShortName).Text())),
      svc_iRunLevel(iRunLevel),
      svc_iPriority(iPriority),
      svc_sstType(sstType),
      svc_pfStart(pfStart),
      svc_pfStop(pfStop) {}

// A negative result puts A first: at the same run level, priorities 5 and 10 give -5. The names
// only break ties, which keeps the order independent of the order of registration.
SLONG svcCompareServices(const CService *psvcA, const CService *psvcB) {
  if (psvcA->svc_iRunLevel != psvcB->svc_iRunLevel) return psvcA->svc_iRunLevel - psvcB->svc_iRunLevel;
  if (psvcA->svc_iPriority != psvcB->svc_iPriority) return psvcA->svc_iPriority - psvcB->svc_iPriority;
  const INDEX iModule = strCompareNoCase(ModuleName(psvcA), ModuleName(psvcB));
  if (iModule != 0) return iModule;
  return strCompareNoCase(psvcA->svc_idName.GetText(), psvcB->svc_idName.GetText());
}

INDEX svcGatherServices(CStaticStackArray<CService *> &apsvc, IDENT idGroup, CModule *pmod, SLONG slLevel) {
  // Drops the old entries but keeps the storage, so one list can serve level after level.
  apsvc.ssa_ctUsed = 0;
  CDynamicContainer<CMetaGlobal> &cmg = mdGetMetaGlobals();
  for (INDEX i = 0; i < cmg.Count(); i++) {
    const CMetaGlobal &mg = *cmg[i];
    if (!IsServiceGlobal(mg)) continue;
    CService *psvc = static_cast<CService *>(mg.mg_pvAddress);
    // Filled in before the filters, since the module filter, the sort and the log all read it.
    psvc->svc_pmodModule = mg.mg_pmodModule;
    if (psvc->svc_idGroup != idGroup) continue;
    if (pmod != nullptr && psvc->svc_pmodModule != pmod) continue;
    if (slLevel != -1 && psvc->svc_iRunLevel != slLevel) continue;
    apsvc.Push(psvc);
  }
  // With fewer than two entries there is nothing to sort, and an empty list has no element 0 to
  // take the address of.
  if (apsvc.Count() >= 2) sysSortArray(&apsvc[0], apsvc.Count(), sizeof(CService *), &CompareForSort);
  return apsvc.Count();
}

// Looks at neither run level, start type nor overrides; those are decided by the caller. A service
// without a start callback still becomes running, so that it can be stopped later.
void svcStartServiceRecord(CService *psvc) {
  if (CODEGUARD_FAILS(psvc != nullptr)) return;
  if (psvc->svc_ulFlags & SVCF_RUNNING) {
    conError("Can't start service '%1' because it is already started.\n", psvc->svc_idName.GetText());
    return;
  }
  svcLogServiceEvent(SLE_STARTING, psvc);
  if (psvc->svc_pfStart != nullptr) psvc->svc_pfStart();
  // Set after the callback returns, so the service does not count as running while it is still
  // starting.
  psvc->svc_ulFlags |= SVCF_RUNNING;
  svcLogServiceEvent(SLE_STARTED, psvc);
}

void svcStopServiceRecord(CService *psvc) {
  if (CODEGUARD_FAILS(psvc != nullptr)) return;
  if (!(psvc->svc_ulFlags & SVCF_RUNNING)) {
    conError("Can't stop service '%1' because it isn't running.\n", psvc->svc_idName.GetText());
    return;
  }
  svcLogServiceEvent(SLE_STOPPING, psvc);
  if (psvc->svc_pfStop != nullptr) psvc->svc_pfStop();
  // Cleared after the callback returns, so the service counts as running until it has finished
  // stopping.
  psvc->svc_ulFlags &= ~SVCF_RUNNING;
  svcLogServiceEvent(SLE_STOPPED, psvc);
}

CService *svcFindService(IDENT idName) {
  CDynamicContainer<CMetaGlobal> &cmg = mdGetMetaGlobals();
  for (INDEX i = 0; i < cmg.Count(); i++) {
    const CMetaGlobal &mg = *cmg[i];
    if (!IsServiceGlobal(mg)) continue;
    CService *psvc = static_cast<CService *>(mg.mg_pvAddress);
    if (psvc->svc_idName == idName) {
      // A start by name does not pass through svcGatherServices, so the module is filled in here
      // for the log.
      psvc->svc_pmodModule = mg.mg_pmodModule;
      return psvc;
    }
  }
  return nullptr;
}

void svcStartService(IDENT idName) {
  CService *psvc = svcFindService(idName);
  if (psvc == nullptr) {
    conError("Can't start service '%1' because it isn't registered properly.\n", idName.GetText());
    return;
  }
  svcStartServiceRecord(psvc);
}

CServiceOverride *svcFindStartTypeOverride(IDENT idName) {
  CStaticStackArray<CServiceOverride> &saso = Overrides();
  for (INDEX i = 0; i < saso.Count(); i++) {
    if (saso[i].so_idName == idName) return &saso[i];
  }
  return nullptr;
}

void svcSetStartTypeOverride(IDENT idName, SLONG slStartType) {
  CServiceOverride *pso = svcFindStartTypeOverride(idName);
  if (pso == nullptr) {
    pso = &Overrides().Push();
    *pso = CServiceOverride();
    pso->so_idName = idName;
  }
  pso->so_slStartType = slStartType;
  // Adds to the flags rather than replacing them, so a suppression already set on the entry stays
  // in force.
  pso->so_ulFlags |= SOF_OVERRIDE_TYPE;
}

SLONG svcGetGroupRunLevel(IDENT idGroup) {
  const GroupState *pgs = FindGroup(idGroup);
  return pgs != nullptr ? pgs->gs_slLevel : -1;
}

// Goes one level at a time, so lower levels are complete before higher ones begin. Raising from -1
// to 1 starts level 0, then level 1; lowering from 1 to -1 stops level 1, then level 0. Asking for
// the current level does nothing, and values below -1 are treated as -1, which stops the whole
// group.
SLONG svcSetGroupRunLevel(IDENT idGroup, SLONG slLevel) {
  CStaticStackArray<HistoryStep> &sahs = History();
  if (sahs.ssa_saStorage.Count() == 0) {
    sahs.SetGrowStep(32);
    sahs.Reserve(64);
  }
  if (slLevel < -1) slLevel = -1;
  FindOrAddGroup(idGroup);
  CStaticStackArray<CService *> apsvc;
  // The group's state is looked up again after each callback: a callback may
  // add groups, which can move the states.
  while (FindGroup(idGroup)->gs_slLevel < slLevel) {
    GroupState &gs = *FindGroup(idGroup);
    const SLONG slStep = gs.gs_slLevel + 1;
    if (slLevel > gs.gs_slHighest) {
      HistoryStep &hs = sahs.Push();
      hs.hs_idGroup = idGroup;
      hs.hs_slLevel = slStep;
    }
    const INDEX ct = svcGatherServices(apsvc, idGroup, nullptr, slStep);
    svcLogLevelEvent(SLE_LEVEL_RAISING, idGroup, slStep, ct, nullptr);
    // Stored before the services start, so their callbacks already see the new level. It is also
    // the last use of the reference before callbacks run and may move the states.
    gs.gs_slLevel = slStep;
    if (slStep > gs.gs_slHighest) gs.gs_slHighest = slStep;
    StartCollected(apsvc);
    svcLogLevelEvent(SLE_LEVEL_RAISED, idGroup, slStep, ct, nullptr);
  }
  while (FindGroup(idGroup)->gs_slLevel > slLevel) {
    const SLONG slStep = FindGroup(idGroup)->gs_slLevel;
    const INDEX ct = svcGatherServices(apsvc, idGroup, nullptr, slStep);
    svcLogLevelEvent(SLE_LEVEL_LOWERING, idGroup, slStep, ct, nullptr);
    StopCollected(apsvc);
    // Stored after the services have stopped, so stop callbacks still see the level being left.
    FindGroup(idGroup)->gs_slLevel = slStep - 1;
    svcLogLevelEvent(SLE_LEVEL_LOWERED, idGroup, slStep, ct, nullptr);
  }
  return slLevel;
}

void svcStartModuleServices(CModule *pmod) {
  if (CODEGUARD_FAILS(pmod != nullptr)) return;
  CStaticStackArray<CService *> apsvc;
  for (INDEX i = 0; i < History().Count(); i++) {
    // A copy, because a start callback may raise a group and so make the history move its storage.
    const HistoryStep hs = History()[i];
    // Steps above the group's present level are passed over: if it reached 3 but was lowered to 1,
    // only levels 0 and 1 are started for the module.
    if (svcGetGroupRunLevel(hs.hs_idGroup) < hs.hs_slLevel) continue;
    const INDEX ct = svcGatherServices(apsvc, hs.hs_idGroup, pmod, hs.hs_slLevel);
    svcLogLevelEvent(SLE_MODULE_RAISING, hs.hs_idGroup, hs.hs_slLevel, ct, pmod);
    StartCollected(apsvc);
    svcLogLevelEvent(SLE_MODULE_RAISED, hs.hs_idGroup, hs.hs_slLevel, ct, pmod);
  }
}

void svcStopModuleServices(CModule *pmod) {
  if (CODEGUARD_FAILS(pmod != nullptr)) return;
  CStaticStackArray<CService *> apsvc;
  // Walks the history backwards, so the module's services stop in the reverse of the order in
  // which the groups went up.
  for (INDEX i = History().Count() - 1; i >= 0; i--) {
    const HistoryStep hs = History()[i];
    if (svcGetGroupRunLevel(hs.hs_idGroup) < hs.hs_slLevel) continue;
    const INDEX ct = svcGatherServices(apsvc, hs.hs_idGroup, pmod, hs.hs_slLevel);
    svcLogLevelEvent(SLE_MODULE_LOWERING, hs.hs_idGroup, hs.hs_slLevel - 1, ct, pmod);
    StopCollected(apsvc);
    svcLogLevelEvent(SLE_MODULE_LOWERED, hs.hs_idGroup, hs.hs_slLevel - 1, ct, pmod);
  }
}

INDEX svcGetRunLevelHistoryCount(void) { return History().Count(); }

IDENT svcGetRunLevelHistoryGroup(INDEX iEntry) {
  // An index out of range gives an empty name here, and -1 in the level function below.
  if (CODEGUARD_FAILS(iEntry >= 0 && iEntry < History().Count())) return IDENT();
  return History()[iEntry].hs_idGroup;
}

SLONG svcGetRunLevelHistoryLevel(INDEX iEntry) {
  if (CODEGUARD_FAILS(iEntry >= 0 && iEntry < History().Count())) return -1;
  return History()[iEntry].hs_slLevel;
}

// The callbacks and the module pointer are not declared, so the metadata does not show them.
MD_DECLARATIONS(Core) {
  MD_ENUM(SvcStartType, 0)
    MD_VALUE(SST_AUTOMATIC, "Automatic")
    MD_VALUE(SST_MANUAL, "Manual")
  MD_END_ENUM()

  MD_STRUCT(CService, 1)
    MD_MEMBER(IDENT, svc_idName, 1, 0)
    MD_MEMBER(IDENT, svc_idGroup, 2, 0)
    MD_MEMBER(ULONG, svc_ulFlags, 3, 0)
    MD_MEMBER(INDEX, svc_iRunLevel, 4, 0)
    MD_MEMBER(INDEX, svc_iPriority, 5, 0)
    MD_MEMBER(SvcStartType, svc_sstType, 6, 0)
  MD_END_CLASS()
}
