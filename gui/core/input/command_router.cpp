/*
 * Asks a tree of routers who takes a command, a shortcut or a key, by recursion through static
 * methods. A query goes to the pre sub-routers through WalkSide, then to the router's own handler,
 * found through its getter callbacks, then to the post sub-routers; a non-zero answer ends it, and
 * the router's flags can cut it short. AddSubRouter, DetachFromParent and RemoveSubRouter keep
 * both ends of a link in step: the parent's sorted array and the child's cr_pcrTarget. Two
 * services fill one shared GlobalRouters record with the super and the global router, and the
 * second hangs itself under the first.
 */
#include "gui/core/input/command_router.h"

#include <algorithm>

#include "core/errors/code_guard.h"
#include "core/handles/handles.h"
#include "core/log/console.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/core/input/command_controller.h"
#include "gui/core/nodes/gui_record.h"
#include "gui/core/gui_startup.h"

namespace {
constexpr INDEX CR_GROW_STEP = 16;
constexpr INDEX CR_GLOBAL_PRIORITY = 1000;

// These stand in for null callbacks, so the walks call cr_pfGetContext, cr_pfGetHandler and
// cr_pfActivator without testing the pointers. The handler a getter returns can still be null and
// is tested at each use.
void *ContextItself(void *pvContext) { return pvContext; }
CCommandHandler *NoHandler(void *) { return nullptr; }
BOOL NoActivator(void *, KeyboardEventType, SLONG, SLONG) { return FALSE; }

void *HandlerContext(CCommandRouter *pcr) { return pcr->cr_pfGetContext(pcr->cr_pvContext); }
CCommandHandler *OwnHandler(CCommandRouter *pcr) { return pcr->cr_pfGetHandler(pcr->cr_pvContext); }

// Without a command controller every router is accepted. The filter speaks for the router's own
// handler only: its sub-routers are walked whatever the answer, and each is filtered in its own
// turn.
BOOL CommandFilterAccepts(CCommandRouter *pcr) {
  ICommandController *pcc = guiGetCommandController();
  return pcc == nullptr || pcc->IsCommandRouterAllowed(pcr);
}

BOOL ShortcutFilterAccepts(CCommandRouter *pcr) {
  ICommandController *pcc = guiGetCommandController();
  return pcc == nullptr || pcc->IsShortcutRouterAllowed(pcr);
}

// The sub-routers of one side, copied: a walk may attach or detach routers.
void SubRouters(CCommandRouter *pcr, BOOL bPost, CStaticStackArray<CCommandRouter *> &apcr) {
  // Both sides share one array sorted by priority, so picking one side out of it keeps the
  // descending order without another sort.
  for (INDEX i = 0; i < pcr->cr_acrSubRouters.Count(); i++) {
    const CommandSubRouter &csr = pcr->cr_acrSubRouters[i];
    if (csr.csr_bPostRouter == bPost && csr.csr_pcrRouter != nullptr) apcr.Push(csr.csr_pcrRouter);
  }
}

// Walks one side's sub-routers: the first non-zero answer, or 0.
template <class Walk> SLONG WalkSide(CCommandRouter *pcr, BOOL bPost, Walk walk) {
  // The copy fixes the set of routers for this walk: one attached meanwhile waits for the next
  // walk, and one detached meanwhile is still visited, so it has to stay alive until the walk
  // ends.
  CStaticStackArray<CCommandRouter *> apcr;
  SubRouters(pcr, bPost, apcr);
  for (INDEX i = 0; i < apcr.Count(); i++) {
    const SLONG sl = walk(apcr[i]);
    if (sl != 0) return sl;
  }
  return 0;
}

// Closes the gap by shifting, which keeps the priority order without a sort: removing index 1 of 4
// moves 2 to 1 and 3 to 2 and leaves a count of 3. The index must be in range. The child's
// cr_pcrTarget is not touched here; the callers clear it.
void RemoveAttachment(CCommandRouter *pcrParent, INDEX i) {
  CStaticStackArray<CommandSubRouter> &acsr = pcrParent->cr_acrSubRouters;
  for (INDEX j = i; j < acsr.Count() - 1; j++) acsr[j] = acsr[j + 1];
  acsr.ssa_ctUsed--;
}

struct GlobalRouters {
  CCommandRouter *gr_pcrSuper = nullptr;
  CCommandRouter *gr_pcrGlobal = nullptr;
  CCommandHandler *gr_pchSuper = nullptr;
  CCommandHandler *gr_pchGlobal = nullptr;
};

// The record is made on first use and holds nulls until the services start, so the public getters
// below return null before the start and after the stop.
GlobalRouters &Routers(void) {
  static GlobalRouters gr;
  return gr;
}

// The handler is read from the record at each call instead of being stored in the router, so
// clearing the field takes the handler out of later walks. The context argument is ignored; both
// routers are created with a null one, and that null is what their commands' callbacks receive.
CCommandHandler *SuperHandler(void *) { return Routers().gr_pchSuper; }
CCommandHandler *GlobalHandler(void *) { return Routers().gr_pchGlobal; }

void StartSuperCommandRouter(void) {
  GlobalRouters &gr = Routers();
  gr.gr_pchSuper = guiGetCommandHandler(IDENT::FromText("CommandHandler.Super"));
  gr.gr_pcrSuper = guiCreateCommandRouter(nullptr, nullptr, &SuperHandler, nullptr);
}

void StopSuperCommandRouter(void) {
  GlobalRouters &gr = Routers();
  guiDeleteCommandRouter(gr.gr_pcrSuper);
  gr.gr_pcrSuper = nullptr;
  // The handler belongs to the handler table, which the GUI module frees.
  gr.gr_pchSuper = nullptr;
}

void StartGlobalCommandRouter(void) {
  GlobalRouters &gr = Routers();
  gr.gr_pchGlobal = guiGetCommandHandler(IDENT::FromText("CommandHandler.Global"));
  gr.gr_pcrGlobal = guiCreateCommandRouter(nullptr, nullptr, &GlobalHandler, nullptr);
  // The link is made only if the super router exists at this moment. Otherwise the global router
  // stays a root of its own and walks that begin at the super router do not reach it.
  if (gr.gr_pcrSuper != nullptr) {
    CCommandRouter::AddSubRouter(gr.gr_pcrSuper, gr.gr_pcrGlobal, IDENT::FromText("CommandRouter.Global"),
                                 CR_GLOBAL_PRIORITY, TRUE);
  }
}

void StopGlobalCommandRouter(void) {
  GlobalRouters &gr = Routers();
  if (gr.gr_pcrGlobal == nullptr) return;
  // When the super router was stopped first, its field is null and cr_pcrTarget still names the
  // deleted router, so detaching would reach into it. The comparison also leaves the router alone
  // if it was hung under another parent.
  if (gr.gr_pcrSuper != nullptr && gr.gr_pcrGlobal->cr_pcrTarget == gr.gr_pcrSuper) {
    CCommandRouter::DetachFromParent(gr.gr_pcrGlobal);
  }
  guiDeleteCommandRouter(gr.gr_pcrGlobal);
  gr.gr_pcrGlobal = nullptr;
  gr.gr_pchGlobal = nullptr;
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcSuperCommandRouter, "SuperCommandRouter", "DovuvaDUZ", 0, 9, SST_AUTOMATIC,
            &StartSuperCommandRouter, &StopSuperCommandRouter)
SVC_SERVICE(DovuvaDuz, gui_svcGlobalCommandRouter, "GlobalCommandRouter", "DovuvaDUZ", 0, 10, SST_AUTOMATIC,
            &StartGlobalCommandRouter, &StopGlobalCommandRouter)

CCommandRouter::CCommandRouter(void) {
  cr_pfGetContext = &ContextItself;
  cr_pfGetHandler = &NoHandler;
  cr_pfActivator = &NoActivator;
  cr_acrSubRouters.SetGrowStep(CR_GROW_STEP);
  cr_aoaActivators.SetGrowStep(CR_GROW_STEP);
}

// A router has one parent at a time, so an existing link is cut first, even one to the same
// parent; adding a router again therefore moves it instead of listing it twice.
void CCommandRouter::AddSubRouter(CCommandRouter *pcrParent, CCommandRouter *pcr, IDENT idType, INDEX iPriority,
                                  BOOL bPostRouter) {
  if (CODEGUARD_FAILS(pcrParent != nullptr && pcr != nullptr)) return;
  if (pcr->cr_pcrTarget != nullptr) DetachFromParent(pcr);
  pcr->cr_pcrTarget = pcrParent;
  CommandSubRouter &csr = pcrParent->cr_acrSubRouters.Push();
  csr.csr_idType = idType;
  csr.csr_iPriority = iPriority;
  csr.csr_bPostRouter = bPostRouter;
  csr.csr_pcrRouter = pcr;
  // Equal priorities keep their order of attachment.
  CStaticStackArray<CommandSubRouter> &acsr = pcrParent->cr_acrSubRouters;
  // Sorting comes after the new entry is filled, since csr names a slot and may stand for another
  // entry afterwards. With priorities 1000 and 5 in place, a new 1000 ends up between them, behind
  // the older 1000.
  std::stable_sort(&acsr[0], &acsr[0] + acsr.Count(), [](const CommandSubRouter &a, const CommandSubRouter &b) {
    return a.csr_iPriority > b.csr_iPriority;
  });
}

// Finds the entry by the router's address, so the type and priority it was attached with need not
// be known. A router without a parent is a code-guard report, which is why AddSubRouter and
// StopGlobalCommandRouter test cr_pcrTarget before they call this.
void CCommandRouter::DetachFromParent(CCommandRouter *pcr) {
  if (CODEGUARD_FAILS(pcr != nullptr && pcr->cr_pcrTarget != nullptr)) return;
  CCommandRouter *pcrParent = pcr->cr_pcrTarget;
  for (INDEX i = 0; i < pcrParent->cr_acrSubRouters.Count(); i++) {
    if (pcrParent->cr_acrSubRouters[i].csr_pcrRouter == pcr) {
      RemoveAttachment(pcrParent, i);
      break;
    }
  }
  pcr->cr_pcrTarget = nullptr;
}

// Unlike DetachFromParent this looks the entry up by type, and pcr serves for the parent check and
// for clearing its link. The type must be the one pcr was attached under and must be unique among
// the parent's entries, or the two ends of the link no longer agree.
void CCommandRouter::RemoveSubRouter(CCommandRouter *pcrParent, CCommandRouter *pcr, IDENT idType) {
  if (CODEGUARD_FAILS(pcrParent != nullptr && pcr != nullptr && pcr->cr_pcrTarget == pcrParent)) return;
  for (INDEX i = 0; i < pcrParent->cr_acrSubRouters.Count(); i++) {
    if (pcrParent->cr_acrSubRouters[i].csr_idType == idType) {
      RemoveAttachment(pcrParent, i);
      break;
    }
  }
  pcr->cr_pcrTarget = nullptr;
}

// The owner is kept as a handle, so GetOwner has to resolve it at each call and its result should
// not be stored in place of the handle.
void CCommandRouter::SetOwner(CCommandRouter *pcr, CObject *pobjOwner) {
  if (CODEGUARD_FAILS(pcr != nullptr)) return;
  pcr->cr_hgoOwner = hdlPointerToHandle(pobjOwner);
}

CObject *CCommandRouter::GetOwner(CCommandRouter *pcr) {
  if (CODEGUARD_FAILS(pcr != nullptr)) return nullptr;
  return static_cast<CObject *>(hdlHandleToPointer(pcr->cr_hgoOwner));
}

// Any non-zero answer of the pre side, a -1 included, comes back as 1, while the post side's
// answer is passed on as it is. The command filter and CRF_HANDLE_COMMANDS hold back only the
// router's own handler. CRF_BLOCK_COMMANDS is looked at last, so it turns only a command that
// nobody in this subtree took into -1.
SLONG CCommandRouter::ExecuteCommand(CCommandRouter *pcr, IDENT idCommand) {
  if (CODEGUARD_FAILS(pcr != nullptr)) return 0;
  const auto walk = [idCommand](CCommandRouter *pcrSub) { return ExecuteCommand(pcrSub, idCommand); };
  if (WalkSide(pcr, FALSE, walk) != 0) return 1;
  if (CommandFilterAccepts(pcr) && (pcr->cr_ulFlags & CRF_HANDLE_COMMANDS)) {
    CCommandHandler *pch = OwnHandler(pcr);
    if (pch != nullptr && pch->ExecuteCommand(HandlerContext(pcr), idCommand) != 0) return 1;
  }
  const SLONG slPost = WalkSide(pcr, TRUE, walk);
  if (slPost != 0) return slPost;
  return (pcr->cr_ulFlags & CRF_BLOCK_COMMANDS) ? -1 : 0;
}

// A disabled command in the own handler does not end the query; the post side may still enable it.
// A blocking router that finds nothing gives -1, and since its parent stops on any non-zero
// answer, the parent's own handler is not asked. Neither the command filter nor
// CRF_HANDLE_COMMANDS is consulted here.
SLONG CCommandRouter::IsCommandEnabled(CCommandRouter *pcr, IDENT idCommand) {
  if (CODEGUARD_FAILS(pcr != nullptr)) return 0;
  const auto walk = [idCommand](CCommandRouter *pcrSub) { return IsCommandEnabled(pcrSub, idCommand); };
  const SLONG slPre = WalkSide(pcr, FALSE, walk);
  if (slPre != 0) return slPre;
  CCommandHandler *pch = OwnHandler(pcr);
  if (pch != nullptr && pch->IsCommandEnabled(HandlerContext(pcr), idCommand)) return 1;
  const SLONG slPost = WalkSide(pcr, TRUE, walk);
  if (slPost != 0) return slPost;
  return (pcr->cr_ulFlags & CRF_BLOCK_COMMANDS) ? -1 : 0;
}

SLONG CCommandRouter::FindShortcutCode(CCommandRouter *pcr, IDENT idCommand) {
  if (CODEGUARD_FAILS(pcr != nullptr)) return 0;
  const auto walk = [idCommand](CCommandRouter *pcrSub) { return FindShortcutCode(pcrSub, idCommand); };
  const SLONG slPre = WalkSide(pcr, FALSE, walk);
  if (slPre != 0) return slPre;
  CCommandHandler *pch = OwnHandler(pcr);
  if (pch != nullptr) {
    const ULONG ulCode = pch->FindShortcutCode(HandlerContext(pcr), idCommand);
    // A code with Control has bit 31 set and turns negative here: 0x80000054 becomes -2147483564.
    // Callers must therefore compare with -1 and not test the sign; -1 cannot be a shortcut code,
    // since it would need bits 20 to 24, which the codes leave unused.
    if (ulCode != 0) return SLONG(ulCode);
  }
  const SLONG slPost = WalkSide(pcr, TRUE, walk);
  if (slPost != 0) return slPost;
  return (pcr->cr_ulFlags & CRF_BLOCK_COMMANDS) ? -1 : 0;
}

// Answers only 1 or 0: CRF_BLOCK_COMMANDS plays no part, so a blocking router does not hide
// tooltips found further along the walk.
SLONG CCommandRouter::GetTooltip(CCommandRouter *pcr, IDENT idCommand, CString &strTooltip) {
  if (CODEGUARD_FAILS(pcr != nullptr)) return 0;
  const auto walk = [idCommand, &strTooltip](CCommandRouter *pcrSub) {
    return GetTooltip(pcrSub, idCommand, strTooltip);
  };
  if (WalkSide(pcr, FALSE, walk) != 0) return 1;
  CCommandHandler *pch = OwnHandler(pcr);
  if (pch != nullptr && pch->GetTooltip(HandlerContext(pcr), idCommand, strTooltip)) return 1;
  return WalkSide(pcr, TRUE, walk) != 0 ? 1 : 0;
}

// Without CRF_HANDLE_SHORTCUTS neither the sub-routers nor the own handler see the key.
// CRF_BLOCK_KEYBOARD works even then and is tested before the post side. Flags 10 (8 and 2) ask
// the pre side and the own handler, then give -1; flags 2 alone give -1 at once.
SLONG CCommandRouter::HandleShortcut(CCommandRouter *pcr, ULONG ulCode, CommandActivationEvent cae) {
  if (CODEGUARD_FAILS(pcr != nullptr)) return 0;
  const auto walk = [ulCode, cae](CCommandRouter *pcrSub) { return HandleShortcut(pcrSub, ulCode, cae); };
  const BOOL bShortcuts = (pcr->cr_ulFlags & CRF_HANDLE_SHORTCUTS) != 0;
  if (bShortcuts) {
    const SLONG slPre = WalkSide(pcr, FALSE, walk);
    if (slPre != 0) return slPre;
  }
  if (ShortcutFilterAccepts(pcr) && bShortcuts) {
    CCommandHandler *pch = OwnHandler(pcr);
    if (pch != nullptr && pch->HandleShortcut(HandlerContext(pcr), ulCode, cae)) return 1;
  }
  if (pcr->cr_ulFlags & CRF_BLOCK_KEYBOARD) return -1;
  if (!bShortcuts) return 0;
  return WalkSide(pcr, TRUE, walk);
}

SLONG CCommandRouter::HandleActivators(CCommandRouter *pcr, KeyboardEventType ket, SLONG slKey, SLONG slRepeat) {
  if (CODEGUARD_FAILS(pcr != nullptr)) return 0;
  const auto walk = [ket, slKey, slRepeat](CCommandRouter *pcrSub) {
    return HandleActivators(pcrSub, ket, slKey, slRepeat);
  };
  const SLONG slPre = WalkSide(pcr, FALSE, walk);
  if (slPre != 0) return slPre;
  // The activator gets the raw key event, not a shortcut code, and the same filter as for
  // shortcuts decides whether it is asked. As in HandleShortcut, a keyboard block ends the walk
  // before the post side.
  if (ShortcutFilterAccepts(pcr) && pcr->cr_pfActivator(pcr->cr_pvContext, ket, slKey, slRepeat)) return 1;
  if (pcr->cr_ulFlags & CRF_BLOCK_KEYBOARD) return -1;
  return WalkSide(pcr, TRUE, walk);
}

CCommandRouter *guiCreateCommandRouter(void *pvContext, GuiRouterContextGetter pfGetContext,
                                       GuiRouterHandlerGetter pfGetHandler, GuiRouterActivator pfActivator) {
  CCommandRouter *pcr = guiNewRecord<CCommandRouter>();
  pcr->cr_pvContext = pvContext;
  // The constructor has already set the defaults; a null argument must not overwrite them, or the
  // next walk would call a null pointer.
  if (pfGetContext != nullptr) pcr->cr_pfGetContext = pfGetContext;
  if (pfGetHandler != nullptr) pcr->cr_pfGetHandler = pfGetHandler;
  if (pfActivator != nullptr) pcr->cr_pfActivator = pfActivator;
  return pcr;
}

// Detach the router from its parent before this call, as StopGlobalCommandRouter does: nothing
// here removes the parent's entry, which would go on pointing at the deleted router.
void guiDeleteCommandRouter(CCommandRouter *pcr) {
  if (pcr == nullptr) return;
  for (INDEX i = 0; i < pcr->cr_acrSubRouters.Count(); i++) {
    conInfo("%1\n", pcr->cr_acrSubRouters[i].csr_idType.GetText());
  }
  guiDeleteRecord(pcr);
}

CCommandRouter *guiGetSuperCommandRouter(void) { return Routers().gr_pcrSuper; }
CCommandRouter *guiGetGlobalCommandRouter(void) { return Routers().gr_pcrGlobal; }
CCommandHandler *guiGetSuperCommandHandler(void) { return Routers().gr_pchSuper; }
CCommandHandler *guiGetGlobalCommandHandler(void) { return Routers().gr_pchGlobal; }

MD_DECLARATIONS(DovuvaDuz) {
  MD_STRUCT(CommandSubRouter, 1)
    MD_MEMBER(IDENT, csr_idType, 1, 0)
    MD_MEMBER(INDEX, csr_iPriority, 2, 0)
    MD_MEMBER(BOOL, csr_bPostRouter, 3, 0)
    MD_MEMBER(CCommandRouter *, csr_pcrRouter, 4, SMF_DONTSAVE)
  MD_END_CLASS()
  MD_STRUCT(ObjectActivator, 1)
    MD_MEMBER(IDENT, oa_idActivator, 1, 0)
  MD_END_CLASS()
  MD_STRUCT(CCommandRouter, 1)
    MD_MEMBER(ULONG, cr_ulActivatorKeyStates, 1, 0)
    MD_MEMBER(ULONG, cr_ulFlags, 2, 0)
    MD_MEMBER(CCommandRouter *, cr_pcrTarget, 3, SMF_DONTSAVE)
    MD_MEMBER(CStaticStackArray<CommandSubRouter>, cr_acrSubRouters, 4, SMF_DONTSAVE)
    MD_MEMBER(CStaticStackArray<ObjectActivator>, cr_aoaActivators, 5, SMF_DONTSAVE)
  MD_END_CLASS()
}
