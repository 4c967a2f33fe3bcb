#pragma once
// The optional service log: records every service start and stop and every
// run-level change, and echoes them to the console while asked to. Nothing
// installs one by default.

#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/strings/string.h"

class CModule;
class CService;

// Event kinds.
enum : SLONG {
  SLE_STARTING = 0,
  SLE_STARTED = 1,
  SLE_STOPPING = 2,
  SLE_STOPPED = 3,
  SLE_LEVEL_RAISING = 4,
  SLE_LEVEL_RAISED = 5,
  SLE_MODULE_RAISING = 6,
  SLE_MODULE_RAISED = 7,
  SLE_LEVEL_LOWERING = 8,
  SLE_LEVEL_LOWERED = 9,
  SLE_MODULE_LOWERING = 10,
  SLE_MODULE_LOWERED = 11,
  SLE_MESSAGE = 12,
};

struct CServiceLogEntry {
  SLONG sle_slKind = SLE_MESSAGE;
  CService *sle_psvcService = nullptr;
  CModule *sle_pmodModule = nullptr;
  IDENT sle_idGroup;
  SLONG sle_slLevel = 0;
  SLONG sle_ctServices = 0;
  CString sle_strMessage;
  ULONG sle_ulMessageType = 0;
};

class CServiceLog {
public:
  CStaticStackArray<CServiceLogEntry> sl_asleEntries;
  BOOL sl_bSkipEmpty = FALSE;  // level events that concern no service are not echoed
  BOOL sl_bEcho = FALSE;       // entries are printed to the console
  INDEX sl_ctNested = 0;       // service starts and stops under way

  // Appends the entry and echoes it.
  void Add(const CServiceLogEntry &sle);
  // A free message (kind 12) with its console message type.
  void AddMessage(ULONG ulType, const CString &strMessage);
};

// The installed log or null; installing null removes it. The caller owns it.
CServiceLog *svcGetServiceLog(void);
void svcSetServiceLog(CServiceLog *psl);
// The text of an entry; "<Error>" for an unknown kind or no entry.
CString svcDescribeServiceEvent(const CServiceLogEntry *psle);

// Tells the installed log, if any.
void svcLogServiceEvent(SLONG slKind, CService *psvc);
void svcLogLevelEvent(SLONG slKind, IDENT idGroup, SLONG slLevel, INDEX ctServices, CModule *pmod);
