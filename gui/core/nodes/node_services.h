#pragma once
// The input services (captures, data drags, info tips, timers) work with
// abstract capturers, sources, targets, tips and timers; these adapters
// hand their calls on to nodes as node virtuals or messages, so that any
// node can capture the mouse, be a drag source or drop target, show an info
// tip or get timer ticks. Nodes that may go while a service still refers to
// them are held by weak handle. GUI thread only.

#include "core/meta/types/meta_pointer.h"
#include "gui/core/input/captures.h"
#include "gui/core/input/drag_drop.h"
#include "gui/core/info_tips.h"

class CBaseControl;
class CGuiNode;

class CGNodeMouseCapture : public CMouseCapture {
public:
  MD_DECLARE_TYPE()
  CGuiNode *gnmc_pgnCapturer = nullptr;  // null when none

  // The capturer gets every event, the cursor in its client-logical space.
  void OnMouse(MouseEventType met) override;
  void OnCaptureReleased(void) override;
  // Only the capturer gets the mouse.
  BOOL AllowNode(CGuiNode *pgn, MouseEventType met) override;
  void GetCursor(IDENT &idCursor) override;
};

class CGNodeKeyboardCapture : public CKeyboardCapture {
public:
  MD_DECLARE_TYPE()
  CBaseControl *gnkc_pbcCapturer = nullptr;  // null when none

  void OnKey(KeyboardEventType ket, SLONG slKey, SLONG slRepeat) override;
  void OnCaptureReleased(void) override;
};

class CGNodeDragSource : public CDragSource {
public:
  MD_DECLARE_TYPE()
  ULONG nds_hgnSource = 0;  // weak handle

  BOOL BeginDataDrag(void) override;
  void EndDataDrag(void) override;
};

class CGNodeDropTarget : public CDropTarget {
public:
  MD_DECLARE_TYPE()
  ULONG nds_hgnTarget = 0;  // weak handle

  BOOL DropData(void) override;
  void OnTargetReleased(void) override;
};

class CNodeInfoTip : public CBaseInfoTip {
public:
  MD_DECLARE_TYPE()
  ULONG nit_hgnNode = 0;          // weak handle
  BOOL nit_bFollowsNode = FALSE;  // the trigger area is the node's box

  BOOL Create(void) override;
  BOOL Update(void) override;
  BOOL Destroy(void) override;
  BOOL IsSame(CBaseInfoTip *pbitOther) override;
  void Discard(void) override;
};

class CNodeTimer : public CBaseTimer {
public:
  MD_DECLARE_TYPE()
  ULONG nt_hgnNode = 0;  // weak handle
  SLONG OnElapsed(IDENT idTimer) override;
};

// Mouse capture: FALSE without effect while any mouse capture is active.
BOOL guiSetMouseCapture(CGuiNode *pgn, BOOL bHiddenCursor);
CGuiNode *guiGetMouseCaptureNode(void);
// The adapter through which a control takes the keyboard capture.
CGNodeKeyboardCapture *guiGetNodeKeyboardCapture(void);
// Releases the mouse capture and the keyboard capture that the node holds.
void guiReleaseNodeCaptures(CGuiNode *pgn);

// Drag and drop with nodes; the node answers "Message.BeginDataDrag",
// "Message.EndDataDrag" and "Message.DropData".
void guiBeginNodeDataDrag(CGuiNode *pgn, SLONG slAllowedEffects, SLONG slDefaultEffect);
void guiSetNodeDropTarget(CGuiNode *pgn);

// Info tips: the node asks for a tip while it is offered an info-tip request
// and builds it when it gets "Message.CreateInfoTip".
void guiRequestNodeInfoTip(CGuiNode *pgn);
// The node's earliest pending request, out of the list; null when none.
CNodeInfoTip *guiTakeNodeInfoTip(CGuiNode *pgn);
// Show the node's pending tip; a null box follows the node's box.
IInfoTipPanel *guiShowRegisteredInfoTip(CGuiNode *pgn, IDENT idTip, const InfoTipArguments &ita, const Box2l *pbox);
IInfoTipPanel *guiShowTypeInfoTip(CGuiNode *pgn, const CMetaPointer &mpObject, const InfoTipArguments &ita,
                                  const Box2l *pbox);
IInfoTipPanel *guiShowTextInfoTip(CGuiNode *pgn, const char *strText, const Box2l *pbox);

// Timers whose ticks reach the node as "Message.Timer" with the timer's
// identifier as argument; nothing in windowless mode.
void guiSetNodeTimer(CGuiNode *pgn, FLOAT fInterval, IDENT idTimer);
void guiKillNodeTimer(CGuiNode *pgn, IDENT idTimer);
// Stops and deletes every timer of the node: its ticks would find no node.
void guiKillNodeTimers(CGuiNode *pgn);
