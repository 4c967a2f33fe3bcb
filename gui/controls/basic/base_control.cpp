/*
 * Implements what controls share: turning named messages into virtual operations, binding to a
 * data path, and neutral defaults for derived controls to override. HandleMessage picks the
 * operation from the message text and hands unknown messages to CGuiNode. The data path object is
 * owned by the control, while the root it leads to keeps a list of bound controls, so each change
 * of path leaves the old root before joining the new one. OnIdle then reads the bound value
 * through ReadValue. The static handle functions resolve the implementation and work on it or on
 * its augments.
 */
#include "gui/controls/basic/base_control.h"

#include <cstring>

#include "core/errors/code_guard.h"
#include "core/handles/handles.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/decorators/background_augment.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/activation/hover_augment.h"
#include "gui/augments/state/locker_augment.h"
#include "gui/augments/state/selection_augment.h"
#include "gui/controls/meta/data_path.h"
#include "gui/controls/meta/data_path_root.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/input/gui_focus.h"
#include "gui/core/nodes/node_functions.h"

namespace {
void StartBaseControl(void) {
  guiRegisterObjectType(IDENT::FromText("Control.Base"), IDENT(), &guiNewControlImplementation<CBaseControl>,
                        &guiNewControlHandle<IBaseControl>, &guiNoCreationBracket, nullptr, &guiNoClassSetUp);
}

// Argument 0 as an identifier; an empty text is a report and FALSE.
BOOL IdentArgument(INDEX iArgument, IDENT &idOut) {
  const CString str = guiGetArgumentString(iArgument);
  // The argument state is tested after the read, so a failed read and an empty text end the same
  // way. On FALSE idOut is left untouched.
  if (CODEGUARD_FAILS(guiArgumentsOk() && !str.IsEmpty())) return FALSE;
  idOut = IDENT::FromText(str.Text());
  return TRUE;
}

// Argument 0 as a live node.
CGuiNode *NodeArgument(INDEX iArgument) {
  const CMetaHandle mh = guiGetArgument(iArgument).GetHandle();
  if (!guiArgumentsOk()) return nullptr;
  CObject *pobj = static_cast<CObject *>(hdlHandleToPointer(mh.mh_ulHandle));
  // The handle may lead to an object of another class, so the type is tested before the cast to
  // CGuiNode.
  if (!guiIsObjectOfType(pobj, mdGetType<CGuiNode>())) return nullptr;
  CGuiNode *pgn = static_cast<CGuiNode *>(pobj);
  // A node already terminated counts as missing, which keeps callers from working on one that is
  // going away.
  return guiIsNodeTerminated(pgn) ? nullptr : pgn;
}

BOOL Is(const char *strMessage, const char *strName) { return strcmp(strMessage, strName) == 0; }
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcBaseControl, "BaseControl", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartBaseControl,
            nullptr)

CBaseControl::CBaseControl(void) : bc_pdpDataPath(new CDataPath) {}

// The root's list holds a plain pointer to this control, so the control must leave it before it is
// gone. The path is deleted last because it is what leads to the root.
CBaseControl::~CBaseControl(void) {
  if (bc_pdpDataPath->HasRoot()) bc_pdpDataPath->dp_pdprRoot->dpr_cbcBound.Remove(this);
  delete bc_pdpDataPath;
}

// Works as a chain of text comparisons in which the first match decides. A matched message whose
// argument is missing or unusable answers FALSE and does not reach CGuiNode.
BOOL CBaseControl::HandleMessage(IDENT idMessage) {
  const char *str = idMessage.GetText();
  // Messages whose answer is TRUE whatever the operation says.
  typedef BOOL (CBaseControl::*Notification)(void);
  // The entries point to virtual methods, so a call through them runs the override of the actual
  // control class.
  static const struct {
    const char *strMessage;
    Notification pfn;
  } anot[] = {
      {"Event.Activate", &CBaseControl::OnActivate},
      {"Event.Deactivate", &CBaseControl::OnDeactivate},
      {"Message.HoverStatusGained", &CBaseControl::OnHoverGained},
      {"Message.HoverStatusLost", &CBaseControl::OnHoverLost},
      {"Message.NodeSelected", &CBaseControl::OnSelected},
      {"Message.NodeDeselected", &CBaseControl::OnDeselected},
  };
  for (const auto &n : anot) {
    if (!Is(str, n.strMessage)) continue;
    (this->*n.pfn)();
    // The operation's own answer is dropped: OnActivate returns FALSE by default, yet the message
    // is still answered TRUE.
    return TRUE;
  }
  if (Is(str, "Message.FillMenuPanel")) {
    // Argument 0 is the panel to fill and argument 1 names the menu; both must be valid before the
    // operation runs.
    CGuiNode *pgnMenu = NodeArgument(0);
    if (CODEGUARD_FAILS(pgnMenu != nullptr)) return FALSE;
    IDENT idMenu;
    if (!IdentArgument(1, idMenu)) return FALSE;
    return OnFillMenuPanel(pgnMenu, idMenu);
  }
  if (Is(str, "Message.MenuSpawned")) {
    IDENT idMenu;
    if (!IdentArgument(0, idMenu)) return FALSE;
    // A spawned menu is answered by the operation, unlike a terminated one, which is answered TRUE
    // once its argument is read.
    return OnMenuSpawned(idMenu);
  }
  if (Is(str, "Message.MenuTerminated")) {
    IDENT idMenu;
    if (!IdentArgument(0, idMenu)) return FALSE;
    OnMenuTerminated(idMenu);
    return TRUE;
  }
  if (Is(str, "Message.Execute")) {
    // Calls the operation directly, so the enabled test and the "Execute event" that Execute adds
    // do not take part here.
    OnExecute();
    return TRUE;
  }
  if (Is(str, "Message.Accelerate")) {
    OnAccelerate();
    return TRUE;
  }
  // Messages answered by the operation.
  static const struct {
    const char *strMessage;
    Notification pfn;
  } aop[] = {
      {"Message.BeginDataDrag", &CBaseControl::OnBeginDataDrag},
      {"Message.EndDataDrag", &CBaseControl::OnEndDataDrag},
      {"Message.DropData", &CBaseControl::OnDropData},
      {"Message.CreateInfoTip", &CBaseControl::OnCreateInfoTip},
      {"Message.UpdateInfoTip", &CBaseControl::OnUpdateInfoTip},
      {"Message.DestroyInfoTip", &CBaseControl::OnDestroyInfoTip},
  };
  for (const auto &o : aop) {
    // The answer comes from the control, so the defaults matter: an unchanged control answers
    // FALSE to creating an info tip but TRUE to updating or destroying one.
    if (Is(str, o.strMessage)) return (this->*o.pfn)();
  }
  if (Is(str, "Message.Timer")) {
    IDENT idTimer;
    if (!IdentArgument(0, idTimer)) return FALSE;
    return OnTimer(idTimer);
  }
  return CGuiNode::HandleMessage(idMessage);
}

void CBaseControl::OnInitialize(void) {
  CGuiNode::OnInitialize();
  // The lookup keeps an augment that is already there instead of adding a second one.
  if (guiGetHoverAugment(this) == nullptr) guiAddHoverAugment(this);
}

void CBaseControl::GetDesiredSize(Vector2l &vOut) { vOut = {GetDesiredWidth(), GetDesiredHeight()}; }

BOOL CBaseControl::OnIdle(void) {
  BOOL bRead = FALSE;
  // A focused control with flags 0 skips the read, so text being typed is not overwritten; with
  // 0x100 set the read goes ahead despite the focus. A path without a root is not read at all.
  if (bc_pdpDataPath->HasRoot() && ((bc_ulControlFlags & BCF_SYNC_ALLWAYS) || !IsFocused())) bRead = ReadValue();
  // The single | evaluates both sides, so the node's own idle work runs even when the value
  // changed; with || it would be skipped.
  return bRead | CGuiNode::OnIdle();
}

void CBaseControl::GetStyleIdent(IDENT &idOut) { idOut = IDENT::FromText("Control.Base"); }

void CBaseControl::BuildStyle(IDENT) {}

void CBaseControl::SetDataPath(const CDataPath &dp, const char *) {
  // The argument may be the control's own path.
  const CDataPath dpNew(dp);
  // The old root must be left first, because CopyFrom overwrites the pointer that leads to it and
  // the root would keep a stale entry.
  if (bc_pdpDataPath->HasRoot()) bc_pdpDataPath->dp_pdprRoot->dpr_cbcBound.Remove(this);
  bc_pdpDataPath->CopyFrom(dpNew);
  if (bc_pdpDataPath->HasRoot()) bc_pdpDataPath->dp_pdprRoot->dpr_cbcBound.Add(this);
  // The hooks run after the binding is complete, so an override can already use the new path. The
  // path comes first and the data second, and both run even when the new path has no root.
  OnDataPathSet(dpNew);
  OnDataChanged();
}

// The hook runs first, while the old path can still be read. Deleting the path object means a
// pointer obtained earlier from GetDataPath must not be used after this call.
void CBaseControl::ClearDataPath(void) {
  OnDataPathCleared();
  if (bc_pdpDataPath->HasRoot()) bc_pdpDataPath->dp_pdprRoot->dpr_cbcBound.Remove(this);
  delete bc_pdpDataPath;
  bc_pdpDataPath = new CDataPath;
}

void CBaseControl::OnDataPathSet(const CDataPath &) {}
void CBaseControl::OnDataPathCleared(void) {}
void CBaseControl::OnDataChanged(void) {}
void CBaseControl::WriteValue(void) {}
BOOL CBaseControl::ReadValue(void) { return FALSE; }

// Rebinding to the same path leaves and rejoins the root and runs OnDataPathSet and OnDataChanged
// again. This relies on SetDataPath copying its argument before it touches the stored path.
void CBaseControl::RefreshDataPath(void) { SetDataPath(*bc_pdpDataPath, ""); }

CDataPath *CBaseControl::GetDataPath(void) { return bc_pdpDataPath; }

void CBaseControl::SetCaption(const char *strText) {
  ICaptionAugment *pca = guiGetCaptionAugment(this);
  if (CODEGUARD_FAILS(pca != nullptr)) return;
  ICaptionAugment::SetCaption(pca, strText);
}

void CBaseControl::SetIcon(IDENT, IDENT) {}
void CBaseControl::SetFont(IDENT, IDENT) {}
void CBaseControl::SetColor(const char *, IDENT) {}

CString CBaseControl::GetCaption(void) {
  ICaptionAugment *pca = guiGetCaptionAugment(this);
  if (CODEGUARD_FAILS(pca != nullptr)) return CString();
  return ICaptionAugment::GetText(pca);
}

void CBaseControl::SetCommand(IDENT, const CCmdArgList *) {}

// Looks at the direct parent alone: a plain node between two controls gives null, not the control
// further up.
CBaseControl *CBaseControl::GetParentControl(void) { return guiAsControl(gn_pgnp->gnp_pgnParent); }

void CBaseControl::Invalidate(void) { guiInvalidateNodeImpl(this); }

PIX CBaseControl::GetDesiredWidth(void) { return -1; }
PIX CBaseControl::GetDesiredHeight(void) { return -1; }

BOOL CBaseControl::IsEnabled(void) { return !guiIsNodeLocked(this); }
BOOL CBaseControl::IsFocused(void) { return guiGetFocusedControl() == this; }
BOOL CBaseControl::IsHovered(void) { return guiGetHoveredControl() == this; }

BOOL CBaseControl::IsSelected(void) {
  ISelectionAugment *psa = guiGetSelectionAugment(this);
  if (CODEGUARD_FAILS(psa != nullptr)) return FALSE;
  return ISelectionAugment::IsSelected(psa);
}

BOOL CBaseControl::OnActivate(void) { return FALSE; }
BOOL CBaseControl::OnDeactivate(void) { return FALSE; }
BOOL CBaseControl::OnHoverGained(void) { return FALSE; }
BOOL CBaseControl::OnHoverLost(void) { return FALSE; }
BOOL CBaseControl::OnSelected(void) { return FALSE; }
BOOL CBaseControl::OnDeselected(void) { return FALSE; }
BOOL CBaseControl::OnExecute(void) { return FALSE; }
BOOL CBaseControl::OnAccelerate(void) { return FALSE; }
BOOL CBaseControl::OnBeginDataDrag(void) { return FALSE; }
BOOL CBaseControl::OnEndDataDrag(void) { return FALSE; }
BOOL CBaseControl::OnDropData(void) { return FALSE; }
BOOL CBaseControl::OnCreateInfoTip(void) { return FALSE; }
BOOL CBaseControl::OnUpdateInfoTip(void) { return TRUE; }
BOOL CBaseControl::OnDestroyInfoTip(void) { return TRUE; }
BOOL CBaseControl::OnFillMenuPanel(CGuiNode *, IDENT) { return FALSE; }
BOOL CBaseControl::OnMenuSpawned(IDENT) { return FALSE; }
BOOL CBaseControl::OnMenuTerminated(IDENT) { return FALSE; }
BOOL CBaseControl::OnTimer(IDENT) { return FALSE; }
void CBaseControl::NotifyAtPoint(SLONG, SLONG, const Vector2l &) {}

BOOL CBaseControl::Execute(void) {
  if (!IsEnabled()) return FALSE;
  // The control's own work comes before the event, so subscribers see its result. The event is
  // fired even when OnExecute answered FALSE.
  const BOOL bExecuted = OnExecute();
  // Comparing with 0 reduces the subscribers' answer to 0 or 1 before it is combined.
  return bExecuted | BOOL(guiFireEvent(this, IDENT::FromText("Execute event")) != 0);
}

CBaseControl *guiAsControl(CGuiNode *pgn) {
  return guiIsObjectOfType(pgn, mdGetType<CBaseControl>()) ? static_cast<CBaseControl *>(pgn) : nullptr;
}

CGuiNode *guiNewBaseControl(void) {
  return guiNewControlPair<CBaseControl, IBaseControl>(IDENT::FromText("Control.Base"));
}

void IBaseControl::SetCaption(IBaseControl *pbci, const char *strText) {
  CBaseControl *pbc = GetImplementation(pbci);
  if (CODEGUARD_FAILS(pbc != nullptr)) return;
  pbc->SetCaption(strText);
}

CString IBaseControl::GetCaption(IBaseControl *pbci) {
  CBaseControl *pbc = GetImplementation(pbci);
  if (CODEGUARD_FAILS(pbc != nullptr)) return CString();
  return pbc->GetCaption();
}

void IBaseControl::SetFont(IBaseControl *pbci, IDENT idFont) {
  CBaseControl *pbc = GetImplementation(pbci);
  // A handle that is not a control and a control without a caption both end as a null augment, so
  // the one check below covers both. The font goes straight to the augment and does not pass
  // through the virtual SetFont.
  ICaptionAugment *pca = pbc != nullptr ? guiGetCaptionAugment(pbc) : nullptr;
  if (CODEGUARD_FAILS(pca != nullptr)) return;
  ICaptionAugment::SetFont(pca, idFont);
}

void IBaseControl::SetBackgroundColor(IBaseControl *pbci, IDENT idColor) {
  CBaseControl *pbc = GetImplementation(pbci);
  IBackgroundAugment *pba = pbc != nullptr ? guiGetBackgroundAugment(pbc) : nullptr;
  if (CODEGUARD_FAILS(pba != nullptr)) return;
  IBackgroundAugment::SetColor(pba, idColor);
}

void IBaseControl::SetBackgroundImage(IBaseControl *pbci, IDENT idImage) {
  CBaseControl *pbc = GetImplementation(pbci);
  IBackgroundAugment *pba = pbc != nullptr ? guiGetBackgroundAugment(pbc) : nullptr;
  if (CODEGUARD_FAILS(pba != nullptr)) return;
  IBackgroundAugment::SetImage(pba, idImage);
}

void IBaseControl::SelectInGroup(IBaseControl *pbci, IDENT idGroup) {
  CBaseControl *pbc = GetImplementation(pbci);
  ISelectionAugment *psa = pbc != nullptr ? guiGetSelectionAugment(pbc) : nullptr;
  if (CODEGUARD_FAILS(psa != nullptr)) return;
  // The augment sends "Message.NodeSelected" back to the control's node, which HandleMessage turns
  // into OnSelected. Selecting twice in one group is therefore reported by the augment, not here.
  ISelectionAugment::SelectInGroup(psa, idGroup);
}

void IBaseControl::DeselectInGroup(IBaseControl *pbci, IDENT idGroup) {
  CBaseControl *pbc = GetImplementation(pbci);
  ISelectionAugment *psa = pbc != nullptr ? guiGetSelectionAugment(pbc) : nullptr;
  if (CODEGUARD_FAILS(psa != nullptr)) return;
  ISelectionAugment::DeselectInGroup(psa, idGroup);
}

CBaseControl *IBaseControl::GetImplementation(IBaseControl *pbci) { return guiGetTypedImpl<CBaseControl>(pbci); }

MD_DECLARATIONS(DovuvaDuz) {
  MD_ENUM(ControlFlags, 1)
    MD_VALUE(BCF_SYNC_ALLWAYS, "Sync to data ignoring focus")
  MD_END_ENUM()
  MD_CLASS(IBaseControl, IGuiNode, 1)
  MD_END_CLASS()
  MD_CLASS(CBaseControl, CGuiNode, 1)
    MD_MEMBER(ULONG, bc_ulControlFlags, 1, 0)
  MD_END_CLASS()
}
