/*
 * Makes controls by class name, hosts tool dialogs, and tracks a modeless viewer through a handle
 * that the caller stores. Opening writes the handle and then hosts the dialog, and later lookups
 * turn the handle back into a dialog. A viewer counts as open only while it has a host node.
 */
#include "gui/dialogs/common/tool_dialogs.h"

#include "core/handles/handles.h"
#include "gui/controls/basic/base_control.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/core/nodes/layout_helpers.h"

CBaseControl *guiNewDialogControl(const char *strType, CGuiNode *pgnParent, const CGNodeRect &rc, IDENT idIdentifier) {
  return guiGetTypedImpl<CBaseControl>(guiCreateControlOfClass<IBaseControl>(Id(strType), pgnParent, rc, idIdentifier));
}

CDialog *guiGetModelessViewer(ULONG hViewer) {
  CDialog *pdlg = static_cast<CDialog *>(hdlHandleToPointer(hViewer));
  return pdlg != nullptr && pdlg->GetHostNode() != nullptr ? pdlg : nullptr;
}

void guiCloseModelessViewer(ULONG &hViewer) {
  CDialog *pdlg = guiGetModelessViewer(hViewer);
  // Cleared before the close request, so the caller's handle is already empty whatever the closing
  // viewer runs.
  hViewer = 0;
  if (pdlg != nullptr) pdlg->RequestClose();
}

BOOL guiHostToolDialog(CDialog *pdlg, SLONG slWidth, SLONG slHeight, const char *strCaption, IDENT idIdentifier) {
  if (pdlg->CreateHost(guiCenterRect(slWidth, slHeight, nullptr), strCaption, idIdentifier, GUI_TOOL_HOST_STYLE,
                       Id("Panel.Base"), nullptr) == nullptr) {
    return FALSE;
  }
  pdlg->ActivateHost();
  return TRUE;
}

void guiForgetModelessViewer(ULONG &hViewer, CDialog *pdlg) {
  // Compared first, so a handle that names another viewer is kept.
  if (hViewer == hdlPointerToHandle(pdlg)) hViewer = 0;
}

void guiOpenModelessViewer(ULONG &hViewer, CDialog *pdlg, const char *strCaption, const char *strIdentifier) {
  hViewer = hdlPointerToHandle(pdlg);
  if (!guiHostToolDialog(pdlg, 640, 480, strCaption, Id(strIdentifier))) hViewer = 0;
}
