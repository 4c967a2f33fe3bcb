#pragma once
// The user cancels the file browser as soon as it shows: its host is closed
// from outside, from the loop's idle step, with the loop run windowless.

#include "gui/augments/state/dialog_augment.h"
#include "gui/core/gui_loop.h"
#include "gui/core/nodes/node_functions.h"

namespace file_browser_cancel {
inline CGuiNode *FindDialogHost(CGuiNode *pgn) {
  if (guiGetDialogAugment(pgn) != nullptr) return pgn;
  CStaticStackArray<CGuiNode *> apgn;
  guiGetChildren(pgn, apgn);
  for (INDEX i = 0; i < apgn.Count(); i++) {
    CGuiNode *pgnHost = FindDialogHost(apgn[i]);
    if (pgnHost != nullptr) return pgnHost;
  }
  return nullptr;
}
inline void CancelFileBrowser(void *) {
  CGuiNode *pgnHost = FindDialogHost(guiGetRootNode());
  if (pgnHost != nullptr) guiCloseNode(pgnHost, FALSE);
}
}  // namespace file_browser_cancel

// While it lives the loop runs windowless and the browser is cancelled.
struct WindowlessCancel {
  BOOL wc_bWindowless = gui_bWindowlessMode;
  WindowlessCancel(void) {
    gui_bWindowlessMode = TRUE;
    guiLatchWindowlessMode();
    guiAddIdleCallback(&file_browser_cancel::CancelFileBrowser, nullptr);
  }
  ~WindowlessCancel(void) {
    guiRemoveIdleCallback(&file_browser_cancel::CancelFileBrowser, nullptr);
    gui_bWindowlessMode = wc_bWindowless;
    guiLatchWindowlessMode();
  }
};
