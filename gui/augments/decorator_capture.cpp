/*
 * Lends the mouse to one decorator for the length of a drag. guiCaptureMouseForDecorator puts the
 * node's handle into a single shared capture object and starts the capture with it; events then
 * reach OnMouse, which passes them on in the node's client space, until the release clears the
 * handle. The node is looked up again on every use, since it may go in between.
 */
#include "gui/augments/decorator_capture.h"

#include "core/handles/handles.h"
#include "core/meta/types/declare.h"
#include "gui/core/captures.h"
#include "gui/core/cursor_augment.h"
#include "gui/core/gui_startup.h"
#include "gui/core/node_functions.h"

class CDecoratorMouseCapture : public CMouseCapture {
public:
  MD_DECLARE_TYPE()
  ULONG dmc_hgnCapturer = 0;  // weak: the decorator may go during the drag

  void OnMouse(MouseEventType met) override;
  void OnCaptureReleased(void) override;
  BOOL AllowNode(CGuiNode *pgn, MouseEventType met) override;
  void GetCursor(IDENT &idCursor) override;
  CGuiNode *Capturer(void) const;
};

namespace {
// Made once, never freed: the capture regulator may point at it until the
// program ends.
CDecoratorMouseCapture *Capture(void) {
  static CDecoratorMouseCapture *pdmc = new (mdGetType<CDecoratorMouseCapture>()) CDecoratorMouseCapture;
  return pdmc;
}
}  // namespace

// A terminated node counts as gone even while its handle still resolves, so callers need only test
// for null.
CGuiNode *CDecoratorMouseCapture::Capturer(void) const {
  CGuiNode *pgn = static_cast<CGuiNode *>(hdlHandleToPointer(dmc_hgnCapturer));
  return pgn != nullptr && !guiIsNodeTerminated(pgn) ? pgn : nullptr;
}

void CDecoratorMouseCapture::OnMouse(MouseEventType met) {
  CGuiNode *pgn = Capturer();
  // The decorator went during its drag: the capture ends with it.
  if (pgn == nullptr) {
    guiReleaseMouseCapture();
    return;
  }
  Vector2l vClient;
  guiRootToClient(vClient, pgn, guiGetCursorPosition());
  pgn->OnMouse(met, vClient);
}

void CDecoratorMouseCapture::OnCaptureReleased(void) { dmc_hgnCapturer = 0; }

BOOL CDecoratorMouseCapture::AllowNode(CGuiNode *pgn, MouseEventType) { return pgn != nullptr && pgn == Capturer(); }

void CDecoratorMouseCapture::GetCursor(IDENT &idCursor) {
  // The empty identifier stays the answer when the decorator is gone or has no cursor augment.
  idCursor = IDENT();
  CGuiNode *pgn = Capturer();
  ICursorAugment *pica = pgn != nullptr ? guiGetCursorAugment(pgn) : nullptr;
  if (pica != nullptr) idCursor = ICursorAugment::GetCursorType(pica);
}

BOOL guiCaptureMouseForDecorator(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return FALSE;
  if (guiIsMouseCaptured()) return FALSE;
  // The handle goes in before the capture begins, so a callback made during the start already
  // finds its decorator.
  Capture()->dmc_hgnCapturer = hdlPointerToHandle(pgn);
  guiBeginMouseCapture(Capture(), FALSE);
  // The start gives no result here, so success is read back; a refused capture must not leave the
  // handle behind.
  if (guiIsMouseCaptured()) return TRUE;
  Capture()->dmc_hgnCapturer = 0;
  return FALSE;
}

CGuiNode *guiGetDecoratorCaptureNode(void) { return guiIsMouseCaptured() ? Capture()->Capturer() : nullptr; }

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CDecoratorMouseCapture, CMouseCapture, 1)
    MD_MEMBER(ULONG, dmc_hgnCapturer, 1, SMF_DONTSAVE)
  MD_END_CLASS()
}
