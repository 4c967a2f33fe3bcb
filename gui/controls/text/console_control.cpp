/*
 * Shows the text lines a remote console client receives, with an icon per message type and unread
 * counts. AttachClient hooks the control to the client, and Poll, run from idle, paint and timer
 * calls, updates it. Replies arrive in OnReply, which checks them and hands them to AddLine; that
 * stores, measures and counts the line and schedules a layout. PaintContent draws the shown lines
 * and marks them read. The list of shown lines and its total size are cached together, with
 * CC_RECOMPUTE in cc_vContentSize asking for a rebuild.
 */
#include "gui/controls/text/console_control.h"

#include "core/errors/code_guard.h"
#include "core/errors/exception.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "engine/rcon/rcon_client.h"
#include "engine/rcon/rcon_records.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/decorators/scroll_decorator.h"
#include "gui/core/drawing/gui_draw.h"
#include "gui/core/drawing/gui_icons.h"
#include "gui/core/gui_loop.h"
#include "gui/core/gui_timers.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_services.h"
#include "gui/core/scheduled_actions.h"
#include "gui/core/drawing/text_measure.h"
#include "platform/gfx/draw_port.h"

namespace {
IDENT ConsoleType(void) { return IDENT::FromText("Control.Console"); }
IDENT ConsoleTimer(void) { return IDENT::FromText("Timer.ConsoleTimer"); }
// The icon column before the text.
constexpr PIX TEXT_X = 12;
constexpr PIX ICON_X = 2;
constexpr PIX ICON_SIZE = 8;
// Every type a line may carry: a bit above the highest is damage.
constexpr ULONG ALL_TYPES = CMT_LOG | CMT_TRACE | CMT_INFO | CMT_DEBUG | CMT_WARNING | CMT_ERROR | CMT_FATAL;
const char *const ICON_SHEET = "Content/QuorvelEditor2/Gui/Default/ConsoleIcons.tga";

// Empty until the type's set-up fills them.
struct ConsoleIcons {
  IDENT ci_idLog, ci_idInfo, ci_idWarning, ci_idError, ci_idDebug, ci_idTrace;
};
ConsoleIcons &Icons(void) {
  static ConsoleIcons ci;
  return ci;
}

void SetUpConsoleClass(void) {
  ConsoleIcons &ci = Icons();
  // Left to right on the sheet, 8 by 8 each.
  const struct {
    IDENT *pid;
    const char *strIcon;
    SLONG slX;
  } aIcons[] = {
      {&ci.ci_idInfo, "Icon.Console.Info", 0},     {&ci.ci_idWarning, "Icon.Console.Warning", 8},
      {&ci.ci_idError, "Icon.Console.Error", 16},  {&ci.ci_idLog, "Icon.Console.Log", 24},
      {&ci.ci_idDebug, "Icon.Console.Debug", 32},  {&ci.ci_idTrace, "Icon.Console.Trace", 40},
  };
  // Each ident is stored for guiGetConsoleIcon and registered with its cell on the sheet; the
  // error icon, for one, is the 8 by 8 square at x 16, y 0.
  for (const auto &icon : aIcons) {
    *icon.pid = IDENT::FromText(icon.strIcon);
    guiRegisterIcon(*icon.pid, ICON_SHEET, icon.slX, 0, ICON_SIZE, ICON_SIZE);
  }
}

void BeginConsoleCreation(IDENT, IGuiObject *pgoi) {
  CConsoleControl *pcc = guiGetTypedImpl<CConsoleControl>(pgoi);
  if (CODEGUARD_FAILS(pcc != nullptr)) return;
  IActivationAugment::AddGroup(guiAddActivationAugment(pcc), IDENT::FromText("ActivationGroup.ActiveConsole"), TRUE);
  guiAddCaptionAugment(pcc, "<not connected>");
}

void StartConsoleControl(void) {
  guiRegisterObjectType(ConsoleType(), IDENT::FromText("Control.Base"), &guiNewControlImplementation<CConsoleControl>,
                        &guiNewControlHandle<IConsoleControl>, &BeginConsoleCreation, nullptr, &SetUpConsoleClass);
}

// The position of the highest set bit, 0 for none.
INDEX UnreadSlot(ULONG ulType) {
  // A value of 8 is shifted three times and gives slot 3; 0 and 1 both give slot 0. A combination
  // counts under its highest bit, so 5 gives slot 2.
  INDEX i = 0;
  while (ulType > 1) {
    ulType >>= 1;
    i++;
  }
  return i;
}

// The offset's y when the view shows the last line at its bottom.
SLONG BottomOffset(CGuiNode *pgn) {
  Box2l boxClient;
  guiGetNodeClientBox(boxClient, pgn);
  Vector2l vLogical;
  guiGetNodeLogicalSize(vLogical, pgn);
  // Content 500 high in a client box 200 high gives 300.
  return vLogical.y - (boxClient.y1 - boxClient.y0);
}

void DropReply(const char *strWhat) { conWarning("Console reply dropped: %1.\n", strWhat); }
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcConsoleControl, "ConsoleControl", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartConsoleControl, nullptr)

IDENT guiGetConsoleIcon(ConsoleMessageType cmt) {
  const ConsoleIcons &ci = Icons();
  switch (ULONG(cmt)) {
    case CMT_LOG: return ci.ci_idLog;
    case CMT_TRACE: return ci.ci_idTrace;
    case CMT_INFO: return ci.ci_idInfo;
    case CMT_DEBUG: return ci.ci_idDebug;
    case CMT_WARNING: return ci.ci_idWarning;
    default: return ci.ci_idError;  // errors, fatal errors and combinations
  }
}

CConsoleControl::CConsoleControl(void) {
  cc_apclLines.SetGrowStep(16);
  cc_aiShownLines.SetGrowStep(16);
  cc_actUnread.SetGrowStep(16);
  // Slots are reached by index, never added on demand, so every one must exist before the first
  // line arrives.
  for (INDEX i = 0; i < CC_UNREAD_SLOTS; i++) cc_actUnread.Push() = 0;
}

CConsoleControl::~CConsoleControl(void) {
  // A control that was never terminated still owns its lines and client.
  Disconnect();
  // Disconnect returns early without a client, so lines added without one are still here. When it
  // did run through, the array is already empty and nothing is deleted twice.
  for (INDEX i = 0; i < cc_apclLines.Count(); i++) delete cc_apclLines[i];
  cc_apclLines.Clear();
}

INDEX CConsoleControl::GetUnreadCount(ConsoleMessageType cmt) const {
  const INDEX iSlot = UnreadSlot(cmt);
  return iSlot < cc_actUnread.Count() ? cc_actUnread[iSlot] : 0;
}

void CConsoleControl::RecomputeShownLines(void) {
  // Any other size means that the list and the size are current, which makes this cheap to call
  // before each use.
  if (cc_vContentSize.x != CC_RECOMPUTE || cc_vContentSize.y != CC_RECOMPUTE) return;
  cc_vContentSize = {0, 0};
  cc_aiShownLines.Clear();
  for (INDEX i = cc_bShowAll ? 0 : cc_iClearMark + 1; i < cc_apclLines.Count(); i++) {
    const CConsoleLine &cl = *cc_apclLines[i];
    if (!IsShown(cl.cl_cmtType)) continue;
    cc_aiShownLines.Push() = i;
    // The width is the widest line and the height the sum: lines of 100 by 12 and 60 by 12 give
    // 100 by 24.
    if (cl.cl_slSize.x > cc_vContentSize.x) cc_vContentSize.x = cl.cl_slSize.x;
    cc_vContentSize.y += cl.cl_slSize.y;
  }
}

void CConsoleControl::AddLine(ConsoleMessageType cmt, const char *strLine) {
  // A pending rebuild must happen before the line is added. Otherwise the additions below would
  // overwrite the CC_RECOMPUTE marker, and the older lines would be lost from the shown list.
  RecomputeShownLines();
  CConsoleLine *pcl = new CConsoleLine;
  pcl->cl_cmtType = cmt;
  pcl->cl_strLine = strLine != nullptr ? strLine : "";
  // The size is measured once and kept; layout and painting rely on the stored value.
  pcl->cl_slSize = guiGetTextExtent(pcl->cl_strLine.Text(), cc_idFont);
  cc_apclLines.Push() = pcl;
  const INDEX iLine = cc_apclLines.Count() - 1;
  const INDEX iSlot = UnreadSlot(cmt);
  if (!CODEGUARD_FAILS(iSlot < cc_actUnread.Count())) cc_actUnread[iSlot]++;
  // The clear mark needs no test here: it is set to the last index at the time of the click, so a
  // new line lies behind it.
  if (IsShown(cmt)) {
    cc_aiShownLines.Push() = iLine;
    if (pcl->cl_slSize.x > cc_vContentSize.x) cc_vContentSize.x = pcl->cl_slSize.x;
    cc_vContentSize.y += pcl->cl_slSize.y;
  }
  guiScheduleMessage(this, IDENT::FromText("Message.ConsoleLineAdded"), nullptr, SAO_ONIDLE);
  // cc_ulShowOnArrival is a mask of message types; one shared bit is enough to ask for the node to
  // be shown.
  if (cc_ulShowOnArrival & ULONG(cmt)) {
    guiScheduleMessage(this, IDENT::FromText("Message.PleaseShowNode"), nullptr, SAO_AFTER);
  }
}

void CConsoleControl::MarkRead(INDEX iLine) {
  if (CODEGUARD_FAILS(iLine >= 0 && iLine < cc_apclLines.Count())) return;
  CConsoleLine &cl = *cc_apclLines[iLine];
  const INDEX iSlot = UnreadSlot(cl.cl_cmtType);
  // Only an unread line may be marked, so each line lowers its slot's count once and the count
  // stays equal to the number of unread lines.
  if (CODEGUARD_FAILS(!cl.cl_bRead && iSlot < cc_actUnread.Count())) return;
  cl.cl_bRead = TRUE;
  cc_actUnread[iSlot]--;
}

void CConsoleControl::MarkUnread(INDEX iLine) {
  if (CODEGUARD_FAILS(iLine >= 0 && iLine < cc_apclLines.Count())) return;
  CConsoleLine &cl = *cc_apclLines[iLine];
  const INDEX iSlot = UnreadSlot(cl.cl_cmtType);
  // The mirror of MarkRead: only a read line may raise the count again.
  if (CODEGUARD_FAILS(cl.cl_bRead && iSlot < cc_actUnread.Count())) return;
  cl.cl_bRead = FALSE;
  cc_actUnread[iSlot]++;
}

void CConsoleControl::Poll(void) {
  if (cc_prccClient == nullptr) return;
  // This is where replies come in: the client calls OnReply, which may add lines before Update
  // returns.
  cc_prccClient->Update();
  // The update may have dispatched replies; the client is still ours.
  const BOOL bConnected = cc_prccClient->IsConnected();
  // Only a change of connection state needs a layout here, because ComputeLogicalSize and
  // PaintContent switch between status text and lines. New lines schedule their own.
  if (bConnected == cc_bConnected) return;
  cc_bConnected = bConnected;
  guiInvalidateNodeLayout(this);
}

void CConsoleControl::PollCallback(void *pvControl) { static_cast<CConsoleControl *>(pvControl)->Poll(); }

void CConsoleControl::OnReply(void *pvControl, ULONG ulKind, CStream &strm) {
  if (ulKind != RMK_CONSOLE_TEXT) return;
  // Replies come from outside: every field is checked before it is used,
  // and a stream that refuses a read drops the reply like a short one.
  CString strLine;
  ULONG ulType = 0;
  try {
    UBYTE aubType[4] = {};
    // The remaining size is tested first, so a short reply is dropped without attempting the read.
    if (strm.GetSize() - strm.GetPos() < 4 || strm.Read(aubType, 4) != 4) {
      return DropReply("the message type is cut short");
    }
    // The lowest byte comes first: the bytes 4, 0, 0, 0 give 4, and 0, 1, 0, 0 give 256.
    ulType = ULONG(aubType[0]) | ULONG(aubType[1]) << 8 | ULONG(aubType[2]) << 16 | ULONG(aubType[3]) << 24;
    if (ulType & ~ALL_TYPES) return DropReply("unknown message type");
    if (strm.GetSize() - strm.GetPos() < 4 || !strLine.ReadFromStream(strm)) {
      return DropReply("the text is cut short");
    }
  } catch (const QuorvelEngine::CException &) {
    return DropReply("the reply is cut short");
  }
  // The line is added outside the try block, so an exception from AddLine is not reported as a
  // damaged reply.
  static_cast<CConsoleControl *>(pvControl)->AddLine(ConsoleMessageType(ulType), strLine.Text());
}

void CConsoleControl::AttachClient(CRConClient *prcc, FLOAT fTimerInterval) {
  // The control takes ownership of the client and deletes it in Disconnect. A second client is
  // refused until then, and a refused one stays with the caller.
  if (CODEGUARD_FAILS(prcc != nullptr && cc_prccClient == nullptr)) return;
  cc_prccClient = prcc;
  RConReplyCallbackRecord *prcbr = new RConReplyCallbackRecord;
  prcbr->rcbr_pfCallback = &OnReply;
  prcbr->rcbr_pvUserData = this;
  prcc->rcc_apcbCallbacks.Push() = prcbr;
  // Disconnect removes these by the same function and control pointer, so both places must change
  // together.
  guiAddIdleCallback(&PollCallback, this);
  guiAddPaintCallback(&PollCallback, this);
  // The timer is optional; with an interval of 0 or less, polling rests on the idle and paint
  // callbacks.
  if (fTimerInterval > 0.0f) guiSetNodeTimer(this, fTimerInterval, ConsoleTimer());
}

void CConsoleControl::Disconnect(void) {
  // This makes repeated calls harmless, such as the destructor's after OnPreTerminate.
  if (cc_prccClient == nullptr) return;
  if (!cc_prccClient->IsBusy() && guiFindTimer(ConsoleTimer(), this) != nullptr) {
    guiKillNodeTimer(this, ConsoleTimer());
  }
  // All callbacks carrying this control's address go before the client is deleted, while it can
  // still be asked to drop its own.
  guiRemovePaintCallback(&PollCallback, this);
  guiRemoveIdleCallback(&PollCallback, this);
  cc_prccClient->RemoveCallback(&OnReply, this);
  cc_prccClient->DeleteProtocol();
  delete cc_prccClient;
  cc_prccClient = nullptr;
  cc_bConnected = FALSE;
  CGuiNode *pgnInput = guiFindChild(this, IDENT::FromText("Ident.ConsoleInputHolder"), 0);
  if (pgnInput != nullptr) guiTerminateNode(pgnInput);
  // The cached list holds indices into the lines deleted below, so it is given up along with them.
  InvalidateContent();
  cc_bFollowBottom = TRUE;
  for (INDEX i = 0; i < cc_apclLines.Count(); i++) delete cc_apclLines[i];
  cc_apclLines.Clear();
  cc_aiShownLines.Clear();
  // The counts go with the lines, back to a zero in every slot: a client
  // attached again counts its lines as the first one did.
  cc_actUnread.Clear();
  for (INDEX i = 0; i < CC_UNREAD_SLOTS; i++) cc_actUnread.Push() = 0;
  // With -1 the next client's lines are shown from index 0.
  cc_iClearMark = -1;
}

BOOL CConsoleControl::OnPreTerminate(void) {
  // Releases the client and lines ahead of destruction; the destructor's own Disconnect then finds
  // no client.
  Disconnect();
  return TRUE;
}

BOOL CConsoleControl::HandleMessage(IDENT idMessage) {
  if (idMessage == IDENT::FromText("Message.PhysicalOffsetChanged")) {
    Vector2l vOffset;
    guiGetNodePhysicalOffset(vOffset, this);
    // Scrolling away from the end stops the following, and scrolling back resumes it: with 500 of
    // content in a 200 high box, offset 300 follows and 280 does not.
    cc_bFollowBottom = vOffset.y == BottomOffset(this);
    return TRUE;
  }
  if (idMessage == IDENT::FromText("Message.ConsoleLineAdded")) {
    // AddLine has already enlarged cc_vContentSize; the layout lets ComputeLogicalSize report it.
    guiInvalidateNodeLayout(this);
    return TRUE;
  }
  return CBaseControl::HandleMessage(idMessage);
}

void CConsoleControl::OnInitialize(void) {
  CBaseControl::OnInitialize();
  guiCreateScrollDecorator(this, SB_ONDEMAND, SB_ONDEMAND, IDENT());
}

void CConsoleControl::ComputeLogicalSize(Vector2l &vOut, const Box2l &boxClient) {
  // Without a connection only the status text is painted, so the lines must not determine the
  // size.
  if (!cc_bConnected) return CBaseControl::ComputeLogicalSize(vOut, boxClient);
  RecomputeShownLines();
  vOut = {cc_vContentSize.x + TEXT_X, cc_vContentSize.y};
}

BOOL CConsoleControl::OnResized(void) {
  Vector2l vOffset;
  guiGetNodePhysicalOffset(vOffset, this);
  // A view that was at the end is moved to the new end; one scrolled up by the user keeps its
  // place. The horizontal offset is kept either way.
  if (cc_bFollowBottom && vOffset.y != BottomOffset(this)) {
    // The node clamps the offset to its last position.
    guiSetNodePhysicalOffset(this, {vOffset.x, 2147483647});
  }
  return CBaseControl::OnResized();
}

BOOL CConsoleControl::PaintContent(CDrawPort *pdp) {
  guiFillBox(pdp, IDENT::FromText("Color.Back_Accent"), nullptr);
  const IDENT idTextColor = IDENT::FromText("Color.Text_Normal");
  if (cc_prccClient == nullptr || !cc_bConnected) {
    // With no client at all the status part stays empty; a client that is not connected supplies
    // its own text.
    const CString strStatus = cc_prccClient != nullptr ? cc_prccClient->GetStatusText() : CString();
    const CString strText = CString("<Client not connected: ") + strStatus + ">";
    guiDrawText(pdp, 0, 0, cc_idFont, strText.Text(), idTextColor, TRUE);
    return TRUE;
  }
  RecomputeShownLines();
  // The clip range in the port's own coordinates.
  const PIX pixClipTop = pdp->dp_pixScissorTop - pdp->dp_pixTop;
  const PIX pixClipBottom = pdp->dp_pixScissorBottom - pdp->dp_pixTop;
  PIX y = 0;
  // Lines can differ in height, so y is summed over every shown line, including those outside the
  // clip range.
  for (INDEX i = 0; i < cc_aiShownLines.Count(); i++) {
    const INDEX iLine = cc_aiShownLines[i];
    CConsoleLine &cl = *cc_apclLines[iLine];
    const PIX pixHeight = cl.cl_slSize.y;
    // A line partly inside the range is drawn too: at y 40 with height 12 it reaches 52, past a
    // clip top of 50.
    if (y + pixHeight >= pixClipTop && y <= pixClipBottom) {
      // Centres the icon on the line: with a height of 14 it starts at y + 7 - 4, three below the
      // line's top.
      guiDrawIcon(pdp, ICON_X, y + pixHeight / 2 - ICON_SIZE / 2, guiGetConsoleIcon(cl.cl_cmtType));
      guiDrawText(pdp, TEXT_X, y, cc_idFont, cl.cl_strLine.Text(), idTextColor, TRUE);
      // Being painted is what makes a line read. The test is needed because MarkRead refuses a
      // line that is already read.
      if (!cl.cl_bRead) MarkRead(iLine);
    }
    y += pixHeight;
  }
  return TRUE;
}

BOOL CConsoleControl::OnMouse(MouseEventType met, const Vector2l &vClientPoint) {
  // The right button switches between all lines and those after the clear mark. The double-click
  // events count as well, so a quick second press is not lost.
  if (met == MET_RMOUSE_DOWN || met == MET_RMOUSE_DOWN2X) {
    cc_bShowAll = !cc_bShowAll;
  } else if (met == MET_MMOUSE_DOWN || met == MET_MMOUSE_DOWN2X) {
    // Hides the present lines without deleting them: with 20 lines the mark becomes 19, and the
    // next line, index 20, is the first one shown.
    cc_iClearMark = cc_apclLines.Count() - 1;
  } else {
    return CBaseControl::OnMouse(met, vClientPoint);
  }
  // The flag and the mark take effect only when the shown list is rebuilt, so the cached one must
  // be given up before the layout.
  InvalidateContent();
  guiInvalidateNodeLayout(this);
  return TRUE;
}

BOOL CConsoleControl::OnTimer(IDENT) {
  // The timer's ident is not looked at: any timer of this control polls the client.
  Poll();
  return TRUE;
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_STRUCT(CConsoleLine, 1)
    MD_MEMBER(BOOL, cl_bRead, 1, 0)
    MD_MEMBER(ConsoleMessageType, cl_cmtType, 2, 0)
    MD_MEMBER(CString, cl_strLine, 3, 0)
    MD_MEMBER(Vector2l, cl_slSize, 4, 0)
  MD_END_CLASS()
  MD_CLASS(IConsoleControl, IBaseControl, 1)
  MD_END_CLASS()
  MD_CLASS(CConsoleControl, CBaseControl, 1)
  MD_END_CLASS()
}
