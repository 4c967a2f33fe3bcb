/*
 * Turns service and run-level events into log entries and, on request, into console lines. The two
 * event functions build an entry and pass it to the installed log, or return at once when there is
 * none. The log stores the entry first and then decides whether to print it, so the echo settings
 * never affect what is recorded. Texts are made only when an entry is described.
 */
#include "core/modules/service_log.h"

#include "core/errors/code_guard.h"
#include "core/format/print.h"
#include "core/log/console.h"
#include "core/modules/module.h"
#include "core/modules/service.h"

namespace {
// Not owned: a log must be removed or replaced here before it is destroyed, because later events
// are written through this pointer.
CServiceLog *svc_pslLog = nullptr;

const char *ModuleName(const CModule *pmod) { return pmod != nullptr ? pmod->mod_idName.GetText() : ""; }
}  // namespace

CServiceLog *svcGetServiceLog(void) { return svc_pslLog; }
void svcSetServiceLog(CServiceLog *psl) { svc_pslLog = psl; }

void CServiceLog::Add(const CServiceLogEntry &sle) {
  // When the start callback of A starts B, the count goes 1, 2, 1, 0. It is kept up with the echo
  // off, too.
  if (sle.sle_slKind == SLE_STARTING || sle.sle_slKind == SLE_STOPPING) sl_ctNested++;
  if (sle.sle_slKind == SLE_STARTED || sle.sle_slKind == SLE_STOPPED) sl_ctNested--;
  sl_asleEntries.Push(sle);
  if (!sl_bEcho) return;
  if (sle.sle_slKind == SLE_MESSAGE) {
    // The message is passed as an argument, not as the format, so a percent sign in it is not read
    // as a placeholder.
    conPrint(sle.sle_ulMessageType, "%1", sle.sle_strMessage);
    return;
  }
  // Relies on the level and module kinds being numbered without a gap, 4 to 11; a new kind placed
  // among them would count as a level event.
  const BOOL bLevelEvent = sle.sle_slKind >= SLE_LEVEL_RAISING && sle.sle_slKind <= SLE_MODULE_LOWERED;
  if (bLevelEvent && sle.sle_ctServices == 0 && sl_bSkipEmpty) return;
  conInfo("%1\n", svcDescribeServiceEvent(&sle));
}

void CServiceLog::AddMessage(ULONG ulType, const CString &strMessage) {
  CServiceLogEntry sle;
  sle.sle_slKind = SLE_MESSAGE;
  sle.sle_strMessage = strMessage;
  sle.sle_ulMessageType = ulType;
  Add(sle);
}

// Entries hold pointers to the service and module, not copies of their names, so both must still
// exist when an entry is described. Missing ones give empty names and priority 0.
CString svcDescribeServiceEvent(const CServiceLogEntry *psle) {
  if (CODEGUARD_FAILS(psle != nullptr)) return "<Error>";
  const CServiceLogEntry &sle = *psle;
  const char *strService = sle.sle_psvcService != nullptr ? sle.sle_psvcService->svc_idName.GetText() : "";
  const char *strModule = ModuleName(sle.sle_pmodModule);
  const CModule *pmodOfService = sle.sle_psvcService != nullptr ? sle.sle_psvcService->svc_pmodModule : nullptr;
  const INDEX iPriority = sle.sle_psvcService != nullptr ? sle.sle_psvcService->svc_iPriority : 0;
  const char *strGroup = sle.sle_idGroup.GetText();
  switch (sle.sle_slKind) {
    case SLE_STARTING:
      return strPrintF("Service: '%1' starting [Module: '%2', Priority: '%3'].", strService, ModuleName(pmodOfService),
                       iPriority);
    case SLE_STARTED: return strPrintF("Service: '%1' started.", strService);
    case SLE_STOPPING:
      return strPrintF("Service: '%1' stopping [Module: '%2', Priority: '%3'].", strService, ModuleName(pmodOfService),
                       iPriority);
    case SLE_STOPPED: return strPrintF("Service: '%1' stopped.", strService);
    case SLE_LEVEL_RAISING: return strPrintF("Starting services in '%1' runlevel '%2'.", strGroup, sle.sle_slLevel);
    case SLE_LEVEL_RAISED: return strPrintF("Services in '%1' runlevel '%2' started.", strGroup, sle.sle_slLevel);
    case SLE_MODULE_RAISING:
      return strPrintF("Starting '%1' module services in group '%2' runlevel '%3'.", strModule, strGroup,
                       sle.sle_slLevel);
    case SLE_MODULE_RAISED:
      return strPrintF("'%1' module services in group '%2' runlevel '%3' started.", strModule, strGroup,
                       sle.sle_slLevel);
    case SLE_LEVEL_LOWERING: return strPrintF("Stopping services in '%1' runlevel '%2'.", strGroup, sle.sle_slLevel);
    case SLE_LEVEL_LOWERED: return strPrintF("Services in '%1' runlevel '%2' stopped.", strGroup, sle.sle_slLevel);
    case SLE_MODULE_LOWERING:
      return strPrintF("Stopping '%1' module services in group '%2' runlevel '%3'.", strModule, strGroup,
                       sle.sle_slLevel);
    case SLE_MODULE_LOWERED:
      return strPrintF("'%1' module services in group '%2' runlevel '%3' stopped.", strModule, strGroup,
                       sle.sle_slLevel);
    case SLE_MESSAGE: return sle.sle_strMessage;
    default: return "<Error>";
  }
}

// The service must not be null once a log is installed; the start and stop functions check it
// before calling.
void svcLogServiceEvent(SLONG slKind, CService *psvc) {
  if (svc_pslLog == nullptr) return;
  CServiceLogEntry sle;
  sle.sle_slKind = slKind;
  sle.sle_psvcService = psvc;
  sle.sle_pmodModule = psvc->svc_pmodModule;
  sle.sle_idGroup = psvc->svc_idGroup;
  sle.sle_slLevel = psvc->svc_iRunLevel;
  sle.sle_ctServices = 1;
  svc_pslLog->Add(sle);
}

// A null module marks a change of the whole group; otherwise the event concerns only that module's
// services.
void svcLogLevelEvent(SLONG slKind, IDENT idGroup, SLONG slLevel, INDEX ctServices, CModule *pmod) {
  if (svc_pslLog == nullptr) return;
  CServiceLogEntry sle;
  sle.sle_slKind = slKind;
  sle.sle_pmodModule = pmod;
  sle.sle_idGroup = idGroup;
  sle.sle_slLevel = slLevel;
  sle.sle_ctServices = ctServices;
  svc_pslLog->Add(sle);
}
