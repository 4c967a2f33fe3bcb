/*
 * Keeps a mask of the presses in progress and derives gestures from it: a press sets a bit, a move
 * while a bit is set is a drag, and the release clears the bit and gives the click. The optional
 * executor is told when the mask leaves zero, of each click and drag, and when the mask is back at
 * zero. It is held by handle and looked up again at each use, so it may disappear at any time
 * between calls.
 */
#include "gui/core/input/mouse_action_handler.h"

#include "core/errors/code_guard.h"
#include "core/handles/handles.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/core/type_registry.h"

namespace {
const char *const HANDLER_TYPE = "Handler.MouseAction";

// One button's events and gestures.
struct ButtonGestures {
  MouseEventType bg_metUp, bg_metDown, bg_metDown2X;
  MouseAction bg_maClick, bg_maClick2X, bg_maDrag, bg_maDrag2X;
  // The event type's value is the number of the bit, so a type of value 3 would give 0x8. Press
  // types must therefore stay below 32, the width of the mask.
  ULONG DownBit(void) const { return 1u << bg_metDown; }
  ULONG DoubleBit(void) const { return 1u << bg_metDown2X; }
};

const ButtonGestures LEFT = {MET_LMOUSE_UP,  MET_LMOUSE_DOWN, MET_LMOUSE_DOWN2X, MA_LMB_CLICK,
                             MA_LMB_CLICK2X, MA_LMB_DRAG,     MA_LMB_DRAG2X};
const ButtonGestures RIGHT = {MET_RMOUSE_UP,  MET_RMOUSE_DOWN, MET_RMOUSE_DOWN2X, MA_RMB_CLICK,
                              MA_RMB_CLICK2X, MA_RMB_DRAG,     MA_RMB_DRAG2X};
const ButtonGestures MIDDLE = {MET_MMOUSE_UP,  MET_MMOUSE_DOWN, MET_MMOUSE_DOWN2X, MA_MMB_CLICK,
                               MA_MMB_CLICK2X, MA_MMB_DRAG,     MA_MMB_DRAG2X};

CMouseActionHandler *HandlerOf(IMouseActionHandler *pimah) { return guiGetTypedImpl<CMouseActionHandler>(pimah); }

CMouseActionExecutor *ExecutorOf(const CMouseActionHandler *pmah) {
  // Zero means no executor was set; otherwise callers still test the result, as the object behind
  // the handle may be gone.
  if (pmah->mah_maeExecutor == 0) return nullptr;
  return static_cast<CMouseActionExecutor *>(hdlHandleToPointer(pmah->mah_maeExecutor));
}

// The button an event concerns; a move concerns the first held of left,
// middle and right.
const ButtonGestures *ButtonOf(const CMouseActionHandler *pmah, MouseEventType met) {
  for (const ButtonGestures *pbg : {&LEFT, &RIGHT, &MIDDLE}) {
    if (met == pbg->bg_metUp || met == pbg->bg_metDown || met == pbg->bg_metDown2X) return pbg;
  }
  if (met != MET_MOUSE_MOVE) return nullptr;
  // The order decides when several buttons are held: with left and right both down, a move counts
  // as a left drag, and the right button gets none until the left is released.
  for (const ButtonGestures *pbg : {&LEFT, &MIDDLE, &RIGHT}) {
    if (pmah->mah_ulMouseCapture & (pbg->DownBit() | pbg->DoubleBit())) return pbg;
  }
  // A move with no button held belongs to no gesture, and the caller then returns MA_NONE.
  return nullptr;
}

CGuiObject *NewImplementation(void) { return new (mdGetType<CMouseActionHandler>()) CMouseActionHandler; }
IGuiObject *NewHandle(void) { return new (mdGetType<IMouseActionHandler>()) IMouseActionHandler; }

void StartMouseActionHandler(void) {
  guiRegisterObjectType(IDENT::FromText(HANDLER_TYPE), IDENT(), &NewImplementation, &NewHandle, &guiNoCreationBracket,
                        nullptr, &guiNoClassSetUp);
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcMouseActionHandler, "MouseActionHandler", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartMouseActionHandler, nullptr)

CMouseActionExecutor::~CMouseActionExecutor(void) {}
void CMouseActionExecutor::Execute(MouseAction) {}
void CMouseActionExecutor::OnGestureBegun(void) {}
void CMouseActionExecutor::OnGestureEnded(void) {}

BOOL CMouseActionHandler::HandleMessage(IDENT) { return FALSE; }

MouseAction IMouseActionHandler::HandleMouseEvent(IMouseActionHandler *pimah, MouseEventType met) {
  CMouseActionHandler *pmah = HandlerOf(pimah);
  if (CODEGUARD_FAILS(pmah != nullptr)) return MA_NONE;
  const ButtonGestures *pbg = ButtonOf(pmah, met);
  if (pbg == nullptr) return MA_NONE;
  ULONG &ulBits = pmah->mah_ulMouseCapture;
  if (met == pbg->bg_metDown || met == pbg->bg_metDown2X) {
    // Must be read before the bit is set, or no press would ever count as the first.
    const BOOL bFirst = ulBits == 0;
    // Single and double presses have separate bits, so that later moves and the release can tell
    // which kind of press began the gesture.
    ulBits |= met == pbg->bg_metDown ? pbg->DownBit() : pbg->DoubleBit();
    CMouseActionExecutor *pmae = ExecutorOf(pmah);
    if (bFirst && pmae != nullptr) pmae->OnGestureBegun();
    return MA_NONE;
  }
  MouseAction ma = MA_NONE;
  if (met == pbg->bg_metUp) {
    if (ulBits & pbg->DownBit()) {
      ma = pbg->bg_maClick;
      ulBits &= ~pbg->DownBit();
    } else if (ulBits & pbg->DoubleBit()) {
      ma = pbg->bg_maClick2X;
      ulBits &= ~pbg->DoubleBit();
    } else {
      // A release whose press is not in the mask, for instance because Reset cleared it meanwhile,
      // gives no click.
      return MA_NONE;
    }
    CMouseActionExecutor *pmae = ExecutorOf(pmah);
    if (pmae != nullptr) {
      pmae->Execute(ma);
      // The executor may have gone with the gesture.
      pmae = ExecutorOf(pmah);
      // With left and right down, releasing the right gives MA_RMB_CLICK but no end; only the
      // left's release empties the mask and ends the gesture.
      if (ulBits == 0 && pmae != nullptr) pmae->OnGestureEnded();
    }
    return ma;
  }
  // ButtonOf returns a button for a move only when one of its two bits is set, so without the
  // single-press bit it must be the double one. The bits stay set, so a release after a drag still
  // gives a click.
  ma = (ulBits & pbg->DownBit()) ? pbg->bg_maDrag : pbg->bg_maDrag2X;
  CMouseActionExecutor *pmae = ExecutorOf(pmah);
  if (pmae != nullptr) pmae->Execute(ma);
  return ma;
}

void IMouseActionHandler::Reset(IMouseActionHandler *pimah) {
  CMouseActionHandler *pmah = HandlerOf(pimah);
  if (CODEGUARD_FAILS(pmah != nullptr)) return;
  CMouseActionExecutor *pmae = ExecutorOf(pmah);
  // The mask is tested before it is cleared, so the executor hears of an end only when a press was
  // in progress. No click is reported for the forgotten buttons.
  if (pmah->mah_ulMouseCapture != 0 && pmae != nullptr) pmae->OnGestureEnded();
  pmah->mah_ulMouseCapture = 0;
}

IMouseActionHandler *guiCreateMouseActionHandler(void) {
  IGuiObject *pgoi = guiCreateObject(IDENT::FromText(HANDLER_TYPE));
  if (pgoi == nullptr || !guiIsObjectOfType(pgoi, mdGetType<IMouseActionHandler>())) return nullptr;
  guiBeginObjectCreation(pgoi);
  // Nothing is set between the two creation calls; the handler starts with an empty mask and no
  // executor.
  guiEndObjectCreation(pgoi);
  return static_cast<IMouseActionHandler *>(pgoi);
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_ENUM(MouseAction, 1)
    MD_VALUE(MA_NONE, "None")
    MD_VALUE(MA_LMB_CLICK, "Left click")
    MD_VALUE(MA_MMB_CLICK, "Middle click")
    MD_VALUE(MA_RMB_CLICK, "Right click")
    MD_VALUE(MA_LMB_CLICK2X, "Left double click")
    MD_VALUE(MA_MMB_CLICK2X, "Middle double click")
    MD_VALUE(MA_RMB_CLICK2X, "Right double click")
    MD_VALUE(MA_LMB_DRAG, "Left drag")
    MD_VALUE(MA_MMB_DRAG, "Middle drag")
    MD_VALUE(MA_RMB_DRAG, "Right drag")
    MD_VALUE(MA_LMB_DRAG2X, "Left double drag")
    MD_VALUE(MA_MMB_DRAG2X, "Middle double drag")
    MD_VALUE(MA_RMB_DRAG2X, "Right double drag")
  MD_END_ENUM()
  MD_CLASS(CMouseActionExecutor, CObject, 1)
  MD_END_CLASS()
  MD_CLASS(IMouseActionHandler, IGuiObject, 1)
  MD_END_CLASS()
  MD_CLASS(CMouseActionHandler, CGuiObject, 1)
    MD_MEMBER(ULONG, mah_ulMouseCapture, 1, 0)
  MD_END_CLASS()
}
