/*
 * Supplies the default behaviour of a dialog and its record of state. The constructor creates the
 * CDialogImplementation record and the destructor deletes it, so each dialog owns exactly one for
 * its whole life. The event methods are plain defaults: those about closing, accepting or
 * rejecting return TRUE, the others FALSE. The host node is reached only through a handle in the
 * record, and the block at the end describes record and class to the meta system.
 */
#include "gui/controls/dialog.h"

#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "gui/core/gui_node.h"
#include "gui/core/gui_record.h"
#include "gui/core/node_functions.h"

CDialog::CDialog(void) : dlg_pdiImplementation(guiNewRecord<CDialogImplementation>()) {}

// The pointer is cleared after the delete because GetHostNode tests it before use.
CDialog::~CDialog(void) {
  guiDeleteRecord(dlg_pdiImplementation);
  dlg_pdiImplementation = nullptr;
}

// The object frees itself here, so it must come from the matching allocator, and nothing may touch
// a member afterwards.
void CDialog::OnUnreferenced(void) { memDeleteObject(this); }

BOOL CDialog::BuildContents(void) { return FALSE; }
BOOL CDialog::OnClose(void) { return TRUE; }
BOOL CDialog::OnTerminate(void) { return TRUE; }
BOOL CDialog::OnEnded(void) { return FALSE; }
BOOL CDialog::OnActivate(void) { return FALSE; }
BOOL CDialog::OnDeactivate(void) { return FALSE; }
BOOL CDialog::OnHoverGained(void) { return FALSE; }
BOOL CDialog::OnHoverLost(void) { return FALSE; }
BOOL CDialog::OnResized(void) { return FALSE; }
BOOL CDialog::OnLogicalSizeChanged(void) { return FALSE; }
BOOL CDialog::OnSetModal(void) { return FALSE; }
BOOL CDialog::OnSetModeless(void) { return FALSE; }
BOOL CDialog::OnBeginDataDrag(void) { return FALSE; }
BOOL CDialog::OnEndDataDrag(void) { return FALSE; }
BOOL CDialog::OnDropData(void) { return FALSE; }
BOOL CDialog::OnIdle(void) { return FALSE; }
BOOL CDialog::OnUpdate(void) { return FALSE; }
BOOL CDialog::OnFillMenuPanel(IGuiNode *, IDENT) { return FALSE; }
BOOL CDialog::OnMenuSpawned(IDENT) { return FALSE; }
BOOL CDialog::OnMenuTerminated(IDENT) { return FALSE; }
// OnAccept and OnReject agree by default, as do the CanAccept and CanReject queries after them.
BOOL CDialog::OnAccept(void) { return TRUE; }
BOOL CDialog::OnReject(void) { return TRUE; }
BOOL CDialog::CanAccept(void) { return TRUE; }
BOOL CDialog::CanReject(void) { return TRUE; }
BOOL CDialog::OnPaint(CDrawPort *) { return FALSE; }
BOOL CDialog::OnMouse(MouseEventType, const Vector2l &) { return FALSE; }
BOOL CDialog::OnPreMouse(MouseEventType, const Vector2l &) { return FALSE; }
BOOL CDialog::OnAllowClose(void) { return TRUE; }

// Neutral until the dialog base exists.
IGuiNode *CDialog::CreateHost(const Box2l &, const char *, IDENT, ULONG, IDENT, CGuiNode *) { return nullptr; }

// Null without a record, and also whatever the handle yields when it has no node, so callers must
// test the result.
CGuiNode *CDialog::GetHostNode(void) {
  return dlg_pdiImplementation != nullptr ? dlg_pdiImplementation->di_hgnHost.Get() : nullptr;
}

// Neutral until the dialog base exists.
void CDialog::DoModal(void) {}

// Neutral until the dialog base exists.
BOOL CDialog::EndModal(void) { return FALSE; }

// Neutral until the dialog base exists.
BOOL CDialog::IsModal(void) { return FALSE; }

// Neutral until the dialog base exists.
void CDialog::DestroyHost(void) {}

// Both raw pointers, di_pchCustom and the dialog's own record, carry SMF_DONTSAVE; the host
// handle, the command handler identifier and the flags do not.
MD_DECLARATIONS(DovuvaDuz) {
  MD_ENUM(DialogImpFlags, 0)
    MD_VALUE(DIF_AUTODESTRUCT, "DIF_AUTODESTRUCT")
    MD_VALUE(DIF_ENABLED_ACCEPT, "DIF_ENABLED_ACCEPT")
    MD_VALUE(DIF_ENABLED_REJECT, "DIF_ENABLED_REJECT")
    MD_VALUE(DIF_QUIETCLOSE, "DIF_QUIETCLOSE")
    MD_VALUE(DIF_HANDLE_DELAYS, "DIF_HANDLE_DELAYS")
    MD_VALUE(DIF_ENDED, "DIF_ENDED")
  MD_END_ENUM()
  MD_STRUCT(CDialogImplementation, 1)
    MD_MEMBER(Handle<CGuiNode>, di_hgnHost, 1, 0)
    MD_MEMBER(IDENT, di_idCommandHandler, 2, 0)
    MD_MEMBER(CCommandHandler *, di_pchCustom, 3, SMF_DONTSAVE)
    MD_MEMBER(ULONG, di_ulFlags, 4, 0)
  MD_END_CLASS()
  MD_CLASS(CDialog, CSmartObject, 1)
    MD_MEMBER(CDialogImplementation *, dlg_pdiImplementation, 1, SMF_DONTSAVE)
  MD_END_CLASS()
}
