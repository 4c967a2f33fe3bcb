/*
 * Runs the two remote console services for the lifetime of one object: the constructor turns the
 * console's line handlers on before it starts them, and the destructor undoes this in reverse,
 * turning the handlers off only if they were off before.
 */
#include "tests/gui/controls/text/local_rcon_client.h"

#include <iterator>

#include "core/log/console.h"
#include "core/modules/service.h"
#include "engine/rcon/local_protocol.h"
#include "engine/rcon/rcon_client.h"

namespace {
const char *const SERVICES[] = {"Service.RConServer", "Service.RConServer_Local"};
}  // namespace

CLocalRConServer::CLocalRConServer(void) {
  lrs_bLineHandlers = conAreLineHandlersEnabled();
  conEnableLineHandlers();
  for (const char *strName : SERVICES) svcStartService(IDENT::FromText(strName));
}

CLocalRConServer::~CLocalRConServer(void) {
  // Backwards through the table, so that the local service stops before Service.RConServer; one
  // that is not running is skipped.
  for (INDEX i = INDEX(std::size(SERVICES)) - 1; i >= 0; i--) {
    CService *psvc = svcFindService(IDENT::FromText(SERVICES[i]));
    if (psvc != nullptr && (psvc->svc_ulFlags & SVCF_RUNNING)) svcStopServiceRecord(psvc);
  }
  if (!lrs_bLineHandlers) conDisableLineHandlers();
}

CRConClient *CLocalRConServer::NewClient(void) {
  CRConClient *prcc = new CRConClient;
  CLocalRConClientProtocol *plcp = new (mdGetType<CLocalRConClientProtocol>()) CLocalRConClientProtocol;
  plcp->Connect("");
  // The client keeps this pointer; the script edit test calls DeleteProtocol before it deletes the
  // client.
  prcc->rcc_pProtocol = plcp;
  return prcc;
}

INDEX CLocalRConServer::CountSessions(void) {
  return rcon_plspLocalServer != nullptr ? rcon_plspLocalServer->rcsp_crcsSessions.Count() : 0;
}
