/*
 * Shows and edits pointer and handle values through a drop-down, and supplies the class menu and
 * object creation that other controls can use. ReadValue sets the caption and works out in
 * mpc_ulFlags which of New, None and Delete are allowed; FillMenu offers these, and the chosen
 * item returns as a message to HandleMessage, which creates, clears or deletes. Dragging wraps the
 * pointed object in a CMetaContainer that OnBeginDataDrag makes and OnEndDataDrag frees, while
 * OnDropData takes such a payload in. Changes to a value are bracketed by guiDataPathNotify before
 * and guiDataPathWrite after.
 */
#include "gui/controls/meta/meta_pointer_control.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/errors/code_guard.h"
#include "core/errors/exception.h"
#include "core/log/console.h"
#include "core/meta/types/container_by_type.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/generic_operations.h"
#include "core/meta/types/type_derivation.h"
#include "core/meta/types/type_operations.h"
#include "core/meta/types/type_registry.h"
#include "core/meta/walk/clone.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/state/blocker_augment.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/decorators/icon_augment.h"
#include "gui/augments/commands/menu_augment.h"
#include "gui/augments/state/selection_augment.h"
#include "gui/augments/activation/tab_stop_augment.h"
#include "gui/controls/meta/common_value_type.h"
#include "gui/controls/meta/data_path.h"
#include "gui/controls/lists/drop_down_control.h"
#include "gui/core/nodes/data_path_walks.h"
#include "gui/core/input/drag_drop.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_commands.h"
#include "gui/core/input/gui_input.h"
#include "gui/core/settings/gui_preferences.h"
#include "gui/core/input/input_event_types.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_services.h"
#include "gui/augments/commands/meta_container.h"
#include "gui/dialogs/menus/menu_filler.h"
#include "gui/dialogs/menus/menu_item.h"
#include "gui/dialogs/menus/menu_node.h"
#include "platform/window/keyboard_state.h"

namespace {
// The pointer must move further than this along one axis before a press becomes a drag: from x =
// 100, 115 is still a click and 116 starts dragging.
constexpr SLONG DRAG_DISTANCE = 15;

struct PointerIdents {
  IDENT pi_idType = IDENT::FromText("Control.MetaPointer");
  IDENT pi_idMenu = IDENT::FromText("Menu.Default");
  IDENT pi_idCreate = IDENT::FromText("Message.CreateMetaPointerObject");
  IDENT pi_idDelete = IDENT::FromText("Message.DeleteMetaPointerObject");
  IDENT pi_idClear = IDENT::FromText("Message.ClearMetaPointer");
  IDENT pi_idModification = IDENT::FromText("Message.ModificationRequested");
  IDENT pi_idPointObject = IDENT::FromText("Command.PointObject");
  IDENT pi_idForbidCaption = IDENT::FromText("NodeState.ForbidenCaption");
};
// Built on the first call and shared by the functions below, so the identifiers are not looked up
// during static initialization.
const PointerIdents &Idents(void) {
  static const PointerIdents pi;
  return pi;
}

// A null type gives FALSE, so callers can pass the common type of their values untested.
BOOL IsPointerKind(const CDataType *pdt) {
  return pdt != nullptr && (pdt->dt_slKind == DTT_POINTER || pdt->dt_slKind == DTT_HANDLE);
}

// The object with its most-derived type.
CMetaPointer Dynamic(const CMetaPointer &mp) {
  if (!mp.IsValid()) return mp;
  const CMetaPointer mpDynamic = mdGetObjectDynamicPointer(mp.mp_pdtType, mp.mp_pvObject);
  // If no dynamic type is found, the object keeps the type it came with, so a valid input never
  // turns into an empty result.
  return mpDynamic.IsValid() ? mpDynamic : mp;
}

// Deletes a pointed object unless it went already: several edited objects
// may point to the same one.
void DeleteOnce(const CMetaPointer &mpTarget, std::vector<void *> &apvDeleted) {
  if (!mpTarget.IsValid()) return;
  if (std::find(apvDeleted.begin(), apvDeleted.end(), mpTarget.mp_pvObject) != apvDeleted.end()) return;
  // The address is stored as the pointer gave it, not as Dynamic returns it, so that later
  // searches compare like with like. The deletion itself goes by the most-derived type.
  apvDeleted.push_back(mpTarget.mp_pvObject);
  const CMetaPointer mp = Dynamic(mpTarget);
  mdDeleteObject(mp.mp_pdtType, mp.mp_pvObject);
}

// The single entry of a drag payload whose type derives from the base;
// empty otherwise.
CMetaPointer AcceptableEntry(const CMetaPointer &mpPayload, CDataType *pdtBase) {
  // The payload can be of another type altogether; the cast below relies on this test.
  if (!mpPayload.IsValid() || !CDataType::IsDerivedFrom(mpPayload.mp_pdtType, mdGetType<CMetaContainer>())) {
    return CMetaPointer();
  }
  CMetaContainer &mc = *static_cast<CMetaContainer *>(mpPayload.mp_pvObject);
  // Exactly one entry is accepted: a payload of two objects is refused even if both would fit the
  // pointer.
  if (mc.Count() != 1 || !mc[0].IsValid() || !CDataType::IsDerivedFrom(mc[0].mp_pdtType, pdtBase)) {
    return CMetaPointer();
  }
  return mc[0];
}

// Menu fillers are plain functions taking the control as an untyped pointer; this one and the next
// lead back to its methods, for the main menu and for the New submenu.
SLONG FillPointerMenu(void *pvControl, IMenuNode *pmn) {
  static_cast<CMetaPointerControl *>(pvControl)->FillMenu(pmn);
  return 0;
}

SLONG FillPointerNewMenu(void *pvControl, IMenuNode *pmn) {
  static_cast<CMetaPointerControl *>(pvControl)->FillNewMenu(pmn);
  return 0;
}
}  // namespace

CString guiGetClassCaption(CDataType *pdt) {
  // A struct's own caption is preferred when it has text; otherwise the type name is shown, and a
  // null type gives an empty string.
  if (pdt != nullptr && pdt->dt_slKind == DTT_STRUCT) {
    const IDENT idCaption = static_cast<CDataType_Struct *>(pdt)->dts_idCaption;
    if (idCaption != IDENT() && idCaption.GetText()[0] != 0) return idCaption.GetText();
  }
  return pdt != nullptr ? CString(pdt->GetName().GetText()) : CString();
}

void guiAddCreatableClassItems(IMenuNode *pmn, CDataType *pdtBase, IDENT idMessage, CGuiObject *pgoReceiver) {
  CDynamicContainer<CDataType> cdt;
  mdGetCreatableDerivedTypes(cdt, pdtBase);
  for (INDEX i = 0; i < cdt.Count(); i++) {
    // The item shows the caption but sends the class name, which the receiver reads as argument 0
    // and uses to find the class again. Captions need not be unique or match the name, so they
    // cannot serve for that.
    const CCmdArgHolder cah = CCmdArgHolder::FromString(cdt[i]->GetName().GetText());
    IMenuNode::AddMessageItem(pmn, guiGetClassCaption(cdt[i]).Text(), idMessage, cah.cah_pcalList, pgoReceiver,
                              IDENT());
  }
}

// Gives each valid pointer in amp a new object of the named class, one object per pointer. The
// entries of amp must be those that dp resolves to, in the same order, because i addresses both.
void guiPointAtNewObjects(const CDataPath &dp, const CStaticStackArray<CMetaPointer> &amp, CDataType *pdtPointer,
                          const CString &strClass,
                          const std::function<void(const CMetaPointer &mpOldTarget)> &fnRelease) {
  CDataType *pdtClass = mdFindDataTypeByName(strClass.Text());
  // The class must derive from the type pointed to, or the pointer would end up holding an object
  // of the wrong type.
  if (CODEGUARD_FAILS(CDataType::IsDerivedFrom(pdtClass, CDataType::GetInnerType(pdtPointer)))) return;
  for (INDEX i = 0; i < amp.Count(); i++) {
    if (!amp[i].IsValid()) continue;
    CMetaPointer mpNew;
    // The object is created before the notify and the release, so a failed creation leaves that
    // pointer and its old target untouched and the loop goes on with the next.
    try {
      mpNew = mdCreateObject(pdtClass);
    } catch (const QuorvelEngine::CException &ex) {
      conError("%1\n", ex.GetMessage());
      continue;
    }
    guiDataPathNotify(dp, i);
    // The old target is read from the pointer itself, so it has to be released before the pointer
    // is overwritten. It may be empty, and fnRelease must cope with that.
    if (fnRelease) fnRelease(mdGetPointerTarget(amp[i].mp_pdtType, amp[i].mp_pvObject));
    mdSetPointerTarget(amp[i].mp_pdtType, amp[i].mp_pvObject, nullptr, mpNew.mp_pvObject);
    guiDataPathWrite(dp, i);
  }
}

CMetaPointerControl::CMetaPointerControl(void) { bc_ulControlFlags |= BCF_SYNC_ALLWAYS; }

void CMetaPointerControl::GetStyleIdent(IDENT &idOut) { idOut = Idents().pi_idType; }

void CMetaPointerControl::BuildStyle(IDENT) {
  const PointerIdents &pi = Idents();
  IActivationAugment::AddGroup(guiAddActivationAugment(this), IDENT::FromText("ActivationGroup.FocusedControl"), TRUE);
  guiAddTabStopAugment(this);
  guiAddDropDownLook(this, "DropDown", FALSE);
  // The menu's content comes from FillMenu and so follows the flags that ReadValue computed last.
  guiAddDropDownMenu(this, pi.pi_idMenu, CCustomMenuFiller(this, &FillPointerMenu));
  guiAddSelectionAugment(this);
}

BOOL CMetaPointerControl::PaintContent(CDrawPort *pdp) {
  // The caption can be suppressed by blocking this state on the control; the arrow is painted
  // regardless.
  if (!guiIsStateBlocked(this, Idents().pi_idForbidCaption)) {
    ICaptionAugment::PaintCaption(guiGetCaptionAugment(this), pdp, FALSE);
  }
  guiPaintDropDownArrow(this, pdp);
  return TRUE;
}

void CMetaPointerControl::OnDataChanged(void) { ReadValue(); }

BOOL CMetaPointerControl::ReadValue(void) {
  CStaticStackArray<CMetaPointer> amp;
  bc_pdpDataPath->ResolveAllInto(amp);
  const ULONG ulFlags = guiGetCommonFlags(bc_pdpDataPath->GetAllFlags());
  CDataType *pdt = guiGetCommonValueType(amp);
  // Values that are not pointers of a common type end here: the caption tells a path that resolves
  // to nothing, "(no data)", from one whose values do not fit, "(error)".
  if (!IsPointerKind(pdt)) {
    SetCaption(amp.Count() == 0 ? "(no data)" : "(error)");
    return FALSE;
  }
  CCommonCaption cc;
  INDEX ctTargets = 0;
  for (INDEX i = 0; i < amp.Count(); i++) {
    if (!amp[i].IsValid()) continue;
    const CMetaPointer mpTarget = mdGetPointerTarget(amp[i].mp_pdtType, amp[i].mp_pvObject);
    CString strText = "(none)";
    // A null pointer still contributes a text, "(none)", to the caption, but only real targets are
    // counted; the count decides below whether there is something to clear or delete.
    if (mpTarget.mp_pvObject != nullptr) {
      strText = mdDescribeObject(mpTarget.mp_pdtType, mpTarget.mp_pvObject);
      ctTargets++;
    }
    cc.Add(strText);
  }
  const BOOL bForce = guiForceMDCodeNames();
  // None and Delete need at least one target. New gives way when both of them are offered: with
  // all three member flags set, null pointers get New alone, while a set pointer gets None and
  // Delete and has to be emptied before New returns. With only SMF_NEW and SMF_DELETE, a set
  // pointer offers New and Delete together. Forced code names switch on all three.
  const BOOL bNone = ((ulFlags & SMF_NONE) && ctTargets > 0) || bForce;
  const BOOL bDelete = ((ulFlags & SMF_DELETE) && ctTargets > 0) || bForce;
  const BOOL bNew = ((ulFlags & SMF_NEW) && !(bNone && bDelete)) || bForce;
  mpc_ulFlags = (bNew ? ULONG(MPCF_ALLOW_NEW) : 0u) | (bNone ? ULONG(MPCF_ALLOW_NONE) : 0u) |
                (bDelete ? ULONG(MPCF_ALLOW_DELETE) : 0u);
  SetCaption(cc.Get().Text());
  return FALSE;
}

void CMetaPointerControl::FillMenu(IMenuNode *pmn) {
  const PointerIdents &pi = Idents();
  // New opens a submenu of classes instead of acting at once; the other two items send their
  // message straight to this control.
  if (mpc_ulFlags & MPCF_ALLOW_NEW) {
    const CCustomMenuFiller cmf(this, &FillPointerNewMenu);
    IMenuNode::AddSpawner(pmn, "New", &cmf);
  }
  if (mpc_ulFlags & MPCF_ALLOW_NONE) IMenuNode::AddMessageItem(pmn, "None", pi.pi_idClear, nullptr, this, IDENT());
  if (mpc_ulFlags & MPCF_ALLOW_DELETE) IMenuNode::AddMessageItem(pmn, "Delete", pi.pi_idDelete, nullptr, this, IDENT());
}

void CMetaPointerControl::FillNewMenu(IMenuNode *pmn) {
  // The type is resolved again when the submenu is filled; if the values are no longer pointers,
  // it stays empty.
  CDataType *pdt = guiGetCommonValueType(bc_pdpDataPath->ResolveAll());
  if (!IsPointerKind(pdt)) return;
  guiAddCreatableClassItems(pmn, CDataType::GetInnerType(pdt), Idents().pi_idCreate, this);
}

BOOL CMetaPointerControl::HandleMessage(IDENT idMessage) {
  const PointerIdents &pi = Idents();
  if (idMessage == pi.pi_idCreate) {
    const CString strClass = guiGetArgumentString(0);
    // Without a class name nothing is created and the message counts as unhandled.
    if (CODEGUARD_FAILS(guiArgumentsOk() && !strClass.IsEmpty())) return FALSE;
    CreateObjects(strClass);
    return TRUE;
  }
  if (idMessage == pi.pi_idDelete) {
    DeleteObjects();
    return TRUE;
  }
  if (idMessage == pi.pi_idClear) {
    ClearPointers();
    return TRUE;
  }
  // A request to modify the value opens the same menu that the drop-down shows, leaving the choice
  // to the user.
  if (idMessage == pi.pi_idModification) {
    IMenuAugment::SpawnMenu(guiGetMenuAugment(this), pi.pi_idMenu, nullptr);
    return TRUE;
  }
  return CBaseControl::HandleMessage(idMessage);
}

void CMetaPointerControl::CreateObjects(const CString &strClass) {
  CStaticStackArray<CMetaPointer> amp;
  bc_pdpDataPath->ResolveAllInto(amp);
  CDataType *pdt = guiGetCommonValueType(amp);
  if (CODEGUARD_FAILS(IsPointerKind(pdt))) return;
  std::vector<void *> apvDeleted;
  // Old targets are deleted only if Delete is allowed; otherwise the pointers are merely
  // redirected and the old objects live on. If three pointers share one old object, it is deleted
  // once and each pointer gets its own new one.
  const BOOL bDelete = (mpc_ulFlags & MPCF_ALLOW_DELETE) != 0;
  guiPointAtNewObjects(*bc_pdpDataPath, amp, pdt, strClass, [&](const CMetaPointer &mpOldTarget) {
    if (bDelete) DeleteOnce(mpOldTarget, apvDeleted);
  });
}

// Only the pointers are set to null; unlike in DeleteObjects, what they pointed at is not deleted.
void CMetaPointerControl::ClearPointers(void) {
  CStaticStackArray<CMetaPointer> amp;
  bc_pdpDataPath->ResolveAllInto(amp);
  if (CODEGUARD_FAILS(IsPointerKind(guiGetCommonValueType(amp)))) return;
  for (INDEX i = 0; i < amp.Count(); i++) {
    if (!amp[i].IsValid()) continue;
    guiDataPathNotify(*bc_pdpDataPath, i);
    mdSetPointerTarget(amp[i].mp_pdtType, amp[i].mp_pvObject, nullptr, nullptr);
    guiDataPathWrite(*bc_pdpDataPath, i);
  }
}

void CMetaPointerControl::DeleteObjects(void) {
  CStaticStackArray<CMetaPointer> amp;
  bc_pdpDataPath->ResolveAllInto(amp);
  if (CODEGUARD_FAILS(IsPointerKind(guiGetCommonValueType(amp)))) return;
  // Shared by all values of this call, so that a target several of them point at is deleted just
  // once.
  std::vector<void *> apvDeleted;
  for (INDEX i = 0; i < amp.Count(); i++) {
    if (!amp[i].IsValid()) continue;
    guiDataPathNotify(*bc_pdpDataPath, i);
    const CMetaPointer mpTarget = mdGetPointerTarget(amp[i].mp_pdtType, amp[i].mp_pvObject);
    if (mpTarget.mp_pvObject != nullptr) {
      // A pointer whose target went with an earlier value skips the deletion here but is still set
      // to null, so it does not keep the dead address.
      DeleteOnce(mpTarget, apvDeleted);
      mdSetPointerTarget(amp[i].mp_pdtType, amp[i].mp_pvObject, nullptr, nullptr);
    }
    guiDataPathWrite(*bc_pdpDataPath, i);
  }
}

// Looks at the first resolved value only. The result is empty if that is not a pointer or points
// nowhere, which is how dragging and PointObject learn that there is nothing to act on.
CMetaPointer CMetaPointerControl::GetTarget(void) {
  const CMetaPointer mp = bc_pdpDataPath->ResolveFrom(0, 0);
  if (!mp.IsValid() || !IsPointerKind(mp.mp_pdtType)) return CMetaPointer();
  const CMetaPointer mpTarget = mdGetPointerTarget(mp.mp_pdtType, mp.mp_pvObject);
  return mpTarget.IsValid() ? Dynamic(mpTarget) : CMetaPointer();
}

void CMetaPointerControl::PointObject(const SLONG aslArgs[5]) {
  const CMetaPointer mpTarget = GetTarget();
  if (!mpTarget.IsValid()) return;
  // The command receives the target first and then the five numbers, in table order. Push and pop
  // must stay paired, which is why the test for a missing target comes before them.
  guiPushArguments();
  guiPushArgumentPointer(mpTarget);
  for (INDEX i = 0; i < 5; i++) guiPushArgumentIndex(aslArgs[i]);
  guiExecuteCommand(Idents().pi_idPointObject);
  guiPopArguments();
}

// The branches depend on their order: a plain left press only records where a drag might start, a
// move may then turn into a drag, Ctrl+Alt clicks are looked up in a table, and drag-over decides
// on a drop. What none of them takes goes to the base class.
BOOL CMetaPointerControl::OnMouse(MouseEventType met, const Vector2l &vClientPoint) {
  const ULONG ulModifiers = guiGetModifierKeys();
  const BOOL bCtrlAlt = (ulModifiers & (WND_MOD_CONTROL | WND_MOD_ALT)) == (WND_MOD_CONTROL | WND_MOD_ALT);
  const BOOL bShift = (ulModifiers & WND_MOD_SHIFT) != 0;
  if (met == MET_LMOUSE_DOWN && !bCtrlAlt) {
    m_vDragStartMousePos = vClientPoint;
    return CBaseControl::OnMouse(met, vClientPoint);
  }
  // Moves count only with the left button held and no drag running, so one press does not start a
  // second drag.
  if (met == MET_MOUSE_MOVE && (ulModifiers & WND_MOD_LBUTTON) && !guiIsDragging()) {
    const BOOL bFar = std::abs(vClientPoint.x - m_vDragStartMousePos.x) > DRAG_DISTANCE ||
                      std::abs(vClientPoint.y - m_vDragStartMousePos.y) > DRAG_DISTANCE;
    // A null pointer has nothing to carry, so the move is treated like an ordinary one.
    if (bFar && GetTarget().IsValid()) {
      guiBeginNodeDataDrag(this, GUI_DROP_MOVE | GUI_DROP_COPY | GUI_DROP_LINK, GUI_DROP_LINK);
      return TRUE;
    }
  }
  if (bCtrlAlt) {
    const struct {
      MouseEventType met;
      BOOL bShift;
      BOOL bExecute;
      SLONG aslArgs[5];
    } arow[] = {
        {MET_LMOUSE_DOWN, FALSE, TRUE, {0, 1, 0, 0, 0}},   {MET_LMOUSE_DOWN, TRUE, FALSE, {0, 0, 0, 0, 0}},
        {MET_LMOUSE_DOWN2X, FALSE, TRUE, {0, 1, 1, 0, 0}}, {MET_LMOUSE_DOWN2X, TRUE, TRUE, {0, 1, 1, 1, 0}},
        {MET_RMOUSE_DOWN, FALSE, TRUE, {1, 1, 0, 0, 0}},   {MET_RMOUSE_DOWN2X, FALSE, TRUE, {0, 1, 0, 0, 1}},
    };
    // The first row matching both the event and the Shift state wins. A row with bExecute FALSE
    // consumes the click without sending a command, as for Ctrl+Alt+Shift with a single left
    // press. A combination without a row, such as a right press with Shift, falls through to the
    // base class.
    for (const auto &row : arow) {
      if (row.met != met || row.bShift != bShift) continue;
      if (row.bExecute) PointObject(row.aslArgs);
      return TRUE;
    }
  }
  // The control offers itself as drop target only for a payload that AcceptableEntry would let
  // through, the same test that OnDropData applies. A refused payload returns FALSE here without
  // asking the base class.
  if (met == MET_DATA_DRAG_OVER) {
    const CMetaPointer mp = bc_pdpDataPath->ResolveFrom(0, 0);
    if (mp.IsValid() && IsPointerKind(mp.mp_pdtType) &&
        AcceptableEntry(guiGetDragData(), CDataType::GetInnerType(mp.mp_pdtType)).IsValid()) {
      guiSetNodeDropTarget(this);
      return TRUE;
    }
    return FALSE;
  }
  return CBaseControl::OnMouse(met, vClientPoint);
}

BOOL CMetaPointerControl::OnBeginDataDrag(void) {
  const CMetaPointer mpTarget = GetTarget();
  if (!mpTarget.IsValid()) return FALSE;
  // The container is allocated through its data type, matching the mdDeleteObject call with the
  // same type in OnEndDataDrag. It only refers to the target, which stays where it is.
  CMetaContainer *pmc = new (mdGetType<CMetaContainer>()) CMetaContainer;
  pmc->Add(mpTarget);
  guiSetDragData(mdGetType<CMetaContainer>(), pmc);
  return TRUE;
}

BOOL CMetaPointerControl::OnEndDataDrag(void) {
  // The payload is this control's; the pointed object in it is not.
  const CMetaPointer mpPayload = guiGetDragData();
  // The type must match exactly, not merely derive, since the payload is about to be deleted as a
  // CMetaContainer.
  if (!mpPayload.IsValid() || mpPayload.mp_pdtType != mdGetType<CMetaContainer>()) return FALSE;
  CMetaContainer *pmc = static_cast<CMetaContainer *>(mpPayload.mp_pvObject);
  // Emptied first, so that deleting the container finds no entries to act on.
  pmc->mc_ampObjects.Clear();
  mdDeleteObject(mdGetType<CMetaContainer>(), pmc);
  // Resetting the drag data keeps later calls of guiGetDragData from returning the container just
  // deleted.
  guiSetDragData(nullptr, nullptr);
  return TRUE;
}

BOOL CMetaPointerControl::OnDropData(void) {
  const CMetaPointer mpPayload = guiGetDragData();
  const BOOL bContainer =
      mpPayload.IsValid() && CDataType::IsDerivedFrom(mpPayload.mp_pdtType, mdGetType<CMetaContainer>());
  if (CODEGUARD_FAILS(bContainer && static_cast<CMetaContainer *>(mpPayload.mp_pvObject)->Count() == 1)) return FALSE;
  // A drop concerns the first resolved value only, whereas New, None and Delete go through all of
  // them.
  const CMetaPointer mp = bc_pdpDataPath->ResolveFrom(0, 0);
  if (!mp.IsValid() || !IsPointerKind(mp.mp_pdtType)) return FALSE;
  const CMetaPointer mpEntry = AcceptableEntry(mpPayload, CDataType::GetInnerType(mp.mp_pdtType));
  if (!mpEntry.IsValid()) return FALSE;
  if (!(bc_pdpDataPath->GetFlags(0) & SMF_OWNED)) {
    // A plain reference: it points at the dropped object, whoever owns it.
    guiDataPathNotify(*bc_pdpDataPath, 0);
    mdSetPointerTarget(mp.mp_pdtType, mp.mp_pvObject, nullptr, mpEntry.mp_pvObject);
    guiDataPathWrite(*bc_pdpDataPath, 0);
    return TRUE;
  }
  // An owning pointer takes a copy of its own, as a metadata copy into an
  // owned member does: the dropped object stays with whoever holds it, so
  // that a later Delete or New on either frees only its own object. The
  // object it owned until now goes, as such a copy deletes it; dropped on
  // itself, nothing changes.
  const CMetaPointer mpOld = mdGetPointerTarget(mp.mp_pdtType, mp.mp_pvObject);
  if (mpOld.mp_pvObject == mpEntry.mp_pvObject) return TRUE;
  CMetaPointer mpCopy;
  // The copy is taken by the most-derived type, so parts beyond the entry's declared type are
  // included. It is made before the notify and before the old object goes: if it fails, the value
  // is unchanged, and a dropped object that is part of the old one has already been copied.
  mdCloneObject(mpCopy, Dynamic(mpEntry));
  if (!mpCopy.IsValid()) {
    conError("The dropped object could not be copied.\n");
    return FALSE;
  }
  guiDataPathNotify(*bc_pdpDataPath, 0);
  // Nothing is deleted when the pointer was null; otherwise the old object goes as its
  // most-derived type, and the pointer is redirected right after.
  if (mpOld.IsValid()) {
    const CMetaPointer mpOldDynamic = Dynamic(mpOld);
    mdDeleteObject(mpOldDynamic.mp_pdtType, mpOldDynamic.mp_pvObject);
  }
  mdSetPointerTarget(mp.mp_pdtType, mp.mp_pvObject, nullptr, mpCopy.mp_pvObject);
  guiDataPathWrite(*bc_pdpDataPath, 0);
  return TRUE;
}

CGuiNode *guiNewMetaPointerControl(void) {
  return guiNewControlPair<CMetaPointerControl, IBaseControl>(Idents().pi_idType);
}

// The enum names the bits that ReadValue combines in mpc_ulFlags. The drag start is marked
// SMF_TEMPORARY, as it matters only between a press and the moves that follow it.
MD_DECLARATIONS(DovuvaDuz) {
  MD_ENUM(MetaPointerControlFlags, 1)
    MD_VALUE(MPCF_ALLOW_NEW, "Allow new")
    MD_VALUE(MPCF_ALLOW_NONE, "Allow none")
    MD_VALUE(MPCF_ALLOW_DELETE, "Allow delete")
  MD_END_ENUM()
  MD_CLASS(CMetaPointerControl, CBaseControl, 1)
    MD_MEMBER(ULONG, mpc_ulFlags, 1, 0)
    MD_MEMBER(Vector2l, m_vDragStartMousePos, 2, SMF_TEMPORARY)
  MD_END_CLASS()
}
