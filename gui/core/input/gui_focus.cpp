/*
 * Treats keyboard focus as membership of one activation group: setting it sends an activation
 * request, and reading it asks for the group's active node. No focus state is kept here.
 */
#include "gui/core/input/gui_focus.h"

#include "core/errors/code_guard.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/activation/activation_requests.h"
#include "gui/augments/activation/hover_augment.h"
#include "gui/controls/basic/base_control.h"

namespace {
IDENT FocusGroup(void) { return IDENT::FromText("ActivationGroup.FocusedControl"); }

// The type test comes before the cast, so an active or hovered node of another class reads as
// null.
CBaseControl *AsControl(CGuiNode *pgn) {
  return guiIsObjectOfType(pgn, mdGetType<CBaseControl>()) ? static_cast<CBaseControl *>(pgn) : nullptr;
}
}  // namespace

void guiSetFocusedControl(CGuiNode *pgn) {
  if (pgn == nullptr) {
    guiRequestActivation(nullptr, FocusGroup());
    return;
  }
  IActivationAugment *paa = guiGetActivationAugment(pgn);
  if (CODEGUARD_FAILS(paa != nullptr)) return;
  IActivationAugment::RequestActivation(paa, FocusGroup());
}

CBaseControl *guiGetFocusedControl(void) { return AsControl(guiGetActiveNodeInGroup(FocusGroup())); }

CBaseControl *guiGetHoveredControl(void) { return AsControl(guiGetHoveredNode()); }
