/*
 * Implements a menu row that holds a checked state. The service registers the control type with a
 * creation hook, which attaches the augments that the other methods look up later: the caption for
 * the row's text and the command augment for its action. Mouse releases and the execute and
 * accelerate messages all end in Toggle, which flips the state and runs the action; the goal event
 * is fired separately, by the callers that want it. The static functions resolve a handle to its
 * CMenuCheck and change it without toggling.
 */
#include "gui/dialogs/menus/menu_check.h"

#include <cstring>

#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/commands/command_augment.h"
#include "gui/augments/state/selection_augment.h"
#include "gui/augments/layout/size_desc_augment.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/input/gui_input.h"
#include "gui/dialogs/menus/menu_item.h"

namespace {
// The Shift bit of the current key state: a Shift click keeps the menu.
constexpr ULONG MODIFIER_SHIFT = 0x20000000u;

// Registration and guiCreateMenuCheck both take the type name from here, so the two can't drift
// apart.
IDENT CheckType(void) { return IDENT::FromText("Control.MenuCheck"); }
IDENT CheckFont(void) { return IDENT::FromText("Font.Default_Normal"); }
IDENT CheckIcon(void) { return IDENT::FromText("Icon.Check_Enabled"); }

CMenuCheck *CheckOf(IMenuCheck *pmc) { return guiGetTypedImpl<CMenuCheck>(pmc); }

// Runs as the creation hook of each new check. The caption and command augments added here are
// required: the row functions report and give up without them, and Toggle can't run an action
// without the command augment.
void BeginCheckCreation(IDENT, IGuiObject *pgoi) {
  CMenuCheck *pmc = guiGetTypedImpl<CMenuCheck>(pgoi);
  if (CODEGUARD_FAILS(pmc != nullptr)) return;
  ICaptionAugment *pca = guiAddCaptionAugment(pmc, "Menu check");
  ICaptionAugment::SetAcceleratorMode(pca, TRUE, TRUE);
  ICaptionAugment::SetUseAccelerators(pca, TRUE);
  ICommandAugment::SetEnabledInfoTips(guiAddCommandAugment(pmc), TRUE);
  ISelectionAugment::EnableAutoSelect(guiAddSelectionAugment(pmc));
  ISizeDescAugment::SetDesiredIsMin(guiAddSizeDescAugment(pmc));
}

// Ties the type name to the factories of the implementation and the handle, and to the hook above.
// guiCreateMenuCheck passes just the name and relies on this registration.
void StartMenuCheck(void) {
  guiRegisterObjectType(CheckType(), IDENT::FromText("Control.Base"), &guiNewControlImplementation<CMenuCheck>,
                        &guiNewControlHandle<IMenuCheck>, &BeginCheckCreation, nullptr, &guiNoClassSetUp);
}

void FireGoal(CMenuCheck *pmc) { guiFireEvent(pmc, IDENT::FromText("Message.GoalAchieved")); }
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcMenuCheck, "MenuCheck", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartMenuCheck, nullptr)

CMenuCheck::~CMenuCheck(void) {
  if (mic_pcalArgList != nullptr) guiDeleteArgumentList(mic_pcalArgList);
  mic_pcalArgList = nullptr;
}

void CMenuCheck::Toggle(void) {
  // The state flips before the action runs, so an action that calls IsChecked reads the new state.
  // If the command augment is missing, the flip stays and only the action is skipped.
  mic_bChecked = !mic_bChecked;
  Invalidate();
  ICommandAugment *pcma = guiGetCommandAugment(this);
  if (CODEGUARD_FAILS(pcma != nullptr)) return;
  ICommandAugment::ExecuteAction(pcma, TRUE);
}

// Both messages toggle, but just the accelerator also fires the goal event; after a plain execute
// the menu isn't told that the job is done.
BOOL CMenuCheck::HandleMessage(IDENT idMessage) {
  const char *str = idMessage.GetText();
  if (strcmp(str, "Message.Execute") == 0) {
    Toggle();
    return TRUE;
  }
  if (strcmp(str, "Message.Accelerate") == 0) {
    Toggle();
    FireGoal(this);
    return TRUE;
  }
  return CBaseControl::HandleMessage(idMessage);
}

void CMenuCheck::GetDesiredSize(Vector2l &vOut) {
  guiGetMenuRowSize(this, CheckFont(), mcc_slTextOffset, mcc_bShortShortcuts, vOut);
}

BOOL CMenuCheck::PaintContent(CDrawPort *pdp) {
  // An empty identifier stands for the unchecked state: no icon is drawn, but the margin stays, so
  // the caption doesn't shift when the state changes.
  guiPaintMenuRow(this, pdp, CheckFont(), mic_bChecked ? CheckIcon() : IDENT(), mcc_slTextOffset, mcc_bShortShortcuts);
  return TRUE;
}

BOOL CMenuCheck::OnMouse(MouseEventType met, const Vector2l &vClientPoint) {
  const auto Release = [this](MouseEventType metRelease) {
    Toggle();
    // With Shift held a left click leaves the menu open.
    if (metRelease == MET_LMOUSE_UP && !(guiGetModifierKeys() & MODIFIER_SHIFT)) FireGoal(this);
  };
  // The block flag is passed by reference and starts TRUE. A release that arrives first is
  // swallowed and clears it, and the next release toggles; a move or press beforehand clears it
  // too, so then the first release toggles.
  if (guiTakeMenuRowMouse(met, mcc_bBlockExecution, Release)) return TRUE;
  return CBaseControl::OnMouse(met, vClientPoint);
}

void IMenuCheck::Check(IMenuCheck *pmc) {
  CMenuCheck *pmcImpl = CheckOf(pmc);
  if (CODEGUARD_FAILS(pmcImpl != nullptr)) return;
  // Sets the state directly and runs no action, so code can bring the check in line with a setting
  // without triggering its command.
  pmcImpl->mic_bChecked = TRUE;
  pmcImpl->Invalidate();
}

void IMenuCheck::Uncheck(IMenuCheck *pmc) {
  CMenuCheck *pmcImpl = CheckOf(pmc);
  if (CODEGUARD_FAILS(pmcImpl != nullptr)) return;
  pmcImpl->mic_bChecked = FALSE;
  pmcImpl->Invalidate();
}

BOOL IMenuCheck::IsChecked(IMenuCheck *pmc) {
  CMenuCheck *pmcImpl = CheckOf(pmc);
  if (CODEGUARD_FAILS(pmcImpl != nullptr)) return FALSE;
  return pmcImpl->mic_bChecked;
}

void IMenuCheck::SetCommand(IMenuCheck *pmc, IDENT idCommand, const CCmdArgList *pcalArgs) {
  CMenuCheck *pmcImpl = CheckOf(pmc);
  if (CODEGUARD_FAILS(pmcImpl != nullptr)) return;
  // The action is stored in the command augment, where Toggle finds it; mic_idCommand is not
  // updated.
  ICommandAugment::SetCommand(guiGetCommandAugment(pmcImpl), idCommand, pcalArgs);
}

void IMenuCheck::SetMessage(IMenuCheck *pmc, IDENT idMessage, const CCmdArgList *pcalArgs, CGuiObject *pgoTarget) {
  CMenuCheck *pmcImpl = CheckOf(pmc);
  if (CODEGUARD_FAILS(pmcImpl != nullptr)) return;
  ICommandAugment::SetMessage(guiGetCommandAugment(pmcImpl), idMessage, pcalArgs, pgoTarget);
}

void IMenuCheck::SetTextOffset(IMenuCheck *pmc, SLONG slOffset) {
  CMenuCheck *pmcImpl = CheckOf(pmc);
  if (CODEGUARD_FAILS(pmcImpl != nullptr)) return;
  pmcImpl->mcc_slTextOffset = slOffset;
}

void IMenuCheck::SetFullShortcuts(IMenuCheck *pmc, BOOL bFull) {
  CMenuCheck *pmcImpl = CheckOf(pmc);
  if (CODEGUARD_FAILS(pmcImpl != nullptr)) return;
  // The field holds the opposite of the argument: bFull TRUE stores FALSE.
  pmcImpl->mcc_bShortShortcuts = !bFull;
}

IMenuCheck *guiCreateMenuCheck(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, IDENT idNode) {
  return guiCreateControlOfClass<IMenuCheck>(CheckType(), pgnParent, rcPlacement, idNode);
}

IMenuCheck *guiFindMenuCheck(CGuiNode *pgn, IDENT idNode) {
  CGuiNode *pgnFound = guiFindChild(pgn, idNode, 0);
  if (pgnFound == nullptr) return nullptr;
  IGuiObject *pgoi = guiGetObjectInterface(pgnFound);
  // The type test must come before the cast, because a child with this identifier may be another
  // kind of control.
  return guiIsObjectOfType(pgoi, mdGetType<IMenuCheck>()) ? static_cast<IMenuCheck *>(pgoi) : nullptr;
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IMenuCheck, IBaseControl, 1)
  MD_END_CLASS()
  MD_CLASS(CMenuCheck, CBaseControl, 1)
    MD_MEMBER(BOOL, mic_bChecked, 1, 0)
    MD_MEMBER(IDENT, mic_idCommand, 2, 0)
    MD_MEMBER(CCmdArgList *, mic_pcalArgList, 3, SMF_OWNED)
    MD_MEMBER(BOOL, mcc_bShortShortcuts, 4, 0)
    MD_MEMBER(SLONG, mcc_slTextOffset, 5, 0)
    MD_MEMBER(BOOL, mcc_bBlockExecution, 6, 0)
  MD_END_CLASS()
}
