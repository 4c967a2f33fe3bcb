/*
 * Forwards flat calls on controls and nodes to the control's virtual methods, the GUI core or an
 * augment, turning out-parameters into return values on the way. The functions keep no state of
 * their own; the pairs that undo each other share a lock or selection group name, and both halves
 * must use the same one. Preconditions differ: the caption, icon, command, alignment, selection
 * and edit number calls report a null control, while the style, execute and data path calls use
 * the pointer at once and need a live control.
 */
#include "gui/controls/basic/control_interface.h"

#include "gui/augments/state/locker_augment.h"
#include "gui/augments/state/selection_augment.h"
#include "gui/controls/basic/base_control.h"
#include "gui/controls/meta/data_path.h"
#include "gui/controls/text/edit_control.h"
#include "gui/controls/basic/label_control.h"

namespace {
IDENT DisableGroup(void) { return IDENT::FromText("LockGroup.DisableState"); }
IDENT SelectedGroup(void) { return IDENT::FromText("SelectionGroup.SelectedControl"); }
}  // namespace

CBaseControl *guiCreateControl(CGuiNode *pgnParent, IDENT idStyle, const Box2l &boxPlacement, IDENT idNode) {
  return guiAsControl(guiCreateControlAt(pgnParent, idStyle, boxPlacement, idNode));
}

ILabelControl *guiCreateLabelControl(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, IDENT idNode) {
  return guiCreateControlOfClass<ILabelControl>(IDENT::FromText("Control.Label"), pgnParent, rcPlacement, idNode);
}

void guiSetControlCaption(CBaseControl *pbc, const CString &strText) {
  if (CODEGUARD_FAILS(pbc != nullptr)) return;
  pbc->SetCaption(strText.Text());
}

void guiSetControlIcon(CBaseControl *pbc, IDENT idIcon, IDENT idIntent) {
  if (CODEGUARD_FAILS(pbc != nullptr)) return;
  pbc->SetIcon(idIcon, idIntent);
}

void guiSetControlCommand(CBaseControl *pbc, IDENT idCommand, const CCmdArgList *pcalArguments) {
  if (CODEGUARD_FAILS(pbc != nullptr)) return;
  pbc->SetCommand(idCommand, pcalArguments);
}

void guiSetLabelAlignment(CBaseControl *pbc, SLONG slHorizontal) {
  // The alignment belongs to the label's handle and not to CBaseControl, so the handle is fetched
  // and its type tested before the static_cast; a control that is no label ends in the report.
  IGuiObject *pgoi = pbc != nullptr ? guiGetObjectInterface(pbc) : nullptr;
  if (CODEGUARD_FAILS(guiIsObjectOfType(pgoi, mdGetType<ILabelControl>()))) return;
  ILabelControl::SetAlignment(static_cast<ILabelControl *>(pgoi), slHorizontal);
}

void guiSelectControl(CBaseControl *pbc) {
  // A null control and a control without a selection augment both arrive below as a null psa and
  // share one report.
  ISelectionAugment *psa = pbc != nullptr ? guiGetSelectionAugment(pbc) : nullptr;
  if (CODEGUARD_FAILS(psa != nullptr)) return;
  ISelectionAugment::SelectInGroup(psa, SelectedGroup());
}

void guiDeselectControl(CBaseControl *pbc) {
  ISelectionAugment *psa = pbc != nullptr ? guiGetSelectionAugment(pbc) : nullptr;
  if (CODEGUARD_FAILS(psa != nullptr)) return;
  ISelectionAugment::DeselectInGroup(psa, SelectedGroup());
}

IDENT guiGetControlStyle(CBaseControl *pbc) {
  IDENT id;
  pbc->GetStyleIdent(id);
  return id;
}

BOOL guiExecuteControl(CBaseControl *pbc) { return pbc->Execute(); }

void guiSetControlDataPath(CBaseControl *pbc, const CDataPath &dp, const char *strMember) {
  pbc->SetDataPath(dp, strMember);
}

void guiBindControlToObject(CBaseControl *pbc, CDataPathRoot *pdprRoot) {
  CDataPath dp;
  dp.InitWithRoot(pdprRoot);
  pbc->SetDataPath(dp, "");
}

void guiClearControlDataPath(CBaseControl *pbc) { pbc->ClearDataPath(); }

void guiSetEditNumber(CBaseControl *pbc, FLOAT fValue) {
  if (CODEGUARD_FAILS(pbc != nullptr)) return;
  guiSetEditFloat(pbc, fValue);
}

FLOAT guiGetEditNumber(CBaseControl *pbc) {
  // The 0 returned for a null control looks the same as a box that holds 0, so a caller that must
  // tell them apart has to test the pointer itself.
  if (CODEGUARD_FAILS(pbc != nullptr)) return 0.0f;
  return guiGetEditFloat(pbc);
}

void guiSubscribeControlEvent(CGuiNode *pgn, IDENT idEvent, void *pvReceiver, GuiSimpleCallback pfCallback) {
  guiSubscribeEvent(pgn, idEvent, pvReceiver, pfCallback, "Desc.OldControlInterface");
}

void guiDisableControl(CBaseControl *pbc) { guiLockNodeInGroup(pbc, DisableGroup()); }

void guiEnableControl(CBaseControl *pbc) { guiUnlockNodeInGroup(pbc, DisableGroup()); }

BOOL guiIsControlEnabled(CBaseControl *pbc) { return !guiIsNodeLockedInGroup(pbc, DisableGroup()); }

void guiSetNodePlacement(CGuiNode *pgn, const Box2l &box) {
  guiSetNodePlacementBox(pgn, box.x0, box.y0, box.x1, box.y1);
}

void guiSetControlIdentifier(CGuiNode *pgn, IDENT idNode) { guiSetNodeIdentifier(pgn, idNode); }

IDENT guiGetControlIdentifier(CGuiNode *pgn) { return guiGetNodeIdentifier(pgn); }

PIX guiGetDesiredWidth(CGuiNode *pgn) {
  // The core yields both extents at once and each of these two functions keeps one, so asking for
  // width and height runs the size query twice.
  Vector2l v;
  guiGetNodeDesiredSize(v, pgn);
  return v.x;
}

PIX guiGetDesiredHeight(CGuiNode *pgn) {
  Vector2l v;
  guiGetNodeDesiredSize(v, pgn);
  return v.y;
}

void guiShowControl(CGuiNode *pgn) { guiShowNode(pgn); }
void guiHideControl(CGuiNode *pgn) { guiHideNode(pgn); }
void guiInvalidateNode(CGuiNode *pgn) { guiInvalidateNodeImpl(pgn); }
void guiInvalidateLayout(CGuiNode *pgn) { guiInvalidateNodeLayout(pgn); }
void guiDestroyControl(CGuiNode *pgn) { guiTerminateNode(pgn); }

Box2l guiGetClientBox(CGuiNode *pgn) {
  Box2l box;
  guiGetNodeClientBox(box, pgn);
  return box;
}

Box2l guiGetAbsoluteBox(CGuiNode *pgn) {
  Box2l box;
  guiGetNodeAbsoluteBox(box, pgn);
  return box;
}

Vector2l guiRootToClient(CGuiNode *pgn, const Vector2l &v) {
  Vector2l vOut;
  // The three arguments select the overload with the out-parameter, not this two-argument
  // function, so the call does not recurse; guiClientToRoot below works the same way.
  guiRootToClient(vOut, pgn, v);
  return vOut;
}

Vector2l guiClientToRoot(CGuiNode *pgn, const Vector2l &v) {
  Vector2l vOut;
  guiClientToRoot(vOut, pgn, v);
  return vOut;
}

CBaseControl *guiFindControl(CGuiNode *pgnParent, IDENT idNode, ULONG ulSearchFlags) {
  // The narrowing to a control comes after the search has settled on a node, so a plain node with
  // the identifier gives null even when a control of the same identifier comes later.
  return guiAsControl(guiFindChild(pgnParent, idNode, ulSearchFlags));
}

CBaseControl *guiFindControlAnywhere(CGuiNode *pgnParent, IDENT idNode) {
  // Both flags are needed to reach a control that is nested deeper than the direct children or is
  // hidden at the time.
  return guiFindControl(pgnParent, idNode, GFC_RECURSIVE | GFC_INCLUDE_HIDDEN);
}

ILabelControl *guiFindLabelControl(CGuiNode *pgnParent, IDENT idNode, ULONG ulSearchFlags) {
  CGuiNode *pgn = guiFindChild(pgnParent, idNode, ulSearchFlags);
  // Labels are handed out as handles, so the node's object interface is tested and cast rather
  // than the node itself; unlike guiSetLabelAlignment, a mismatch here is an ordinary null and no
  // report.
  IGuiObject *pgoi = pgn != nullptr ? guiGetObjectInterface(pgn) : nullptr;
  return guiIsObjectOfType(pgoi, mdGetType<ILabelControl>()) ? static_cast<ILabelControl *>(pgoi) : nullptr;
}
