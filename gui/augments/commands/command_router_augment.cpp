/*
 * Keeps a list of router records for one GUI object and hangs their routers into the command
 * router tree or takes them out. The two AddRouter forms check their input and share AddRecord,
 * which creates each router with its record as callback data, so target, handler and key handling
 * are looked up at the time of use. The host's activate, deactivate and terminate events drive
 * Connect and Disconnect for the records, and ConnectRouters and DisconnectRouters do the same on
 * request. Both paths rely on ncr_bConnected, which must be tested first because connecting or
 * disconnecting twice is a report.
 */
#include "gui/augments/commands/command_router_augment.h"

#include "core/handles/handles.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/augment_family.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/command_router.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/nodes/gui_record.h"

namespace {
const char *const DESC = "Desc.CommandRouterAugment";

IDENT Kind(void) { return IDENT::FromText("Augment.CommandRouter"); }

struct HostEvents {
  IDENT he_idTerminate = IDENT::FromStaticText("Event.Terminate");
  IDENT he_idActivate = IDENT::FromStaticText("Event.Activate");
  IDENT he_idDeactivate = IDENT::FromStaticText("Event.Deactivate");
};

// The static is built on the first call, so no identifier is made during static initialisation,
// and later calls share the same object.
const HostEvents &Events(void) {
  static const HostEvents he;
  return he;
}

void StartCommandRouterAugment(void) { guiRegisterAugmentType<CCommandRouterAugment, ICommandRouterAugment>(Kind()); }

CCommandRouterAugment *AugmentOf(ICommandRouterAugment *pcra) { return guiAugmentOf<CCommandRouterAugment>(pcra); }

// The router's callbacks, each given the record.
void *CommandTarget(void *pvRecord) {
  const CNodeCommandRouter *pncr = static_cast<CNodeCommandRouter *>(pvRecord);
  // An explicit target that is gone does not fall back to the host: the handle is resolved on
  // every call and its result is returned as it is.
  if (pncr->ncr_hCommandTarget != 0) return hdlHandleToPointer(pncr->ncr_hCommandTarget);
  return pncr->ncr_pcraOwner->goa_pgoObject;
}

CCommandHandler *CommandHandler(void *pvRecord) {
  const CNodeCommandRouter *pncr = static_cast<CNodeCommandRouter *>(pvRecord);
  // Without its target the handler would act on nothing, or on a freed
  // object: its commands stay unhandled.
  if (pncr->ncr_hCommandTarget != 0 && hdlHandleToPointer(pncr->ncr_hCommandTarget) == nullptr) return nullptr;
  return pncr->ncr_pchHandler;
}

// Offers a key first to the host node, then to its accelerator augment, and stops at the first
// that takes it. Records start with ncr_bLockedKeyboard TRUE, so by default the accelerators alone
// are asked. A host that is not a node has neither and leaves the key unhandled.
BOOL Keyboard(void *pvRecord, KeyboardEventType ket, SLONG slKey, SLONG slRepeat) {
  const CNodeCommandRouter *pncr = static_cast<CNodeCommandRouter *>(pvRecord);
  CGuiObject *pgoHost = pncr->ncr_pcraOwner->goa_pgoObject;
  if (!guiIsObjectOfType(pgoHost, mdGetType<CGuiNode>())) return FALSE;
  CGuiNode *pgn = static_cast<CGuiNode *>(pgoHost);
  if (!pncr->ncr_bLockedKeyboard && pgn->Keyboard(ket, slKey, slRepeat)) return TRUE;
  IAcceleratorAugment *paa = guiGetAcceleratorAugment(pgn);
  // The repeat value is reduced to a flag here: 0 is a first press, while 1 or 5 both count as a
  // repeat.
  if (paa != nullptr && IAcceleratorAugment::HandleKeyEvent(paa, ket, slKey, slRepeat != 0)) return TRUE;
  return FALSE;
}

// Unlike deactivation, this takes out each connected router, whether auto-activated or connected
// by hand. The records themselves stay until the destructor.
ULONG OnHostTerminate(void *pvAugment, CGuiObject *) {
  CCommandRouterAugment *pcra = static_cast<CCommandRouterAugment *>(pvAugment);
  for (INDEX i = 0; i < pcra->cra_cncrRouters.Count(); i++) {
    if (pcra->cra_cncrRouters[i]->ncr_bConnected) pcra->Disconnect(pcra->cra_cncrRouters[i]);
  }
  return TRUE;
}

ULONG OnHostActivate(void *pvAugment, CGuiObject *) {
  CCommandRouterAugment *pcra = static_cast<CCommandRouterAugment *>(pvAugment);
  for (INDEX i = 0; i < pcra->cra_cncrRouters.Count(); i++) {
    CNodeCommandRouter *pncr = pcra->cra_cncrRouters[i];
    // A record may already hang in the tree through ConnectRouters; it is skipped because Connect
    // reports a second connection.
    if (pncr->ncr_bAutoActivate && !pncr->ncr_bConnected) pcra->Connect(pncr);
  }
  return TRUE;
}

// Records without auto-activate keep their place in the tree when the host loses the activation.
ULONG OnHostDeactivate(void *pvAugment, CGuiObject *) {
  CCommandRouterAugment *pcra = static_cast<CCommandRouterAugment *>(pvAugment);
  for (INDEX i = 0; i < pcra->cra_cncrRouters.Count(); i++) {
    CNodeCommandRouter *pncr = pcra->cra_cncrRouters[i];
    if (pncr->ncr_bAutoActivate && pncr->ncr_bConnected) pcra->Disconnect(pncr);
  }
  return TRUE;
}

// The router a record without its own target hangs under: the first router
// of the nearest ancestor that carries the augment.
CCommandRouter *AncestorRouter(CGuiObject *pgoHost) {
  if (!guiIsObjectOfType(pgoHost, mdGetType<CGuiNode>())) return nullptr;
  // The walk starts at the parent, so a record is never hung under a router of its own host.
  for (CGuiNode *pgn = guiGetNodeParent(static_cast<CGuiNode *>(pgoHost)); pgn != nullptr;
       pgn = guiGetNodeParent(pgn)) {
    ICommandRouterAugment *pcra = guiGetCommandRouterAugment(pgn);
    // The nearest augment decides, even when it has no records: GetRouter then gives null and the
    // search does not go on to higher ancestors.
    if (pcra != nullptr) return ICommandRouterAugment::GetRouter(pcra);
  }
  return nullptr;
}

// Expects the caller to have checked the augment, the handler and that the identifier is still
// free. The new record is not connected, even when the host is already active.
void AddRecord(CCommandRouterAugment *pcra, CCommandRouter *pcrTarget, INDEX iPriority, BOOL bPostRouter,
               CCommandHandler *pch, IDENT idHandler, BOOL bAutoActivate) {
  CNodeCommandRouter *pncr = guiNewRecord<CNodeCommandRouter>();
  pncr->ncr_bAutoActivate = bAutoActivate;
  pncr->ncr_bPostRouter = bPostRouter;
  pncr->ncr_iPriority = iPriority;
  pncr->ncr_idCommandHandler = idHandler;
  // Only a weak handle is kept, so the target router may be deleted before this record. Connect
  // then finds null and uses the ancestor's router, just as for a record added without a target.
  pncr->ncr_hcrTarget = pcrTarget != nullptr ? hdlPointerToHandle(pcrTarget) : 0;
  pncr->ncr_pchHandler = pch;
  pncr->ncr_pcraOwner = pcra;
  // The router keeps the record as the argument of its callbacks, so the record must live at least
  // as long as the router.
  pncr->ncr_pcrRouter = guiCreateCommandRouter(pncr, &CommandTarget, &CommandHandler, &Keyboard);
  pcra->cra_cncrRouters.Add(pncr);
  CCommandRouter::SetOwner(pncr->ncr_pcrRouter, pcra->goa_pgoObject);
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcCommandRouterAugment, "CommandRouterAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartCommandRouterAugment, nullptr)

CCommandRouterAugment::CCommandRouterAugment(void) {
  goa_idIdentifier = Kind();
  cra_cncrRouters.SetGrowStep(16);
}

CCommandRouterAugment::~CCommandRouterAugment(void) {
  while (cra_cncrRouters.Count() > 0) {
    CNodeCommandRouter *pncr = cra_cncrRouters[cra_cncrRouters.Count() - 1];
    // A router still hanging in the tree would leave its parent pointing at
    // freed memory.
    if (pncr->ncr_pcrRouter->cr_pcrTarget != nullptr) CCommandRouter::DetachFromParent(pncr->ncr_pcrRouter);
    // The router goes before its record because its callbacks read the record. The record leaves
    // the container before it is freed, which also shortens the list and ends the loop.
    guiDeleteCommandRouter(pncr->ncr_pcrRouter);
    cra_cncrRouters.RemoveOrdered(pncr);
    guiDeleteRecord(pncr);
  }
}

BOOL CCommandRouterAugment::AttachToObject(CGuiObject *pgoHost) {
  guiSubscribeObjectEvent(pgoHost, Events().he_idTerminate, this, &OnHostTerminate, DESC);
  guiSubscribeObjectEvent(pgoHost, Events().he_idActivate, this, &OnHostActivate, DESC);
  guiSubscribeObjectEvent(pgoHost, Events().he_idDeactivate, this, &OnHostDeactivate, DESC);
  return TRUE;
}

// Each call repeats the event, augment and callback given in AttachToObject. A subscription added
// there needs its counterpart here, or the host would keep calling an augment it no longer
// carries.
void CCommandRouterAugment::DetachFromObject(CGuiObject *pgoHost) {
  guiUnsubscribeObjectEvent(pgoHost, Events().he_idTerminate, this, &OnHostTerminate);
  guiUnsubscribeObjectEvent(pgoHost, Events().he_idActivate, this, &OnHostActivate);
  guiUnsubscribeObjectEvent(pgoHost, Events().he_idDeactivate, this, &OnHostDeactivate);
}

// At most one record can match, since both ways of adding refuse an identifier that is already
// found here.
CNodeCommandRouter *CCommandRouterAugment::FindRecord(IDENT idHandler) {
  for (INDEX i = 0; i < cra_cncrRouters.Count(); i++) {
    if (cra_cncrRouters[i]->ncr_idCommandHandler == idHandler) return cra_cncrRouters[i];
  }
  return nullptr;
}

void CCommandRouterAugment::Connect(CNodeCommandRouter *pncr) {
  if (CODEGUARD_FAILS(!pncr->ncr_bConnected)) return;
  CCommandRouter *pcrTarget = static_cast<CCommandRouter *>(hdlHandleToPointer(pncr->ncr_hcrTarget));
  // Reached for a record without a target and for one whose target is gone. The ancestor is looked
  // up at each connection, so a host moved in the node tree hangs under its new ancestor the next
  // time.
  if (pcrTarget == nullptr) pcrTarget = AncestorRouter(goa_pgoObject);
  if (CODEGUARD_FAILS(pcrTarget != nullptr)) return;
  // Set only once a parent is known, so a record that found none stays disconnected and can be
  // tried again at the next activation or ConnectRouters call.
  pncr->ncr_bConnected = TRUE;
  CCommandRouter::AddSubRouter(pcrTarget, pncr->ncr_pcrRouter, pncr->ncr_idCommandHandler, pncr->ncr_iPriority,
                               pncr->ncr_bPostRouter);
}

void CCommandRouterAugment::Disconnect(CNodeCommandRouter *pncr) {
  if (CODEGUARD_FAILS(pncr->ncr_bConnected)) return;
  pncr->ncr_bConnected = FALSE;
  // The target may have let it go already (its own record disconnected).
  if (pncr->ncr_pcrRouter->cr_pcrTarget != nullptr) CCommandRouter::DetachFromParent(pncr->ncr_pcrRouter);
}

void ICommandRouterAugment::AddRouter(ICommandRouterAugment *pcra, CCommandRouter *pcrTarget, INDEX iPriority,
                                      BOOL bPostRouter, IDENT idHandler, BOOL bAutoActivate) {
  CCommandRouterAugment *pcraImpl = AugmentOf(pcra);
  if (CODEGUARD_FAILS(pcraImpl != nullptr)) return;
  // The handler must be registered before this call; it is looked up once here and the record
  // keeps the pointer.
  CCommandHandler *pch = guiFindCommandHandler(idHandler);
  if (CODEGUARD_FAILS(pch != nullptr)) return;
  // A second record for the same handler is refused and the first stays as it was, because the
  // identifier is the only key by which later calls find a record.
  if (CODEGUARD_FAILS(pcraImpl->FindRecord(idHandler) == nullptr)) return;
  AddRecord(pcraImpl, pcrTarget, iPriority, bPostRouter, pch, idHandler, bAutoActivate);
}

void ICommandRouterAugment::AddRouterWithHandler(ICommandRouterAugment *pcra, CCommandRouter *pcrTarget,
                                                 INDEX iPriority, BOOL bPostRouter, CCommandHandler *pch,
                                                 IDENT idHandler, BOOL bAutoActivate) {
  CCommandRouterAugment *pcraImpl = AugmentOf(pcra);
  if (CODEGUARD_FAILS(pcraImpl != nullptr)) return;
  // An empty identifier is refused because ConnectRouters and DisconnectRouters read it as a
  // request for the whole list, so such a record could not be addressed alone.
  if (CODEGUARD_FAILS(pch != nullptr && idHandler != IDENT())) return;
  if (CODEGUARD_FAILS(pcraImpl->FindRecord(idHandler) == nullptr)) return;
  AddRecord(pcraImpl, pcrTarget, iPriority, bPostRouter, pch, idHandler, bAutoActivate);
}

void ICommandRouterAugment::SetCommandTarget(ICommandRouterAugment *pcra, IDENT idHandler, CObject *pobjTarget) {
  CCommandRouterAugment *pcraImpl = AugmentOf(pcra);
  if (CODEGUARD_FAILS(pcraImpl != nullptr)) return;
  CNodeCommandRouter *pncr = pcraImpl->FindRecord(idHandler);
  if (CODEGUARD_FAILS(pncr != nullptr)) return;
  // Null stores 0, which makes the host the target again. The router's callbacks read the handle
  // on each call, so a change works at once without reconnecting.
  pncr->ncr_hCommandTarget = pobjTarget != nullptr ? hdlPointerToHandle(pobjTarget) : 0;
}

CCommandRouter *ICommandRouterAugment::GetRouter(ICommandRouterAugment *pcra) {
  CCommandRouterAugment *pcraImpl = AugmentOf(pcra);
  if (CODEGUARD_FAILS(pcraImpl != nullptr)) return nullptr;
  // Having no records is a normal state and gives null without a report; AncestorRouter can meet
  // such an augment on its way up.
  if (pcraImpl->cra_cncrRouters.Count() == 0) return nullptr;
  return pcraImpl->cra_cncrRouters[0]->ncr_pcrRouter;
}

// Naming a record that is already connected is a report from Connect, while the form with an empty
// identifier passes over connected ones. A record that finds no parent does not stop those after
// it.
void ICommandRouterAugment::ConnectRouters(ICommandRouterAugment *pcra, IDENT idHandler) {
  CCommandRouterAugment *pcraImpl = AugmentOf(pcra);
  if (CODEGUARD_FAILS(pcraImpl != nullptr)) return;
  if (idHandler != IDENT()) {
    CNodeCommandRouter *pncr = pcraImpl->FindRecord(idHandler);
    if (CODEGUARD_FAILS(pncr != nullptr)) return;
    pcraImpl->Connect(pncr);
    return;
  }
  for (INDEX i = 0; i < pcraImpl->cra_cncrRouters.Count(); i++) {
    if (!pcraImpl->cra_cncrRouters[i]->ncr_bConnected) pcraImpl->Connect(pcraImpl->cra_cncrRouters[i]);
  }
}

void ICommandRouterAugment::DisconnectRouters(ICommandRouterAugment *pcra, IDENT idHandler) {
  CCommandRouterAugment *pcraImpl = AugmentOf(pcra);
  if (CODEGUARD_FAILS(pcraImpl != nullptr)) return;
  if (idHandler != IDENT()) {
    CNodeCommandRouter *pncr = pcraImpl->FindRecord(idHandler);
    if (CODEGUARD_FAILS(pncr != nullptr)) return;
    pcraImpl->Disconnect(pncr);
    return;
  }
  // Taken in the order they were added, skipping records not connected so that Disconnect has
  // nothing to report.
  for (INDEX i = 0; i < pcraImpl->cra_cncrRouters.Count(); i++) {
    if (pcraImpl->cra_cncrRouters[i]->ncr_bConnected) pcraImpl->Disconnect(pcraImpl->cra_cncrRouters[i]);
  }
}

ICommandRouterAugment *guiGetCommandRouterAugment(CGuiObject *pgo) {
  return guiGetObjectAugmentOfKind<ICommandRouterAugment>(pgo, Kind());
}

ICommandRouterAugment *guiAddCommandRouterAugment(CGuiObject *pgo) {
  if (CODEGUARD_FAILS(pgo != nullptr)) return nullptr;
  // Asking again returns the existing augment with its records, so callers can add routers without
  // checking first.
  ICommandRouterAugment *pcra = guiGetCommandRouterAugment(pgo);
  if (pcra != nullptr) return pcra;
  return guiCreateAttachedAugment<ICommandRouterAugment>(pgo, Kind());
}

MD_DECLARATIONS(DovuvaDuz) {
  // Pointers, handles and the connected state hold only while the objects live, so they are marked
  // as not saved.
  MD_STRUCT(CNodeCommandRouter, 1)
    MD_MEMBER(BOOL, ncr_bAutoActivate, 1, 0)
    MD_MEMBER(BOOL, ncr_bConnected, 2, SMF_DONTSAVE)
    MD_MEMBER(BOOL, ncr_bPostRouter, 3, 0)
    MD_MEMBER(BOOL, ncr_bLockedKeyboard, 4, 0)
    MD_MEMBER(INDEX, ncr_iPriority, 5, 0)
    MD_MEMBER(IDENT, ncr_idCommandHandler, 6, 0)
    MD_MEMBER(ULONG, ncr_hcrTarget, 7, SMF_DONTSAVE)
    MD_MEMBER(CCommandRouter *, ncr_pcrRouter, 8, SMF_DONTSAVE)
    MD_MEMBER(CCommandHandler *, ncr_pchHandler, 9, SMF_DONTSAVE)
    MD_MEMBER(CCommandRouterAugment *, ncr_pcraOwner, 10, SMF_DONTSAVE)
  MD_END_CLASS()
  MD_CLASS(ICommandRouterAugment, IGuiObjectAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CCommandRouterAugment, CGuiObjectAugment, 1)
    MD_MEMBER(CDynamicContainer<CNodeCommandRouter>, cra_cncrRouters, 1, SMF_DONTSAVE)
  MD_END_CLASS()
}
