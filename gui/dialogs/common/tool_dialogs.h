#pragma once
// What the tool and diagnostic dialogs are built with: the host style they
// share, their controls made by class name, and the modeless viewer that one
// command opens and closes again.

#include "core/ident/ident.h"
#include "core/ident/ident_text.h"
#include "core/memory/memory.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/ptr.h"
#include "gui/dialogs/common/dialog.h"
#include "gui/core/nodes/node_coords.h"
#include "gui/core/nodes/node_functions.h"

class CBaseControl;
class CGuiNode;

// A resizable, titled, scrolling panel with the modal augment, a placement
// kept between runs and the full-screen augment.
constexpr ULONG GUI_TOOL_HOST_STYLE =
    DHS_PANEL_BORDER | DHS_TITLE_BAR | DHS_SCROLL | DHS_MODAL | DHS_PERSISTENT_PLACEMENT | DHS_FULL_SCREEN;
static_assert(GUI_TOOL_HOST_STYLE == 0x1271);

// A control of the registered type under the parent, placed and named; null
// after a report when none could be made.
CBaseControl *guiNewDialogControl(const char *strType, CGuiNode *pgnParent, const CGNodeRect &rc,
                                  IDENT idIdentifier = IDENT());

// Hosts the dialog in a tool panel ("Panel.Base") of the size centred on the
// screen and activates it; FALSE when no host could be made.
BOOL guiHostToolDialog(CDialog *pdlg, SLONG slWidth, SLONG slHeight, const char *strCaption, IDENT idIdentifier);

// The viewer the weak handle names while its host lives; null once closed.
CDialog *guiGetModelessViewer(ULONG hViewer);
// Clears the handle and asks the viewer it named, if it is still open, to
// close.
void guiCloseModelessViewer(ULONG &hViewer);
// Hosts the viewer in a 640 x 480 tool panel centred on the screen, keeps its
// weak handle and activates it; the host's dialog augment keeps the viewer.
// The handle stays empty when no host could be made.
void guiOpenModelessViewer(ULONG &hViewer, CDialog *pdlg, const char *strCaption, const char *strIdentifier);
// Clears the handle when it names the dialog: what a viewer does as it ends.
void guiForgetModelessViewer(ULONG &hViewer, CDialog *pdlg);
// The toggle of a viewer of class T: closes the open one, or opens a new one.
template <class T> void guiToggleModelessViewer(ULONG &hViewer, const char *strCaption, const char *strIdentifier) {
  if (guiGetModelessViewer(hViewer) != nullptr) {
    guiCloseModelessViewer(hViewer);
    return;
  }
  Ptr<T> pdlg(new (mdGetType<T>()) T);
  guiOpenModelessViewer(hViewer, pdlg.Get(), strCaption, strIdentifier);
}
