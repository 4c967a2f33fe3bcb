#pragma once
// The dialog base: a reference-counted object that builds a host node in the
// GUI tree, decorates it by style flags, wires the host's events to its own
// virtual operations and can run it modally. The host's dialog augment holds
// a reference, so a dialog lives as long as its host.

#include "core/containers/static_stack_array.h"
#include "core/handles/typed_handle.h"
#include "core/ident/ident.h"
#include "core/math/box.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/smart_object.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/input_event_types.h"

class CBaseControl;
class CCommandHandler;
class CDrawPort;
class CGuiNode;
class IGuiNode;

enum DialogImpFlags : ULONG {
  DIF_AUTODESTRUCT = 0x1,
  DIF_ENABLED_ACCEPT = 0x2,
  DIF_ENABLED_REJECT = 0x4,
  DIF_QUIETCLOSE = 0x8,
  DIF_HANDLE_DELAYS = 0x10,
  DIF_ENDED = 0x20,
};

enum DialogHostStyle : ULONG {
  DHS_PANEL_BORDER = 0x1,
  DHS_THIN_BORDER = 0x2,
  DHS_FIXED_SIZE = 0x4,
  DHS_TITLE_BAR = 0x10,
  DHS_SCROLL = 0x20,
  DHS_MODAL = 0x40,
  DHS_CARRIER = 0x80,
  DHS_DOCK_SOURCE = 0x100,
  DHS_PERSISTENT_PLACEMENT = 0x200,
  DHS_CLOSE = 0x400,
  DHS_NO_CLOSE = 0x800,
  DHS_FULL_SCREEN = 0x1000,
  DHS_LOGICAL_TRACKER = 0x2000,
};

class CDialog;
class CGuiObject;

// A member of a dialog called by an event of one of its controls.
typedef ULONG (CDialog::*DialogEventCallback)(CGuiObject *pgo);

// One subscription of a dialog's member to a control's event.
struct DialogEventRecord {
  CDialog *der_pdlg = nullptr;
  DialogEventCallback der_pfCallback = nullptr;
};

// The dialog's private state.
class CDialogImplementation {
public:
  Handle<CGuiNode> di_hgnHost;
  IDENT di_idCommandHandler;
  CCommandHandler *di_pchCustom = nullptr;  // owned
  ULONG di_ulFlags = DIF_AUTODESTRUCT | DIF_ENABLED_ACCEPT | DIF_ENABLED_REJECT;
  CStaticStackArray<DialogEventRecord *> di_aperSimple;  // owned records
  CStaticStackArray<DialogEventRecord *> di_aperValue;   // owned records

  CDialogImplementation(void);
  ~CDialogImplementation(void);
};

class CDialog : public CSmartObject {
public:
  MD_DECLARE_TYPE()
  CDialogImplementation *dlg_pdiImplementation;  // owned

  CDialog(void);
  ~CDialog(void) override;
  void OnUnreferenced(void) override;

  // Called by the host's events; TRUE: handled.
  virtual BOOL BuildContents(void);
  virtual BOOL OnClose(void);
  virtual BOOL OnTerminate(void);
  virtual BOOL OnEnded(void);
  virtual BOOL OnActivate(void);
  virtual BOOL OnDeactivate(void);
  virtual BOOL OnHoverGained(void);
  virtual BOOL OnHoverLost(void);
  virtual BOOL OnResized(void);
  virtual BOOL OnLogicalSizeChanged(void);
  virtual BOOL OnSetModal(void);
  virtual BOOL OnSetModeless(void);
  virtual BOOL OnBeginDataDrag(void);
  virtual BOOL OnEndDataDrag(void);
  virtual BOOL OnDropData(void);
  virtual BOOL OnIdle(void);
  virtual BOOL OnUpdate(void);
  virtual BOOL OnFillMenuPanel(IGuiNode *pgniMenu, IDENT idMenu);
  virtual BOOL OnMenuSpawned(IDENT idMenu);
  virtual BOOL OnMenuTerminated(IDENT idMenu);
  virtual BOOL OnAccept(void);
  virtual BOOL OnReject(void);
  virtual BOOL CanAccept(void);
  virtual BOOL CanReject(void);
  virtual BOOL OnPaint(CDrawPort *pdp);
  virtual BOOL OnMouse(MouseEventType met, const Vector2l &vPoint);
  virtual BOOL OnPreMouse(MouseEventType met, const Vector2l &vPoint);
  virtual BOOL OnAllowClose(void);

  // The host in the parent's space (null: the root), built from the GUI
  // type of the class identifier and decorated by the DialogHostStyle bits.
  IGuiNode *CreateHost(const Box2l &box, const char *strCaption, IDENT idIdentifier, ULONG ulStyles, IDENT idClass,
                       CGuiNode *pgnParent);
  // Null before the host is made and after it ended.
  CGuiNode *GetHostNode(void);
  // Through the host's caption augment; a host without one is a report.
  void SetCaption(const char *strText);
  // Runs the host modally until EndModal or the host's end.
  void DoModal(void);
  BOOL EndModal(void);
  BOOL IsModal(void);
  void DestroyHost(void);
  // Absolute box; zero without a host.
  Box2l GetHostBox(void);
  Vector2l GetHostClientSize(void);
  // The host's placement becomes the fixed box.
  void SetHostBox(const Box2l &box);
  // Keeps left and top; the client box gets the size.
  void SetHostClientSize(PIX pixWidth, PIX pixHeight);
  // Queues the host for repaint.
  void RequestHostUpdate(void);
  void SetHostIdentifier(IDENT idIdentifier);
  // Through the host's activation augment, in the default group.
  void ActivateHost(void);
  // A control of the style inside the host; null when it could not be made
  // (a style nobody registered is an error on the console).
  CBaseControl *CreateNode(IDENT idStyle, const Box2l &box, IDENT idIdentifier);
  // CreateNode by texts, then the caption, and the callback on the event
  // when both are given.
  CBaseControl *CreateControl(const char *strStyle, const char *strIdentifier, const Box2l &box, const char *strCaption,
                              const char *strEvent, DialogEventCallback pfCallback);
  // Calls the member on this dialog whenever the control's event fires.
  BOOL CreateSimpleEvent(CGuiNode *pgnControl, IDENT idEvent, DialogEventCallback pfCallback);
  // A record, owned by the dialog, that a caller registers as the receiver
  // of guiCallDialogRecord wherever a value-change callback is taken: each
  // call reaches the member on this dialog with the caller's argument.
  DialogEventRecord *CreateValueCallback(DialogEventCallback pfCallback);
  // A control below the host (GFC_* search flags); null for other nodes.
  CBaseControl *FindControl(IDENT idIdentifier, ULONG ulSearchFlags);

  // OnAccept (OnReject); when it agrees and the dialog closes itself, a
  // quiet close of the host and the activation given back afterwards.
  BOOL Accept(void);
  BOOL Reject(void);
  // Closes the host without asking OnReject; whether it closed.
  BOOL RequestClose(void);
  // The dialog's own handler, routed before the common dialog commands;
  // only one per dialog.
  void SetCommandHandler(IDENT idHandler);
  void RegisterCommand(const char *strCommand, const char *strDescription, const char *strArguments,
                       GuiCommandExecute pfExecute, GuiCommandEnabled pfEnabled);
  void RegisterShortcut(const char *strCommand, ULONG ulKey, CommandActivationEvent cae);
  void DisableAutoDestruct(void);
  void EnableSniffedAccept(void);
  void DisableSniffedAccept(void);
};

// Calls the member of a dialog's record with the object; the record is the
// receiver.
ULONG guiCallDialogRecord(void *pvRecord, CGuiObject *pgo);

// The dialog of the node with the identifier below the root; null when
// there is no such node, a report when the node hosts no dialog.
CDialog *guiFindDialog(IDENT idIdentifier, ULONG ulSearchFlags);
