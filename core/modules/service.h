#pragma once
// Services: static records with a start and a stop callback that belong to a
// group and a run level. Raising a group's level starts, level by level, the
// automatic services of each new level ordered by priority, module name and
// service name; lowering stops them in the reverse order. Run levels,
// services and modules change only on the main thread; nothing here locks.
//
// A service is defined beside its owner and registered as the meta global
// "_svc_" + its short name when its module registers:
//
//   SVC_SERVICE(Core, thr_svcThreading, "MultiThreading_System", "Application", 0, 0,
//               SST_AUTOMATIC, &thrStartThreading, &thrStopThreading)

#include "core/ident/ident.h"
#include "core/meta/types/declare.h"
#include "core/strings/string.h"

class CModule;

enum SvcStartType : SLONG {
  SST_AUTOMATIC = 0,
  SST_MANUAL = 1,
};

enum : ULONG {
  SVCF_RUNNING = 0x1,
};

typedef void (*SvcCallback)(void);

class CService {
public:
  IDENT svc_idName;   // "Service." + short name
  IDENT svc_idGroup;  // "Group." + group's short name
  ULONG svc_ulFlags = 0;
  INDEX svc_iRunLevel;
  INDEX svc_iPriority;                // lower starts first within a level
  CModule *svc_pmodModule = nullptr;  // filled whenever services are collected
  SvcStartType svc_sstType;
  SvcCallback svc_pfStart;  // either may be null
  SvcCallback svc_pfStop;

  // An empty record with empty names, as the metadata makes one.
  CService(void) = default;
  CService(const char *strShortName, const char *strGroupShortName, INDEX iRunLevel, INDEX iPriority,
           SvcStartType sstType, SvcCallback pfStart, SvcCallback pfStop);
  CService(const CService &) = delete;
  CService &operator=(const CService &) = delete;
};

// Defines the record and registers it with the module's declarations.
#define SVC_SERVICE(module, variable, shortName, groupShortName, runLevel, priority, startType, start, stop) \
  CService variable(shortName, groupShortName, runLevel, priority, startType, start, stop);                  \
  MD_DECLARATIONS(module) { MD_GLOBAL(CService, "_svc_" shortName, &(variable), 0) }

// A start-type override, found by service name.
enum : ULONG {
  SOF_OVERRIDE_TYPE = 0x1,  // so_slStartType replaces the record's
  SOF_SUPPRESS = 0x2,       // the service never starts while so_slSuppress is non-zero
};
struct CServiceOverride {
  IDENT so_idName;
  ULONG so_ulFlags = 0;
  SLONG so_slSuppress = 0;
  SLONG so_slStartType = SST_AUTOMATIC;
};

// Moves the group to the level (at least -1) and returns that level.
SLONG svcSetGroupRunLevel(IDENT idGroup, SLONG slLevel);
// The group's current level; -1 for a group never raised.
SLONG svcGetGroupRunLevel(IDENT idGroup);
// Fills the list with the group's services, only those of the module unless
// it is null and only those of the level unless it is -1, in start order.
INDEX svcGatherServices(CStaticStackArray<CService *> &apsvc, IDENT idGroup, CModule *pmod, SLONG slLevel);
// Run level, priority, module name and service name; names ignore case.
SLONG svcCompareServices(const CService *psvcA, const CService *psvcB);
void svcStartServiceRecord(CService *psvc);
void svcStopServiceRecord(CService *psvc);
// Starts a registered service by name; used for manual services.
void svcStartService(IDENT idName);
CService *svcFindService(IDENT idName);
// Sets the start type that the named service gets when its level is reached.
void svcSetStartTypeOverride(IDENT idName, SLONG slStartType);
// The override entry of the service, or null.
CServiceOverride *svcFindStartTypeOverride(IDENT idName);
// Starts the module's services of the levels its groups already reached, in
// the order the groups went up; used after a module file is loaded late.
void svcStartModuleServices(CModule *pmod);
// Stops the module's running services before it is unloaded.
void svcStopModuleServices(CModule *pmod);

// The steps groups went up, in order.
INDEX svcGetRunLevelHistoryCount(void);
IDENT svcGetRunLevelHistoryGroup(INDEX iEntry);
SLONG svcGetRunLevelHistoryLevel(INDEX iEntry);
