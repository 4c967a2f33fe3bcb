#pragma once
// The console control: a scrolling view of the console lines a remote-console
// client receives, each with a small icon of its message type. A type filter
// hides the chattier types, a right click shows everything, a middle click
// hides everything received so far; the view follows the newest line while
// it is scrolled to the bottom. Without a connected client it shows one
// status line instead. GUI thread only.

#include "core/containers/static_stack_array.h"
#include "core/files/stream.h"
#include "core/log/console.h"
#include "gui/controls/basic/base_control.h"

class CRConClient;

// One received line, owned by the control.
class CConsoleLine {
public:
  BOOL cl_bRead = FALSE;  // painted at least once
  ConsoleMessageType cl_cmtType = CMT_NONE;
  CString cl_strLine;
  Vector2l cl_slSize = {0, 0};  // measured in the control's font when the line arrived
};

class IConsoleControl : public IBaseControl {
public:
  MD_DECLARE_TYPE()
};

// The content size that asks for the shown lines to be gathered again.
constexpr SLONG CC_RECOMPUTE = SLONG(-2147483647 - 1);
// Unread counts: one per highest set bit of a type, CMT_NONE and CMT_LOG
// sharing the first.
constexpr INDEX CC_UNREAD_SLOTS = 8;

class CConsoleControl : public CBaseControl {
public:
  MD_DECLARE_TYPE()
  ULONG cc_ulTypeFilter = CMT_INFO | CMT_DEBUG | CMT_WARNING | CMT_ERROR;
  ULONG cc_ulShowOnArrival = 0;  // types that ask the GUI to bring the console into view
  BOOL cc_bFollowBottom = TRUE;
  IDENT cc_idFont = IDENT::FromText("Font.Default_Normal");
  Vector2l cc_vContentSize = {CC_RECOMPUTE, CC_RECOMPUTE};  // of the shown lines
  CStaticStackArray<CConsoleLine *> cc_apclLines;           // owned, oldest first
  CStaticStackArray<INDEX> cc_aiShownLines;                 // indices into the lines
  CStaticStackArray<INDEX> cc_actUnread;                    // by UnreadSlot
  INDEX cc_iClearMark = -1;                                 // the last line the middle click hid
  BOOL cc_bShowAll = FALSE;                                 // ignores the clear mark and the filter
  BOOL cc_bConnected = FALSE;                               // as the client said at its last poll
  CRConClient *cc_prccClient = nullptr;                     // owned

  CConsoleControl(void);
  ~CConsoleControl(void) override;

  BOOL HandleMessage(IDENT idMessage) override;
  // Detaches the client.
  BOOL OnPreTerminate(void) override;
  void OnInitialize(void) override;
  // While connected, the shown lines plus the icon column.
  void ComputeLogicalSize(Vector2l &vOut, const Box2l &boxClient) override;
  BOOL OnResized(void) override;
  BOOL PaintContent(CDrawPort *pdp) override;
  BOOL OnMouse(MouseEventType met, const Vector2l &vClientPoint) override;
  // The console timer's ticks poll.
  BOOL OnTimer(IDENT idTimer) override;

  void AddLine(ConsoleMessageType cmt, const char *strLine);
  // Updates the client and takes its connection state.
  void Poll(void);
  // Takes ownership of the client, registers the reply callback with it,
  // polls in the GUI's idle and paint passes and, for a positive interval,
  // on the node timer "Timer.ConsoleTimer". A control that already has a
  // client refuses (a report) and the caller keeps its client.
  void AttachClient(CRConClient *prcc, FLOAT fTimerInterval);
  // Undoes AttachClient and forgets every line; nothing without a client.
  void Disconnect(void);
  void MarkRead(INDEX iLine);
  void MarkUnread(INDEX iLine);
  // Gathers the shown lines and the content size when they are marked stale.
  void RecomputeShownLines(void);
  void InvalidateContent(void) { cc_vContentSize = {CC_RECOMPUTE, CC_RECOMPUTE}; }
  BOOL IsShown(ConsoleMessageType cmt) const { return cc_bShowAll || (cc_ulTypeFilter & ULONG(cmt)) != 0; }
  // The unread count of the type's slot, 0 outside the slots.
  INDEX GetUnreadCount(ConsoleMessageType cmt) const;

  // What the client hands each reply to (the control as user data).
  static void OnReply(void *pvControl, ULONG ulKind, CStream &strm);
  // What the idle and paint passes run (the control as user data).
  static void PollCallback(void *pvControl);
};

// The icon that shows a line of the type.
IDENT guiGetConsoleIcon(ConsoleMessageType cmt);
