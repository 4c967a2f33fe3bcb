/*
 * Registers the holder type and gives holders their container, scroll bar, cursor and background
 * parts through guiEquipHolder. That function has two callers: the creation callback
 * BeginHolderCreation, for objects made by their registered type, and BuildStyle, for the control
 * class itself. Painting depends on it, because PaintContent draws through the background augment
 * it adds.
 */
#include "gui/controls/basic/holder_control.h"

#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/decorators/background_augment.h"
#include "gui/augments/layout/holder_augment.h"
#include "gui/controls/basic/control_decorations.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/core/drawing/cursor_augment.h"

namespace {
IDENT HolderType(void) { return IDENT::FromText("Control.Holder"); }

void BeginHolderCreation(IDENT, IGuiObject *pgoi) {
  CGuiNode *pgn = guiGetNode(pgoi);
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  guiEquipHolder(pgn);
}

void StartHolderControl(void) {
  // BeginHolderCreation is handed over with the type, so code that creates a holder by its
  // identifier does not have to equip it.
  guiRegisterObjectType(HolderType(), IDENT::FromText("Control.Base"), &guiNewControlImplementation<CHolderControl>,
                        &guiNewControlHandle<IHolderControl>, &BeginHolderCreation, nullptr, &guiNoClassSetUp);
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcHolderControl, "HolderControl", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartHolderControl,
            nullptr)

void guiEquipHolder(CGuiNode *pgn) {
  guiAddHolderAugment(pgn);
  guiAddControlScrollBars(pgn);
  guiAddCursorAugment(pgn, IDENT::FromText("Cursor.Arrow"));
  guiAddBackgroundAugment(pgn);
}

BOOL CHolderControl::PaintContent(CDrawPort *pdp) {
  IBackgroundAugment::PaintBackground(guiGetBackgroundAugment(this), pdp);
  return TRUE;
}

void CHolderControl::GetStyleIdent(IDENT &idOut) { idOut = HolderType(); }

// The control type passed in is ignored; the equipment is the same whatever the style.
void CHolderControl::BuildStyle(IDENT) { guiEquipHolder(this); }

IHolderControl *guiCreateHolderControl(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, IDENT idIdentifier) {
  // The object is made from its type identifier, so StartHolderControl must have registered the
  // type before this is called.
  return guiCreateControlOfClass<IHolderControl>(HolderType(), pgnParent, rcPlacement, idIdentifier);
}

CGuiNode *guiNewHolderControl(void) { return guiNewControlPair<CHolderControl, IHolderControl>(HolderType()); }

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IHolderControl, IBaseControl, 1)
  MD_END_CLASS()
  MD_CLASS(CHolderControl, CBaseControl, 1)
  MD_END_CLASS()
}
