/*
 * Connects a dialog object to the GUI node that hosts it. CreateHost makes the node, attaches the
 * dialog to it, adds command routers, subscribes to events, applies styles and lets BuildContents
 * fill it. From then on the node's events arrive at free functions, which cast a bare pointer back
 * to the dialog and call its virtual methods. Accept and Reject run the dialog's own hook and then
 * close the host. Flags in the implementation record carry state between these steps, and the host
 * is held by a handle that is empty before CreateHost and after the host's end.
 */
#include "gui/dialogs/common/dialog.h"

#include "core/ident/ident_text.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "gui/core/nodes/gui_node.h"
#include "gui/core/nodes/gui_record.h"
#include "gui/core/nodes/node_functions.h"
#include "core/objects/ptr.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/decorators/border_decorator.h"
#include "gui/controls/basic/base_control.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/docking/carrier_augment.h"
#include "gui/augments/state/close_augment.h"
#include "gui/augments/state/dialog_augment.h"
#include "gui/augments/docking/dock_source_augment.h"
#include "gui/augments/layout/full_screen_augment.h"
#include "gui/augments/layout/logical_tracker_augment.h"
#include "gui/augments/activation/modal_augment.h"
#include "gui/augments/state/no_close_augment.h"
#include "gui/augments/layout/persistent_placement_augment.h"
#include "gui/augments/decorators/scroll_decorator.h"
#include "gui/augments/decorators/title_bar_decorator.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/gui_loop.h"
#include "gui/core/nodes/gui_object.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/core/gui_registries.h"
#include "gui/core/type_registry.h"
#include "core/modules/service.h"
#include "gui/augments/activation/activation_requests.h"
#include "gui/augments/commands/command_router_augment.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/command_router.h"
#include "gui/core/gui_args.h"
#include "gui/core/scheduled_actions.h"

// The record is made with the dialog and freed by its destructor, so it is there before a host
// exists and after the host has ended.
CDialog::CDialog(void) : dlg_pdiImplementation(guiNewRecord<CDialogImplementation>()) {}

CDialogImplementation::CDialogImplementation(void) {
  di_aperSimple.SetGrowStep(16);
  di_aperValue.SetGrowStep(16);
}

// Control subscriptions hold bare pointers to these records, so the records are freed with the
// dialog and not when a control goes.
CDialogImplementation::~CDialogImplementation(void) {
  for (INDEX i = 0; i < di_aperSimple.Count(); i++) guiDeleteRecord(di_aperSimple[i]);
  for (INDEX i = 0; i < di_aperValue.Count(); i++) guiDeleteRecord(di_aperValue[i]);
}

CDialog::~CDialog(void) {
  // The custom handler belongs to the dialog and is freed apart, because the record's own
  // destructor frees only the callback lists.
  if (dlg_pdiImplementation->di_pchCustom != nullptr) {
    guiDeleteRecord(dlg_pdiImplementation->di_pchCustom);
    dlg_pdiImplementation->di_pchCustom = nullptr;
    dlg_pdiImplementation->di_idCommandHandler = IDENT();
  }
  guiDeleteRecord(dlg_pdiImplementation);
  dlg_pdiImplementation = nullptr;
}

// Losing the last reference deletes the dialog, so it must be a heap object. Code that may lose
// the host while it runs needs a reference of its own, as DoModal takes one.
void CDialog::OnUnreferenced(void) { memDeleteObject(this); }

// Defaults for derived dialogs to override. The hooks that ask for consent, such as OnAccept,
// CanReject, OnAllowClose and OnClose, answer TRUE, so a dialog that overrides none of them can be
// accepted, rejected and closed.
BOOL CDialog::BuildContents(void) { return FALSE; }
BOOL CDialog::OnClose(void) { return TRUE; }
BOOL CDialog::OnTerminate(void) { return TRUE; }
BOOL CDialog::OnEnded(void) { return FALSE; }
BOOL CDialog::OnActivate(void) { return FALSE; }
BOOL CDialog::OnDeactivate(void) { return FALSE; }
BOOL CDialog::OnHoverGained(void) { return FALSE; }
BOOL CDialog::OnHoverLost(void) { return FALSE; }
BOOL CDialog::OnResized(void) { return FALSE; }
BOOL CDialog::OnLogicalSizeChanged(void) { return FALSE; }
BOOL CDialog::OnSetModal(void) { return FALSE; }
BOOL CDialog::OnSetModeless(void) { return FALSE; }
BOOL CDialog::OnBeginDataDrag(void) { return FALSE; }
BOOL CDialog::OnEndDataDrag(void) { return FALSE; }
BOOL CDialog::OnDropData(void) { return FALSE; }
BOOL CDialog::OnIdle(void) { return FALSE; }
BOOL CDialog::OnUpdate(void) { return FALSE; }
BOOL CDialog::OnFillMenuPanel(IGuiNode *, IDENT) { return FALSE; }
BOOL CDialog::OnMenuSpawned(IDENT) { return FALSE; }
BOOL CDialog::OnMenuTerminated(IDENT) { return FALSE; }
BOOL CDialog::OnAccept(void) { return TRUE; }
BOOL CDialog::OnReject(void) { return TRUE; }
BOOL CDialog::CanAccept(void) { return TRUE; }
BOOL CDialog::CanReject(void) { return TRUE; }
BOOL CDialog::OnPaint(CDrawPort *) { return FALSE; }
BOOL CDialog::OnMouse(MouseEventType, const Vector2l &) { return FALSE; }
BOOL CDialog::OnPreMouse(MouseEventType, const Vector2l &) { return FALSE; }
BOOL CDialog::OnAllowClose(void) { return TRUE; }

namespace {
const char *const DESC = "Desc.DialogInterface";

CDialog *DialogOf(void *pv) { return static_cast<CDialog *>(pv); }

// The host ended: the dialog hears it first as ended, then as terminated,
// and from then on holds no host.
ULONG OnHostTerminate(void *pv, CGuiObject *) {
  CDialog *pdlg = DialogOf(pv);
  if (CODEGUARD_FAILS(pdlg != nullptr && pdlg->dlg_pdiImplementation != nullptr)) return FALSE;
  // Both results are stored before they are joined: writing the two calls around || would skip
  // OnTerminate whenever OnEnded answers TRUE.
  const BOOL bEnded = pdlg->OnEnded();
  const BOOL bTerminated = pdlg->OnTerminate();
  // Set after the hooks, which therefore still find the host handle filled. DIF_ENDED makes
  // delayed accept and reject messages that arrive later do nothing, and the empty handle lets
  // CreateHost be called again.
  pdlg->dlg_pdiImplementation->di_ulFlags |= DIF_ENDED;
  pdlg->dlg_pdiImplementation->di_hgnHost = Handle<CGuiNode>();
  return bEnded || bTerminated;
}

// Takes the table rows of events that the dialog subscribes to without acting on them.
ULONG Nothing(void *, CGuiObject *) { return FALSE; }

// Turns a hook without arguments into a plain callback. The method is a template parameter, so
// each hook gets a function of its own whose address can stand in the event table.
template <BOOL (CDialog::*Op)(void)> ULONG Call(void *pv, CGuiObject *) {
  CDialog *pdlg = DialogOf(pv);
  if (CODEGUARD_FAILS(pdlg != nullptr)) return FALSE;
  return (pdlg->*Op)();
}

ULONG OnHostPaint(void *pv, CGuiObject *, CDrawPort *pdp) {
  CDialog *pdlg = DialogOf(pv);
  if (CODEGUARD_FAILS(pdlg != nullptr)) return FALSE;
  return pdlg->OnPaint(pdp);
}

ULONG OnHostMouse(void *pv, CGuiObject *, MouseEventType met, Vector2l *pv2) {
  CDialog *pdlg = DialogOf(pv);
  // The point comes as a pointer but the hook takes a reference, so null has to be caught before
  // it is followed.
  if (CODEGUARD_FAILS(pdlg != nullptr && pv2 != nullptr)) return FALSE;
  return pdlg->OnMouse(met, *pv2);
}

ULONG OnHostPreMouse(void *pv, CGuiObject *, MouseEventType met, Vector2l *pv2) {
  CDialog *pdlg = DialogOf(pv);
  if (CODEGUARD_FAILS(pdlg != nullptr && pv2 != nullptr)) return FALSE;
  return pdlg->OnPreMouse(met, *pv2);
}

ULONG &Flags(CDialog *pdlg) { return pdlg->dlg_pdiImplementation->di_ulFlags; }

// A result other than null means that the dialog and its record exist. It says nothing about the
// host; that is told by DIF_ENDED or GetHostNode.
CDialog *LiveDialog(void *pv) {
  CDialog *pdlg = DialogOf(pv);
  if (CODEGUARD_FAILS(pdlg != nullptr && pdlg->dlg_pdiImplementation != nullptr)) return nullptr;
  return pdlg;
}

// Anyone closing the host (or an ancestor) asks the dialog first.
ULONG OnHostAllowClose(void *pv, CGuiObject *) {
  CDialog *pdlg = LiveDialog(pv);
  if (pdlg == nullptr) return FALSE;
  const CMetaPointer mpNode = guiGetArgumentPointer(0);
  const CMetaPointer mpAllow = guiGetArgumentPointer(1);
  if (CODEGUARD_FAILS(guiNodeFromPointer(mpNode) != nullptr)) return FALSE;
  if (CODEGUARD_FAILS(mpAllow.mp_pdtType == mdGetType<BOOL>() && mpAllow.mp_pvObject != nullptr)) return FALSE;
  // The caller's flag is only ever lowered here. Writing TRUE for consent would undo a refusal
  // that another listener has already stored.
  if (!pdlg->OnAllowClose()) *static_cast<BOOL *>(mpAllow.mp_pvObject) = FALSE;
  return TRUE;
}

// TRUE keeps the host open. A close from outside counts as a reject, one the
// dialog started itself has been accepted or rejected already.
ULONG OnHostClose(void *pv, CGuiObject *) {
  CDialog *pdlg = LiveDialog(pv);
  if (pdlg == nullptr) return FALSE;
  // With DIF_QUIETCLOSE set the test stops before OnReject, so an accepted dialog is not rejected
  // on its way out. OnClose then has the last word, negated to fit the event: its TRUE becomes
  // FALSE, and the host closes.
  if ((Flags(pdlg) & DIF_QUIETCLOSE) || pdlg->OnReject()) return !pdlg->OnClose();
  return TRUE;
}

ULONG OnDelayedAccept(void *pv, CGuiObject *) {
  CDialog *pdlg = LiveDialog(pv);
  if (pdlg == nullptr || (Flags(pdlg) & DIF_ENDED)) return FALSE;
  // The flag is raised by Sniffed and used up here. If the same key press has meanwhile run the
  // ordinary accept or reject command, that command lowered the flag and this message does
  // nothing.
  if (Flags(pdlg) & DIF_HANDLE_DELAYS) {
    Flags(pdlg) &= ~DIF_HANDLE_DELAYS;
    // CanAccept is asked here because the sniffed commands are registered without an enabled test
    // of their own.
    if (pdlg->CanAccept()) pdlg->Accept();
  }
  return TRUE;
}

ULONG OnDelayedReject(void *pv, CGuiObject *) {
  CDialog *pdlg = LiveDialog(pv);
  if (pdlg == nullptr || (Flags(pdlg) & DIF_ENDED)) return FALSE;
  // Accept and reject share this one flag, so whichever delayed message comes first uses it up for
  // both.
  if (Flags(pdlg) & DIF_HANDLE_DELAYS) {
    Flags(pdlg) &= ~DIF_HANDLE_DELAYS;
    if (pdlg->CanReject()) pdlg->Reject();
  }
  return TRUE;
}

ULONG AcceptCommand(void *pv) {
  CDialog *pdlg = LiveDialog(pv);
  if (pdlg == nullptr) return FALSE;
  // Sniffed may have raised the flag for this very key press. Lowering it before Accept keeps the
  // delayed message from accepting a second time.
  Flags(pdlg) &= ~DIF_HANDLE_DELAYS;
  return pdlg->Accept();
}

ULONG RejectCommand(void *pv) {
  CDialog *pdlg = LiveDialog(pv);
  if (pdlg == nullptr) return FALSE;
  // Lowered for the same reason as in AcceptCommand, before the hook runs and the host may close.
  Flags(pdlg) &= ~DIF_HANDLE_DELAYS;
  return pdlg->Reject();
}

BOOL AcceptEnabled(void *pv) {
  CDialog *pdlg = LiveDialog(pv);
  // With no dialog to act on, the command counts as disabled.
  return pdlg != nullptr && pdlg->CanAccept();
}

BOOL RejectEnabled(void *pv) {
  CDialog *pdlg = LiveDialog(pv);
  return pdlg != nullptr && pdlg->CanReject();
}

// The key travels on to the routers below; the dialog decides after the
// key's whole dispatch, so a control that consumes it goes first.
ULONG Sniffed(void *pv, ULONG ulEnabled, const char *strMessage) {
  CDialog *pdlg = LiveDialog(pv);
  if (pdlg == nullptr) return FALSE;
  CGuiNode *pgn = pdlg->GetHostNode();
  // Sniffing works only for a dialog that enabled it and still has a host, since the message needs
  // a node to go to.
  if ((Flags(pdlg) & ulEnabled) && pgn != nullptr) {
    // Raised before the message is scheduled, as the handler ignores a message that finds it
    // lowered.
    Flags(pdlg) |= DIF_HANDLE_DELAYS;
    guiScheduleMessage(pgn, Id(strMessage), nullptr, SAO_AFTER);
  }
  return FALSE;
}

ULONG SniffedAccept(void *pv) { return Sniffed(pv, DIF_ENABLED_ACCEPT, "Message.DelayedAcceptDialog"); }
ULONG SniffedReject(void *pv) { return Sniffed(pv, DIF_ENABLED_REJECT, "Message.DelayedRejectDialog"); }

constexpr ULONG KEY_ENTER = 101;
constexpr ULONG KEY_NUM_ENTER = 165;
constexpr ULONG KEY_ESCAPE = 96;

void StartDialogService(void) {
  // The handler is built only when it cannot be found, so a second start of the service does not
  // register its commands and shortcuts again.
  if (guiFindCommandHandler(Id("CommandHandler.Dialog")) == nullptr) {
    CCommandHandler *pch = guiGetCommandHandler(Id("CommandHandler.Dialog"));
    guiRegisterCommand(pch, "Command.Accept", "Accept", "", &AcceptCommand, &AcceptEnabled);
    guiRegisterCommand(pch, "Command.Reject", "Reject", "", &RejectCommand, &RejectEnabled);
    guiRegisterShortcut(pch, "Command.Accept", "", KEY_ENTER, CAE_KEYPRESS, nullptr);
    guiRegisterShortcut(pch, "Command.Accept", "", KEY_NUM_ENTER, CAE_KEYPRESS, nullptr);
    guiRegisterShortcut(pch, "Command.Reject", "", KEY_ESCAPE, CAE_KEYPRESS, nullptr);
  }
  // The same three keys as above, under a handler of its own, so that one key press can be seen by
  // the sniffer and still reach the ordinary commands.
  if (guiFindCommandHandler(Id("CommandHandler.DialogSniffer")) == nullptr) {
    CCommandHandler *pch = guiGetCommandHandler(Id("CommandHandler.DialogSniffer"));
    guiRegisterCommand(pch, "Command.SniffedAccept", "Sniffed accept", "", &SniffedAccept, nullptr);
    guiRegisterCommand(pch, "Command.SniffedReject", "Sniffed reject", "", &SniffedReject, nullptr);
    guiRegisterShortcut(pch, "Command.SniffedAccept", "", KEY_ENTER, CAE_KEYPRESS, nullptr);
    guiRegisterShortcut(pch, "Command.SniffedAccept", "", KEY_NUM_ENTER, CAE_KEYPRESS, nullptr);
    guiRegisterShortcut(pch, "Command.SniffedReject", "", KEY_ESCAPE, CAE_KEYPRESS, nullptr);
  }
}

// A router towards the global router for the handler, whose commands act on
// the dialog.
void AddDialogRouter(CDialog *pdlg, CGuiNode *pgn, IDENT idHandler, INDEX iPriority, CCommandHandler *pch) {
  ICommandRouterAugment *pcra = guiAddCommandRouterAugment(pgn);
  if (CODEGUARD_FAILS(pcra != nullptr)) return;
  // A custom handler is passed as an object together with its identifier; the two shared handlers
  // are named by identifier alone.
  if (pch != nullptr) {
    ICommandRouterAugment::AddRouterWithHandler(pcra, guiGetGlobalCommandRouter(), iPriority, FALSE, pch, idHandler,
                                                TRUE);
  } else {
    ICommandRouterAugment::AddRouter(pcra, guiGetGlobalCommandRouter(), iPriority, FALSE, idHandler, TRUE);
  }
  // The commands later receive this bare dialog pointer as their pv argument and cast it back, so
  // it must be the CDialog pointer itself and not that of another base.
  ICommandRouterAugment::SetCommandTarget(pcra, idHandler, pdlg);
}

// The menu node (argument 0) and the menu's identifier (argument 1).
ULONG OnHostFillMenuPanel(void *pv, CGuiObject *) {
  CDialog *pdlg = LiveDialog(pv);
  if (pdlg == nullptr) return FALSE;
  CGuiNode *pgnMenu = guiNodeFromPointer(guiGetArgumentPointer(0));
  const CString strMenu = guiGetArgumentString(1);
  // A missing node, a bad argument or an empty menu identifier ends here, so the hook can rely on
  // both values.
  if (CODEGUARD_FAILS(guiArgumentsOk() && pgnMenu != nullptr && strMenu.Length() > 0)) return FALSE;
  return pdlg->OnFillMenuPanel(guiGetNodeInterface(pgnMenu), IDENT::FromText(strMenu));
}

// The counterpart of Call for hooks that take a menu. The identifier is argument 0 here, whereas
// the fill message has the menu node there and the identifier at 1.
template <BOOL (CDialog::*Op)(IDENT)> ULONG CallWithMenu(void *pv, CGuiObject *) {
  CDialog *pdlg = LiveDialog(pv);
  if (pdlg == nullptr) return FALSE;
  const CString strMenu = guiGetArgumentString(0);
  if (CODEGUARD_FAILS(guiArgumentsOk() && strMenu.Length() > 0)) return FALSE;
  return (pdlg->*Op)(IDENT::FromText(strMenu));
}

// Pairs an event with a callback of the simple signature; handlers that need more arguments cannot
// be listed this way.
struct EventRow {
  const char *er_strEvent;
  GuiSimpleCallback er_pf;
};

// The host's events the dialog hears, in the order it subscribes them.
const EventRow aerEvents[] = {
    {"Event.Idle", &Call<&CDialog::OnIdle>},
    {"Event.PreIdle", &Nothing},
    {"Event.Update", &Call<&CDialog::OnUpdate>},
    {"Event.Resized", &Call<&CDialog::OnResized>},
    {"Message.LogicalSizeChanged", &Call<&CDialog::OnLogicalSizeChanged>},
    {"Event.Terminate", &OnHostTerminate},
    {"Message.AllowClose", &OnHostAllowClose},
    {"Event.Close", &OnHostClose},
    {"Event.Show", &Nothing},
    {"Event.Hide", &Nothing},
    {"Event.BecomeVisible", &Nothing},
    {"Event.BecomeHidden", &Nothing},
    {"Event.Activate", &Call<&CDialog::OnActivate>},
    {"Event.Deactivate", &Call<&CDialog::OnDeactivate>},
    {"Message.HoverStatusGained", &Call<&CDialog::OnHoverGained>},
    {"Message.HoverStatusLost", &Call<&CDialog::OnHoverLost>},
    {"Message.SetModal", &Call<&CDialog::OnSetModal>},
    {"Message.SetModeless", &Call<&CDialog::OnSetModeless>},
    {"Message.BeginDataDrag", &Call<&CDialog::OnBeginDataDrag>},
    {"Message.EndDataDrag", &Call<&CDialog::OnEndDataDrag>},
    {"Message.DropData", &Call<&CDialog::OnDropData>},
    {"Message.FillMenuPanel", &OnHostFillMenuPanel},
    {"Message.MenuSpawned", &CallWithMenu<&CDialog::OnMenuSpawned>},
    {"Message.MenuTerminated", &CallWithMenu<&CDialog::OnMenuTerminated>},
    {"Message.DelayedAcceptDialog", &OnDelayedAccept},
    {"Message.DelayedRejectDialog", &OnDelayedReject},
};

// Paint and mouse events are subscribed apart from the table because their callbacks carry a draw
// port or a mouse type and point, which GuiSimpleCallback has no room for.
void WireEvents(CDialog *pdlg, CGuiNode *pgn) {
  for (const EventRow &er : aerEvents) guiSubscribeEvent(pgn, Id(er.er_strEvent), pdlg, er.er_pf, DESC);
  guiSubscribePaintEvent(pgn, Id("Event.Paint"), pdlg, &OnHostPaint, DESC);
  guiSubscribeMouseEvent(pgn, Id("Event.Mouse"), pdlg, &OnHostMouse, DESC);
  guiSubscribeMouseEvent(pgn, Id("Event.PreMouse"), pdlg, &OnHostPreMouse, DESC);
}

// The augments are added only where the node has none, so one that the host class brought along is
// kept. Borders, title bar and scroll decorator are created without such a test, so this should
// run once for a host.
void ApplyStyles(CGuiNode *pgn, ULONG ulStyles) {
  const BOOL bResizable = !(ulStyles & DHS_FIXED_SIZE);
  if (ulStyles & DHS_PANEL_BORDER) {
    guiCreateBorderDecorator(pgn, Id("Border.Panel"), bResizable, Id("Ident.DialogBorder"));
  }
  if (ulStyles & DHS_THIN_BORDER) {
    guiCreateBorderDecorator(pgn, Id("Border.Thin_Bright"), bResizable, Id("Ident.DialogBorder"));
  }
  if (ulStyles & DHS_TITLE_BAR) guiCreateTitleBarDecorator(pgn, Id("Ident.DialogTitleBar"));
  if (ulStyles & DHS_SCROLL) guiCreateScrollDecorator(pgn, SB_ONDEMAND, SB_ONDEMAND, Id("Ident.DialogScrollBar"));
  if ((ulStyles & DHS_MODAL) && guiGetModalAugment(pgn) == nullptr) guiAddModalAugment(pgn);
  if ((ulStyles & DHS_PERSISTENT_PLACEMENT) && guiGetPersistentPlacementAugment(pgn) == nullptr) {
    // Comes after CreateHost has set the box it was given, so a stored placement can replace that
    // box.
    IPersistentPlacementAugment::RestorePlacement(guiAddPersistentPlacementAugment(pgn));
  }
  if ((ulStyles & DHS_CARRIER) && guiGetCarrierAugment(pgn) == nullptr) {
    // A host never carried before floats in a carrier panel of its own.
    ICarrierAugment *pca = guiAddCarrierAugment(pgn);
    if (pca != nullptr && !ICarrierAugment::RestorePersistentData(pca)) {
      ICarrierAugment::Carry(pca, nullptr, nullptr, 2, nullptr, 1, TRUE);
    }
  }
  if ((ulStyles & DHS_DOCK_SOURCE) && guiGetDockSourceAugment(pgn) == nullptr) {
    IDockSourceAugment *pdsa = guiAddDockSourceAugment(pgn);
    if (pdsa != nullptr) IDockSourceAugment::RestorePersistentData(pdsa);
  }
  if ((ulStyles & DHS_CLOSE) && guiGetCloseAugment(pgn) == nullptr) guiAddCloseAugment(pgn);
  if ((ulStyles & DHS_NO_CLOSE) && guiGetNoCloseAugment(pgn) == nullptr) guiAddNoCloseAugment(pgn);
  if ((ulStyles & DHS_FULL_SCREEN) && guiGetFullScreenAugment(pgn) == nullptr) guiAddFullScreenAugment(pgn);
  if ((ulStyles & DHS_LOGICAL_TRACKER) && guiGetLogicalTrackerAugment(pgn) == nullptr) {
    guiAddLogicalTrackerAugment(pgn);
  }
}
}  // namespace

// A dialog has one host at a time: a second call is refused while the first host lives and is
// possible again after its end. A null parent means the root node. The result is null on failure.
IGuiNode *CDialog::CreateHost(const Box2l &box, const char *strCaption, IDENT idIdentifier, ULONG ulStyles,
                              IDENT idClass, CGuiNode *pgnParent) {
  if (CODEGUARD_FAILS(dlg_pdiImplementation != nullptr)) return nullptr;
  if (CODEGUARD_FAILS(GetHostNode() == nullptr)) return nullptr;
  if (pgnParent == nullptr) pgnParent = guiGetRootNode();
  // Something that is no node cannot host a dialog.
  IGuiNode *pgoi = guiCreateObjectOfClass<IGuiNode>(idClass);
  if (pgoi != nullptr) guiBeginObjectCreation(pgoi);
  CGuiObjectCreation goc(pgoi);
  if (CODEGUARD_FAILS(pgoi != nullptr)) return nullptr;
  CGuiNode *pgn = guiGetNode(pgoi);
  // Parent, box and identifier are set between creation and guiInitializeNode, so they are in
  // place when the node is initialised.
  guiCallNodeOnCreate(pgn);
  guiSetNodeParent(pgn, pgnParent);
  guiSetNodeFixedPlacement(pgn, box);
  guiSetNodeIdentifier(pgn, idIdentifier);
  guiInitializeNode(pgn);

  if (CODEGUARD_FAILS(guiAddDialogAugment(pgn, this) != nullptr)) {
    // A host without its dialog would live on, unseen and owned by nobody.
    guiTerminateNode(pgn);
    return nullptr;
  }
  // GetHostNode answers from here on. SetCaption, and the controls that BuildContents creates,
  // depend on it, so the handle must be filled before them.
  dlg_pdiImplementation->di_hgnHost = Handle<CGuiNode>(pgn);
  // A dialog hosted for the second time still carries the flag from its first host's end, and with
  // it the delayed messages would be ignored.
  dlg_pdiImplementation->di_ulFlags &= ~DIF_ENDED;
  AddDialogRouter(this, pgn, Id("CommandHandler.Dialog"), 999, nullptr);
  // The priorities belong together: 2500 for the sniffer, 1000 for a handler set by
  // SetCommandHandler and 999 for the common dialog commands. Keep this order when changing one of
  // them.
  AddDialogRouter(this, pgn, Id("CommandHandler.DialogSniffer"), 2500, nullptr);
  // Subscribed before the styles and the contents, so that events these cause already reach the
  // dialog.
  WireEvents(this, pgn);
  ApplyStyles(pgn, ulStyles);
  // An empty caption is passed over, since SetCaption treats a host without a caption augment as
  // an error.
  if (strCaption != nullptr && strCaption[0] != 0) SetCaption(strCaption);
  // The result is not used: the host is returned whatever BuildContents answers.
  BuildContents();
  return pgoi;
}

// The result can be null before CreateHost and after the host's end, so callers test it each time
// and do not keep the pointer.
CGuiNode *CDialog::GetHostNode(void) {
  return dlg_pdiImplementation != nullptr ? dlg_pdiImplementation->di_hgnHost.Get() : nullptr;
}

void CDialog::SetCaption(const char *strText) {
  CGuiNode *pgn = GetHostNode();
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  ICaptionAugment *pca = guiGetCaptionAugment(pgn);
  if (CODEGUARD_FAILS(pca != nullptr)) return;
  ICaptionAugment::SetCaption(pca, strText);
}

// Needs a modal augment on the host, which DHS_MODAL adds; without one the call returns at once
// and no run takes place.
void CDialog::DoModal(void) {
  CGuiNode *pgn = GetHostNode();
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  IModalAugment *pma = guiGetModalAugment(pgn);
  if (CODEGUARD_FAILS(pma != nullptr)) return;
  // The host (and with it the last reference to this dialog) may go inside
  // the run.
  Ptr<CDialog> pdlgKeep(this);
  IModalAugment::RunModal(pma);
}

// Valid only during an active modal run. The result is the answer to the SetModeless message,
// which the base hook gives as FALSE, so FALSE does not tell a refused call from a finished one.
BOOL CDialog::EndModal(void) {
  CGuiNode *pgn = GetHostNode();
  if (CODEGUARD_FAILS(pgn != nullptr)) return FALSE;
  IModalAugment *pma = guiGetModalAugment(pgn);
  if (CODEGUARD_FAILS(pma != nullptr)) return FALSE;
  CModalAugment *pmaImpl = static_cast<CModalAugment *>(guiGetObjectImpl(pma));
  if (CODEGUARD_FAILS(pmaImpl != nullptr && pmaImpl->ma_bActive)) return FALSE;
  if (CODEGUARD_FAILS(pmaImpl->ma_pmmrRegulator != nullptr && pmaImpl->ma_pmcrRegulator != nullptr)) return FALSE;
  // Sent while ma_bActive is still set, so the dialog hears of the change before the run is marked
  // as over.
  const BOOL bResult = guiSendMessage(pgn, Id("Message.SetModeless"));
  pmaImpl->ma_bActive = FALSE;
  // The run's loop may be about to wait or still pumping: it sees the end
  // before it sleeps, and keys queued behind the one that ended the run
  // belong to the run outside.
  guiLeaveMessagePump();
  return bResult;
}

BOOL CDialog::IsModal(void) {
  CGuiNode *pgn = GetHostNode();
  if (CODEGUARD_FAILS(pgn != nullptr)) return FALSE;
  IModalAugment *pma = guiGetModalAugment(pgn);
  if (CODEGUARD_FAILS(pma != nullptr)) return FALSE;
  return IModalAugment::IsModal(pma);
}

// Ends the node directly and not through guiCloseNode, which RequestClose uses and which can be
// refused.
void CDialog::DestroyHost(void) {
  CGuiNode *pgn = GetHostNode();
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  guiTerminateNode(pgn);
}

// The box is in absolute coordinates, not relative to the parent; without a host a default-made
// box comes back.
Box2l CDialog::GetHostBox(void) {
  Box2l box;
  CGuiNode *pgn = GetHostNode();
  if (CODEGUARD_FAILS(pgn != nullptr)) return box;
  guiGetNodeAbsoluteBox(box, pgn);
  return box;
}

Vector2l CDialog::GetHostClientSize(void) {
  CGuiNode *pgn = GetHostNode();
  if (CODEGUARD_FAILS(pgn != nullptr)) return Vector2l(0, 0);
  Box2l box;
  guiGetNodeClientBox(box, pgn);
  // The client box is reduced to its size: corners (10, 20) and (310, 220) give 300 by 200.
  return Vector2l(box.x1 - box.x0, box.y1 - box.y0);
}

void CDialog::SetHostBox(const Box2l &box) {
  CGuiNode *pgn = GetHostNode();
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  guiSetNodeFixedPlacement(pgn, box);
}

// Sets the size of the inner area, where SetHostBox sets the placement of the node. Both a resize
// and a repaint are queued, so the new layout need not be there when this returns.
void CDialog::SetHostClientSize(PIX pixWidth, PIX pixHeight) {
  CGuiNode *pgn = GetHostNode();
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  guiSetNodeClientSize(pgn, Vector2l(pixWidth, pixHeight));
  guiQueueResize(pgn);
  guiQueueInvalidate(pgn);
}

void CDialog::RequestHostUpdate(void) {
  CGuiNode *pgn = GetHostNode();
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  guiQueueInvalidate(pgn);
}

void CDialog::SetHostIdentifier(IDENT idIdentifier) {
  CGuiNode *pgn = GetHostNode();
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  guiSetNodeIdentifier(pgn, idIdentifier);
}

// Places a request with the activation augment; a host without that augment is left as it is.
void CDialog::ActivateHost(void) {
  CGuiNode *pgn = GetHostNode();
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  IActivationAugment *paa = guiGetActivationAugment(pgn);
  if (CODEGUARD_FAILS(paa != nullptr)) return;
  IActivationAugment::RequestActivation(paa, IDENT());
}

namespace {
// A record of the dialog's member, kept in the list for the dialog to free.
DialogEventRecord *NewRecord(CDialog *pdlg, DialogEventCallback pfCallback,
                             CStaticStackArray<DialogEventRecord *> &aper) {
  // The event system hands a callback one bare pointer, which cannot hold both an object and a
  // pointer to a member function. The record holds the two, and its address is passed instead.
  DialogEventRecord *per = guiNewRecord<DialogEventRecord>();
  per->der_pdlg = pdlg;
  per->der_pfCallback = pfCallback;
  aper.Push(per);
  return per;
}
}  // namespace

// Unpacks what NewRecord stored. The callback may be a method of a derived class cast to
// DialogEventCallback, which is valid only if der_pdlg really is of that class.
ULONG guiCallDialogRecord(void *pvRecord, CGuiObject *pgo) {
  const DialogEventRecord *per = static_cast<const DialogEventRecord *>(pvRecord);
  if (CODEGUARD_FAILS(per != nullptr && per->der_pdlg != nullptr && per->der_pfCallback != nullptr)) return FALSE;
  return (per->der_pdlg->*per->der_pfCallback)(pgo);
}

CBaseControl *CDialog::CreateNode(IDENT idStyle, const Box2l &box, IDENT idIdentifier) {
  CGuiNode *pgn = GetHostNode();
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  // The control creation of the core ends the process for a style nobody
  // registered; a dialog built from texts answers no control instead.
  if (guiFindControlType(idStyle) == nullptr) {
    conError("Usage of unregistered control type '%1'\n", idStyle.GetText());
    return nullptr;
  }
  return guiCreateControl(pgn, idStyle, box, idIdentifier);
}

// Identifier, caption and event may each be null or empty. The event is subscribed only when both
// its name and a callback are given, so a label passes null for the two. A style that is not
// registered gives null.
CBaseControl *CDialog::CreateControl(const char *strStyle, const char *strIdentifier, const Box2l &box,
                                     const char *strCaption, const char *strEvent, DialogEventCallback pfCallback) {
  const BOOL bNamed = strIdentifier != nullptr && strIdentifier[0] != 0;
  CBaseControl *pbc = CreateNode(IDENT::FromText(strStyle), box, bNamed ? IDENT::FromText(strIdentifier) : IDENT());
  if (pbc == nullptr) return nullptr;
  guiSetControlCaption(pbc, strCaption != nullptr ? strCaption : "");
  if (strEvent != nullptr && strEvent[0] != 0 && pfCallback != nullptr) {
    CreateSimpleEvent(pbc, IDENT::FromText(strEvent), pfCallback);
  }
  return pbc;
}

BOOL CDialog::CreateSimpleEvent(CGuiNode *pgnControl, IDENT idEvent, DialogEventCallback pfCallback) {
  if (CODEGUARD_FAILS(pgnControl != nullptr && pfCallback != nullptr)) return FALSE;
  // Each call adds a record that stays until the dialog goes, even if the control ends earlier.
  DialogEventRecord *per = NewRecord(this, pfCallback, dlg_pdiImplementation->di_aperSimple);
  guiSubscribeEvent(pgnControl, idEvent, per, &guiCallDialogRecord, "CDialog::CreateSimpleEvent");
  return TRUE;
}

// The record is returned for the caller to pass on, but it still belongs to the dialog, so the
// caller must not free it or use it after the dialog's end.
DialogEventRecord *CDialog::CreateValueCallback(DialogEventCallback pfCallback) {
  if (CODEGUARD_FAILS(dlg_pdiImplementation != nullptr && pfCallback != nullptr)) return nullptr;
  return NewRecord(this, pfCallback, dlg_pdiImplementation->di_aperValue);
}

CBaseControl *CDialog::FindControl(IDENT idIdentifier, ULONG ulSearchFlags) {
  CGuiNode *pgn = GetHostNode();
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  return guiAsControl(guiFindChild(pgn, idIdentifier, ulSearchFlags));
}

// Finding no node is an ordinary result and gives null quietly. A node that has the identifier but
// hosts no dialog is treated as an error.
CDialog *guiFindDialog(IDENT idIdentifier, ULONG ulSearchFlags) {
  CGuiNode *pgn = guiFindChild(guiGetRootNode(), idIdentifier, ulSearchFlags);
  if (pgn == nullptr) return nullptr;
  IDialogAugment *pda = guiGetDialogAugment(pgn);
  if (CODEGUARD_FAILS(pda != nullptr)) return nullptr;
  return static_cast<CDialogAugment *>(guiGetObjectImpl(pda))->da_pdlgDialog.Get();
}

// FALSE has two meanings: OnAccept refused, or it agreed and the host stays because auto-destruct
// is off. TRUE means that a close was requested, not that it succeeded, as the result of
// RequestClose is not looked at.
BOOL CDialog::Accept(void) {
  if (!OnAccept() || !(dlg_pdiImplementation->di_ulFlags & DIF_AUTODESTRUCT)) return FALSE;
  // Closing can take the last reference to this dialog with it, so no member is used after this
  // call.
  RequestClose();
  guiRestoreActivation(TRUE);
  return TRUE;
}

// Works as Accept does, with OnReject as the hook. RequestClose then sets DIF_QUIETCLOSE, so
// OnHostClose does not run OnReject again.
BOOL CDialog::Reject(void) {
  if (!OnReject() || !(dlg_pdiImplementation->di_ulFlags & DIF_AUTODESTRUCT)) return FALSE;
  RequestClose();
  guiRestoreActivation(TRUE);
  return TRUE;
}

BOOL CDialog::RequestClose(void) {
  CGuiNode *pgn = GetHostNode();
  if (CODEGUARD_FAILS(pgn != nullptr)) return FALSE;
  // Must be set before guiCloseNode, as OnHostClose reads it while the close is under way.
  dlg_pdiImplementation->di_ulFlags |= DIF_QUIETCLOSE;
  const BOOL bClosed = guiCloseNode(pgn, FALSE);
  // Touched only when the host stayed open, because after a successful close the dialog may no
  // longer exist. Lowering the flag makes a later close from outside count as a reject again.
  if (!bClosed) dlg_pdiImplementation->di_ulFlags &= ~DIF_QUIETCLOSE;
  return bClosed;
}

// Call this once, after CreateHost and before RegisterCommand or RegisterShortcut. A second
// handler is refused, and so is an empty identifier, since that value marks the handler as not yet
// set.
void CDialog::SetCommandHandler(IDENT idHandler) {
  CGuiNode *pgn = GetHostNode();
  if (CODEGUARD_FAILS(pgn != nullptr && idHandler != IDENT())) return;
  CDialogImplementation &di = *dlg_pdiImplementation;
  if (CODEGUARD_FAILS(di.di_idCommandHandler == IDENT() && di.di_pchCustom == nullptr)) return;
  di.di_pchCustom = guiNewRecord<CCommandHandler>(idHandler);
  di.di_idCommandHandler = idHandler;
  // With 1000 the dialog's own handler stands just above the common dialog commands at 999.
  AddDialogRouter(this, pgn, idHandler, 1000, di.di_pchCustom);
}

void CDialog::RegisterCommand(const char *strCommand, const char *strDescription, const char *strArguments,
                              GuiCommandExecute pfExecute, GuiCommandEnabled pfEnabled) {
  // There is no handler to add to until SetCommandHandler has run. The functions registered here
  // receive the dialog as their target pointer, which AddDialogRouter has set.
  if (CODEGUARD_FAILS(dlg_pdiImplementation->di_pchCustom != nullptr)) return;
  guiRegisterCommand(dlg_pdiImplementation->di_pchCustom, strCommand, strDescription, strArguments, pfExecute,
                     pfEnabled);
}

void CDialog::RegisterShortcut(const char *strCommand, ULONG ulKey, CommandActivationEvent cae) {
  // The shortcut goes into the dialog's own handler, so it too needs SetCommandHandler first and
  // leaves the shared handlers untouched.
  if (CODEGUARD_FAILS(dlg_pdiImplementation->di_pchCustom != nullptr)) return;
  guiRegisterShortcut(dlg_pdiImplementation->di_pchCustom, strCommand, "", ulKey, cae, nullptr);
}

// Afterwards Accept and Reject still run their hooks but leave the host open and answer FALSE, so
// the owner has to close it.
void CDialog::DisableAutoDestruct(void) { dlg_pdiImplementation->di_ulFlags &= ~DIF_AUTODESTRUCT; }
// Governs the accept keys only; sniffed rejects depend on DIF_ENABLED_REJECT, which neither this
// nor its counterpart changes.
void CDialog::EnableSniffedAccept(void) { dlg_pdiImplementation->di_ulFlags |= DIF_ENABLED_ACCEPT; }
void CDialog::DisableSniffedAccept(void) { dlg_pdiImplementation->di_ulFlags &= ~DIF_ENABLED_ACCEPT; }

SVC_SERVICE(DovuvaDuz, gui_svcDialog, "Dialog", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartDialogService, nullptr)

MD_DECLARATIONS(DovuvaDuz) {
  MD_ENUM(DialogImpFlags, 0)
    MD_VALUE(DIF_AUTODESTRUCT, "DIF_AUTODESTRUCT")
    MD_VALUE(DIF_ENABLED_ACCEPT, "DIF_ENABLED_ACCEPT")
    MD_VALUE(DIF_ENABLED_REJECT, "DIF_ENABLED_REJECT")
    MD_VALUE(DIF_QUIETCLOSE, "DIF_QUIETCLOSE")
    MD_VALUE(DIF_HANDLE_DELAYS, "DIF_HANDLE_DELAYS")
    MD_VALUE(DIF_ENDED, "DIF_ENDED")
  MD_END_ENUM()
  MD_STRUCT(CDialogImplementation, 1)
    MD_MEMBER(Handle<CGuiNode>, di_hgnHost, 1, 0)
    MD_MEMBER(IDENT, di_idCommandHandler, 2, 0)
    MD_MEMBER(CCommandHandler *, di_pchCustom, 3, SMF_DONTSAVE)
    MD_MEMBER(ULONG, di_ulFlags, 4, 0)
  MD_END_CLASS()
  MD_CLASS(CDialog, CSmartObject, 1)
    MD_MEMBER(CDialogImplementation *, dlg_pdiImplementation, 1, SMF_DONTSAVE)
  MD_END_CLASS()
}
