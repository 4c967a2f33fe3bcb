/*
 * Keeps named texture rectangles in one mutex-guarded array. Registration obtains the texture
 * first, works out the rectangle and takes the lock just to append; lookup scans from the front,
 * so the first icon registered under an identifier wins over later ones. Callers get a copy with
 * its own texture pointer and need no lock to use it.
 */
#include "gui/core/drawing/gui_icons.h"

#include "core/containers/static_stack_array.h"
#include "core/log/console.h"
#include "core/resources/resource_proxy.h"
#include "core/resources/stock.h"
#include "core/threads/mutex.h"

namespace {
struct IconRegistry {
  CMutex ir_mx;
  CStaticStackArray<GuiIcon> ir_agi;
  IconRegistry(void) { ir_agi.SetGrowStep(16); }
};

IconRegistry &Icons(void) {
  static IconRegistry ir;
  return ir;
}
}  // namespace

void guiRegisterIcon(IDENT idIcon, const char *strTextureFile, SLONG slX, SLONG slY, SLONG slWidth, SLONG slHeight) {
  Ptr<CSmartObject> pso;
  resObtainResourceEx(pso, mdGetType<CTexture>(), RLM_WAIT, FALSE, TRUE, strTextureFile, "");
  GuiIcon gi;
  gi.gi_ptexTexture = static_cast<CTexture *>(static_cast<CSmartObject *>(pso));
  // Without a texture there is nothing to measure: its size counts as 0.
  CTexture *ptex = gi.gi_ptexTexture;
  if (slWidth == -1) slWidth = ptex != nullptr ? SLONG(ptex->GetWidth()) : 0;
  if (slHeight == -1) slHeight = ptex != nullptr ? SLONG(ptex->GetHeight()) : 0;
  // The far edges are one past the last pixel: x 10 with width 16 gives x0 = 10 and x1 = 26.
  gi.gi_boxRect = {slX, slY, slX + slWidth, slY + slHeight};
  gi.gi_idIcon = idIcon;
  CMutexLocker ml(&Icons().ir_mx, TRUE);
  Icons().ir_agi.Push(gi);
}

GuiIcon guiGetIcon(IDENT idIcon) {
  {
    // The inner scope lets the lock go before the error line is written, which keeps the mutex a
    // leaf.
    CMutexLocker ml(&Icons().ir_mx, TRUE);
    const CStaticStackArray<GuiIcon> &agi = Icons().ir_agi;
    for (INDEX i = 0; i < agi.Count(); i++) {
      if (agi[i].gi_idIcon == idIcon) return agi[i];
    }
  }
  conError("Usage of unregistered icon '%1'\n", idIcon.GetText());
  return GuiIcon();
}

BOOL guiIsIconRegistered(IDENT idIcon) {
  CMutexLocker ml(&Icons().ir_mx, TRUE);
  const CStaticStackArray<GuiIcon> &agi = Icons().ir_agi;
  for (INDEX i = 0; i < agi.Count(); i++) {
    if (agi[i].gi_idIcon == idIcon) return TRUE;
  }
  return FALSE;
}

void guiFreeIcons(void) {
  CStaticStackArray<GuiIcon> agi;
  {
    CMutexLocker ml(&Icons().ir_mx, TRUE);
    agi.Swap(Icons().ir_agi);
    // The registry now holds the fresh local array, which needs the grow step set again.
    Icons().ir_agi.SetGrowStep(16);
  }
  // The textures are released with the lock let go.
  agi.Clear();
}
