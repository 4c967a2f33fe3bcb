/*
 * Tests the console control against a local server: how lines arrive, are filtered, counted as
 * unread, scrolled and painted, and what termination undoes. Log output reaches the control when
 * Poll runs, so tests poll after logging; others call AddLine or feed a raw reply to OnReply.
 * Shown lines are a derived index list over the stored lines, chosen by type filter, clear mark
 * and the show-all switch. Attaching may itself bring lines, so tests with a client compare
 * against counts taken beforehand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/files/stream.h"
#include "core/handles/handles.h"
#include "core/log/console.h"
#include "engine/rcon/rcon_client.h"
#include "engine/rcon/rcon_records.h"
#include "gui/controls/text/console_control.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/core/drawing/gui_icons.h"
#include "gui/core/gui_loop.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/scheduled_actions.h"
#include "gui/core/drawing/text_measure.h"
#include "tests/gui/controls/control_fixture.h"
#include "tests/gui/controls/text/local_rcon_client.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/console_capture.h"
#include "tests/support/tga_writer.h"

namespace {
// Lowest byte first, whatever the machine's own byte order: 10 becomes the bytes 0A 00 00 00.
std::string Le32(ULONG ul) {
  std::string str;
  for (int i = 0; i < 4; i++) str += char((ul >> (8 * i)) & 0xFF);
  return str;
}

class ConsoleControl : public ControlFixture {
protected:
  void SetUp(void) override {
    ControlFixture::SetUp();
    // The server must exist before Attach makes a client for it, and it outlives the console, as
    // TearDown ends the two in the opposite order.
    cc_plrs = new CLocalRConServer;
    IConsoleControl *pcci = guiCreateControlOfClass<IConsoleControl>(
        Id("Control.Console"), af_pgnRoot, CGNodeRect::FromFixed(0, 0, 300, 100), Id("Console"));
    ASSERT_NE(pcci, nullptr);
    cc_pcc = guiGetTypedImpl<CConsoleControl>(pcci);
    // TearDown goes by this handle and not by cc_pcc, which would dangle if a test's termination
    // had led to the node being freed.
    cc_hcc = hdlPointerToHandle(cc_pcc);
  }
  void TearDown(void) override {
    // The console lets its client go before the server stops.
    CGuiNode *pgn = static_cast<CGuiNode *>(hdlHandleToPointer(cc_hcc));
    // A node that a test already terminated is left alone, so termination does not run twice.
    if (pgn != nullptr && !guiIsNodeTerminated(pgn)) guiTerminateNode(pgn);
    delete cc_plrs;
    ControlFixture::TearDown();
  }
  // The console polling a client of the local server, connected.
  void Attach(FLOAT fTimer = 0.0f) {
    cc_pcc->AttachClient(CLocalRConServer::NewClient(), fTimer);
    // Attaching alone does not connect. The first poll does, and the assert stops the helper if it
    // failed.
    cc_pcc->Poll();
    ASSERT_TRUE(cc_pcc->cc_bConnected);
  }
  // The index of the last line with the text, -1.
  INDEX FindLine(const char *strText) const {
    // The search runs from the end, so the newest of several matching lines is found.
    for (INDEX i = cc_pcc->cc_apclLines.Count() - 1; i >= 0; i--) {
      if (strstr(cc_pcc->cc_apclLines[i]->cl_strLine.Text(), strText) != nullptr) return i;
    }
    return -1;
  }
  BOOL IsShownLine(INDEX iLine) {
    // Brings the list up to date first, since the filter or the clear mark may have changed since
    // it was last computed.
    cc_pcc->RecomputeShownLines();
    for (INDEX i = 0; i < cc_pcc->cc_aiShownLines.Count(); i++) {
      if (cc_pcc->cc_aiShownLines[i] == iLine) return TRUE;
    }
    return FALSE;
  }
  Vector2l Center(void) {
    Box2l box;
    guiGetNodeAbsoluteBox(box, cc_pcc);
    return {(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2};
  }
  // A reply as the client hands it over: the stream stands after the kind.
  void Reply(ULONG ulKind, const std::string &strPayload) {
    CStream strm;
    strm.OpenMemory();
    if (!strPayload.empty()) strm.Write(strPayload.data(), SLONG(strPayload.size()));
    // Writing left the position at the end. Without the rewind, OnReply would find nothing to
    // read.
    strm.SetPos(0);
    CConsoleControl::OnReply(cc_pcc, ulKind, strm);
  }
  static std::string Line(ULONG ulType, const std::string &strText) {
    // The layout is type, length, text, without a closing zero. "counted" gives 4 + 4 + 7 = 15
    // bytes.
    return Le32(ulType) + Le32(ULONG(strText.size())) + strText;
  }

  CLocalRConServer *cc_plrs = nullptr;
  CConsoleControl *cc_pcc = nullptr;
  ULONG cc_hcc = 0;  // weak: a test may terminate the console
};
}  // namespace

TEST_F(ConsoleControl, ALogLineIsStoredUnreadButShownOnlyAfterARightClick) {
  Attach();
  Idle();
  cc_pcc->RecomputeShownLines();
  const Vector2l vBefore = cc_pcc->cc_vContentSize;
  // Taken after attaching, because the client may already have brought log lines of its own.
  const INDEX ctUnread = cc_pcc->GetUnreadCount(CMT_LOG);
  // The line takes the whole way through the server, and the poll below fetches it.
  conLog("a quiet line\n");
  cc_pcc->Poll();
  const INDEX iLine = FindLine("a quiet line");
  ASSERT_GE(iLine, 0);
  EXPECT_EQ(cc_pcc->cc_apclLines[iLine]->cl_cmtType, CMT_LOG);
  EXPECT_FALSE(cc_pcc->cc_apclLines[iLine]->cl_bRead);
  EXPECT_EQ(cc_pcc->GetUnreadCount(CMT_LOG), ctUnread + 1);
  EXPECT_FALSE(IsShownLine(iLine));
  // A filtered line adds nothing to the content size, so it leaves no gap and does not change the
  // scroll range.
  EXPECT_EQ(cc_pcc->cc_vContentSize, vBefore);
  // The right button toggles cc_bShowAll as it goes down; no release is needed.
  Mouse(Center(), MET_RMOUSE_DOWN);
  EXPECT_TRUE(cc_pcc->cc_bShowAll);
  EXPECT_TRUE(IsShownLine(iLine));
  EXPECT_TRUE(IsShownLine(0));
  // Another right click filters again.
  Mouse(Center(), MET_RMOUSE_DOWN);
  EXPECT_FALSE(IsShownLine(iLine));
}

TEST_F(ConsoleControl, AMiddleClickHidesWhatArrivedSoFar) {
  for (INDEX i = 0; i < 10; i++) cc_pcc->AddLine(CMT_INFO, "earlier");
  Mouse(Center(), MET_MMOUSE_DOWN);
  // The mark is the index of the last hidden line. Ten lines have the indices 0 to 9, so it is 9,
  // and the line added later at index 10 is the first one shown.
  EXPECT_EQ(cc_pcc->cc_iClearMark, 9);
  cc_pcc->RecomputeShownLines();
  EXPECT_EQ(cc_pcc->cc_aiShownLines.Count(), 0);
  EXPECT_EQ(cc_pcc->cc_vContentSize, (Vector2l{0, 0}));
  cc_pcc->AddLine(CMT_INFO, "later");
  // AddLine extends the list by itself here, without a call to RecomputeShownLines.
  ASSERT_EQ(cc_pcc->cc_aiShownLines.Count(), 1);
  EXPECT_EQ(cc_pcc->cc_aiShownLines[0], 10);
  Mouse(Center(), MET_RMOUSE_DOWN);
  cc_pcc->RecomputeShownLines();
  // Show-all overrides the clear mark as well as the type filter: the ten hidden lines and the
  // later one make 11. Hidden lines are kept, not deleted.
  EXPECT_EQ(cc_pcc->cc_aiShownLines.Count(), 11);
}

TEST_F(ConsoleControl, AFatalLineHasTheErrorIconAndIsFilteredByDefault) {
  cc_pcc->AddLine(CMT_FATAL, "the end");
  EXPECT_FALSE(IsShownLine(0));
  // Filtering does not count as reading: the line is not shown, yet it stays unread.
  EXPECT_EQ(cc_pcc->GetUnreadCount(CMT_FATAL), 1);
  // Every type that is not one of the five named ones shows the error icon.
  const struct {
    ULONG ulType;
    const char *strIcon;
  } aicon[] = {{CMT_LOG, "Icon.Console.Log"},         {CMT_TRACE, "Icon.Console.Trace"},
               {CMT_INFO, "Icon.Console.Info"},       {CMT_DEBUG, "Icon.Console.Debug"},
               {CMT_WARNING, "Icon.Console.Warning"}, {CMT_ERROR, "Icon.Console.Error"},
               {CMT_FATAL, "Icon.Console.Error"},     {CMT_WARNING | CMT_INFO, "Icon.Console.Error"}};
  // The last case joins two type bits. The value equals none of the named types, so it falls back
  // to the error icon like the fatal one.
  for (const auto &c : aicon) EXPECT_EQ(guiGetConsoleIcon(ConsoleMessageType(c.ulType)), Id(c.strIcon)) << c.ulType;
}

TEST_F(ConsoleControl, ScrollingUpStopsFollowingAndTheBottomResumesIt) {
  Attach();
  // Thirty lines overflow the console, which is 100 pixels high, so there is something to scroll.
  for (INDEX i = 0; i < 30; i++) cc_pcc->AddLine(CMT_INFO, "line");
  Idle();
  Idle();
  Vector2l vOffset;
  guiGetNodePhysicalOffset(vOffset, cc_pcc);
  ASSERT_GT(vOffset.y, 0);
  EXPECT_TRUE(cc_pcc->cc_bFollowBottom);
  // Following ends as soon as the offset leaves the bottom, without waiting for an idle pass.
  guiSetNodePhysicalOffset(cc_pcc, {0, 0});
  EXPECT_FALSE(cc_pcc->cc_bFollowBottom);
  cc_pcc->AddLine(CMT_INFO, "line");
  Idle();
  Idle();
  guiGetNodePhysicalOffset(vOffset, cc_pcc);
  // The new line made the content longer, but a reader who has scrolled up is not moved.
  EXPECT_EQ(vOffset.y, 0);
  // The largest 32-bit value is cut to the scrollable range, which puts the view exactly at the
  // bottom and turns following on again.
  guiSetNodePhysicalOffset(cc_pcc, {0, 2147483647});
  EXPECT_TRUE(cc_pcc->cc_bFollowBottom);
  guiGetNodePhysicalOffset(vOffset, cc_pcc);
  const SLONG slBottom = vOffset.y;
  ASSERT_GT(slBottom, 0);
  cc_pcc->AddLine(CMT_INFO, "line");
  Idle();
  Idle();
  guiGetNodePhysicalOffset(vOffset, cc_pcc);
  // One more line moves the bottom down, and the view goes with it.
  EXPECT_GT(vOffset.y, slBottom);
  EXPECT_TRUE(cc_pcc->cc_bFollowBottom);
}

TEST_F(ConsoleControl, AnErrorLineWithShowOnArrivalAsksToBeShown) {
  // Each added line schedules one action. A second one comes when the line's own type bit is in
  // the mask, so a fatal line does not match a mask holding just the error bit.
  const struct {
    ULONG ulShowOnArrival;
    ConsoleMessageType cmt;
    INDEX ctScheduled;  // the line-added message, and the request to be shown
  } acase[] = {{0, CMT_ERROR, 1}, {CMT_ERROR, CMT_INFO, 1}, {CMT_ERROR, CMT_ERROR, 2}, {CMT_ERROR, CMT_FATAL, 1}};
  for (const auto &c : acase) {
    cc_pcc->cc_ulShowOnArrival = c.ulShowOnArrival;
    Idle();
    // Actions left from the previous case are run first, so the difference counts just what
    // AddLine schedules.
    RunAfterDispatch();
    const INDEX ctBefore = guiCountScheduledActions();
    cc_pcc->AddLine(c.cmt, "news");
    EXPECT_EQ(guiCountScheduledActions() - ctBefore, c.ctScheduled) << c.ulShowOnArrival << " " << c.cmt;
  }
}

TEST_F(ConsoleControl, RepliesOfAnotherKindAddNothing) {
  // The same layout is accepted under the console text kind first. This shows that the replies
  // below are ignored for their kind and not for a damaged payload.
  Reply(RMK_CONSOLE_TEXT, Line(CMT_INFO, "counted"));
  ASSERT_EQ(cc_pcc->cc_apclLines.Count(), 1);
  EXPECT_STREQ(cc_pcc->cc_apclLines[0]->cl_strLine.Text(), "counted");
  for (ULONG ulKind : {ULONG(RMK_POLL), ULONG(RMK_CUSTOM), ULONG(RMK_COMMAND), ULONG(RMK_COMMAND_DONE), 5u}) {
    Reply(ulKind, Line(CMT_INFO, "not a line"));
  }
  EXPECT_EQ(cc_pcc->cc_apclLines.Count(), 1);
}

TEST_F(ConsoleControl, DamagedRepliesAreDroppedWithAWarning) {
  // The two-byte pieces are given with an explicit length, because a zero byte would otherwise end
  // the string. The other cases claim 10 bytes but hold 5, give a length that is negative as a
  // signed 32-bit number, or name a type out of range.
  const struct {
    const char *strCase;
    std::string strPayload;
  } acase[] = {
      {"cut in the type", std::string("\x04\x00", 2)},
      {"cut in the length", Le32(CMT_INFO) + std::string("\x05\x00", 2)},
      {"cut in the text", Le32(CMT_INFO) + Le32(10) + "short"},
      {"a length of 2 GiB", Le32(CMT_INFO) + Le32(0x80000000u) + "text"},
      {"a type above the fatal one", Line(0x80, "text")},
  };
  for (const auto &c : acase) {
    // A new capture for each case, so the single warning expected belongs to this payload.
    CConsoleCapture ccap;
    Reply(RMK_CONSOLE_TEXT, c.strPayload);
    // No part of a damaged reply is kept, not even when its type and length could be read.
    EXPECT_EQ(cc_pcc->cc_apclLines.Count(), 0) << c.strCase;
    EXPECT_EQ(ccap.Count(CMT_WARNING, "Console reply dropped"), 1u) << c.strCase;
  }
}

TEST_F(ConsoleControl, TerminationUndoesTheAttachment) {
  ASSERT_EQ(CLocalRConServer::CountSessions(), 0);
  Attach(0.05f);
  EXPECT_EQ(CLocalRConServer::CountSessions(), 1);
  // The same callback is registered for idle time and for painting, so both registrations have to
  // be removed on termination.
  EXPECT_EQ(guiCountIdleCallbacks(&CConsoleControl::PollCallback, cc_pcc), 1);
  EXPECT_EQ(guiCountPaintCallbacks(&CConsoleControl::PollCallback, cc_pcc), 1);
  ASSERT_EQ(cc_pcc->cc_prccClient->rcc_apcbCallbacks.Count(), 1);
  // Gives termination a line to clear; the count is checked to be 0 afterwards.
  cc_pcc->AddLine(CMT_INFO, "gone with the client");
  guiTerminateNode(cc_pcc);
  EXPECT_EQ(guiCountIdleCallbacks(&CConsoleControl::PollCallback, cc_pcc), 0);
  EXPECT_EQ(guiCountPaintCallbacks(&CConsoleControl::PollCallback, cc_pcc), 0);
  EXPECT_EQ(cc_pcc->cc_prccClient, nullptr);
  EXPECT_FALSE(cc_pcc->cc_bConnected);
  EXPECT_EQ(cc_pcc->cc_apclLines.Count(), 0);
  // -1 means that nothing is hidden. A mark left from the old lines would hide the first lines
  // stored later.
  EXPECT_EQ(cc_pcc->cc_iClearMark, -1);
  // The protocol went with the client: the server lost its session.
  EXPECT_EQ(CLocalRConServer::CountSessions(), 0);
}

namespace {
class ConsoleControlPicture : public ConsoleControl {
protected:
  // A sheet of our own for the six icons, at the places the skin's sheet
  // has them. The type registered its icons once per process, from a sheet
  // these tests cannot reach, and a name's first record wins: they go first.
  void RegisterIconSheet(void) {
    // The first record of a name wins, so the registered icons are freed before the names are
    // given new places.
    guiFreeIcons();
    // 48 by 8 pixels hold six icons of 8 by 8 side by side. They share one colour that differs
    // from the text and the background, so the pixel checks tell where an icon lies.
    af_tt.WriteFile("ConsoleIcons.tga", tgaEncode(std::vector<uint32_t>(48 * 8, 0xFF00F000u), 48, 8, 32, TGA_TOP_LEFT, false));
    const char *astrIcon[] = {"Icon.Console.Info",  "Icon.Console.Warning", "Icon.Console.Error",
                              "Icon.Console.Log",   "Icon.Console.Debug",   "Icon.Console.Trace"};
    for (int i = 0; i < 6; i++) {
      // The place in the name list sets the left edge: the sixth name, with i = 5, covers columns
      // 40 to 47.
      guiRegisterIcon(Id(astrIcon[i]), ("$" + af_tt.Path("ConsoleIcons.tga")).c_str(), 8 * i, 0, 8, 8);
    }
  }
};
}  // namespace

TEST_F(ConsoleControlPicture, EachLineShowsItsTypesIconBeforeItsText) {
  OpenCanvas(300, 100);
  RegisterIconSheet();
  SetColor("Color.Text_Normal", 0xFF010203u);
  SetColor("Color.Back_Accent", 0xFF404040u);
  Attach();
  const struct {
    ConsoleMessageType cmt;
    INDEX iCell;
  } aline[] = {{CMT_INFO, 0}, {CMT_WARNING, 1}, {CMT_ERROR, 2}, {CMT_LOG, 3}, {CMT_DEBUG, 4}, {CMT_TRACE, 5}};
  // Only these lines, of every type: what the client brought so far is
  // hidden as a middle click hides it.
  const INDEX iFirst = cc_pcc->cc_apclLines.Count();
  // Hides the lines up to iFirst - 1, so painting starts with the six test lines at y = 0. With no
  // earlier lines the mark is -1 and hides nothing.
  cc_pcc->cc_iClearMark = iFirst - 1;
  cc_pcc->cc_ulTypeFilter = CMT_LOG | CMT_TRACE | CMT_INFO | CMT_DEBUG | CMT_WARNING | CMT_ERROR | CMT_FATAL;
  // The mark and the filter were set directly in the fields, so the control has to be told that
  // its list of shown lines is out of date.
  cc_pcc->InvalidateContent();
  for (const auto &l : aline) cc_pcc->AddLine(l.cmt, "HH");
  cc_pcc->PaintContent(cf_pdp);
  const PIX h = guiGetTextExtent("HH", cc_pcc->cc_idFont).y;
  // The line must be taller than the 8-pixel icon, or the icon would reach into neighbouring lines
  // and the edge checks below would not hold.
  ASSERT_GT(h, 8);
  PIX y = 0;
  for (const auto &l : aline) {
    // Centres the icon in the line: with h = 14 the top is y + 7 - 4 = y + 3.
    const PIX yIcon = y + h / 2 - 4;
    // The icon covers 8 by 8 pixels from (2, y + h/2 - 4).
    EXPECT_NE(At(2, yIcon), 0xFF404040u) << l.cmt;
    // The far corner of the icon is column 2 + 7 = 9 and row yIcon + 7. Columns 1 and 10, just
    // outside, must still show the background.
    EXPECT_NE(At(9, yIcon + 7), 0xFF404040u) << l.cmt;
    EXPECT_EQ(At(1, yIcon), 0xFF404040u) << l.cmt;
    EXPECT_EQ(At(10, yIcon), 0xFF404040u) << l.cmt;
    // With h = 9 the first icon begins at 4 - 4 = 0, and there is no pixel row above it to look
    // at.
    if (yIcon > 0) {
      EXPECT_EQ(At(5, yIcon - 1), 0xFF404040u) << l.cmt;
    }
    const Box2l boxText = {12, y, 300, y + h};
    const Box2l boxGap = {10, y, 12, y + h};
    EXPECT_GT(CountColor(0xFF010203u, &boxText), 0) << l.cmt;
    // Columns 10 and 11 separate the icon from the text, which starts at column 12.
    EXPECT_EQ(CountColor(0xFF010203u, &boxGap), 0) << l.cmt;
    y += h;
  }
  // Painted lines are read.
  for (INDEX i = iFirst; i < cc_pcc->cc_apclLines.Count(); i++) EXPECT_TRUE(cc_pcc->cc_apclLines[i]->cl_bRead);
}

TEST_F(ConsoleControlPicture, WithoutAClientTheStatusLineSaysSo) {
  OpenCanvas(300, 100);
  SetColor("Color.Text_Normal", 0xFF010203u);
  SetColor("Color.Back_Accent", 0xFF404040u);
  // No client was attached, so the status line is what gets painted.
  cc_pcc->PaintContent(cf_pdp);
  // Nothing follows the colon because no client has supplied a text for that place.
  const Vector2l vText = guiGetTextExtent("<Client not connected: >", cc_pcc->cc_idFont);
  const Box2l boxText = {0, 0, vText.x, vText.y};
  const INDEX ctText = CountColor(0xFF010203u, &boxText);
  EXPECT_GT(ctText, 0);
  // The count over the whole canvas equals the count inside the text's box, so nothing else is
  // written in the text colour.
  EXPECT_EQ(CountColor(0xFF010203u), ctText);
  // Its first glyph starts at the left edge, not after an icon column.
  PIX xLeftmost = 300;
  for (PIX y = 0; y < vText.y; y++) {
    for (PIX x = 0; x < 300; x++) {
      // Anything that is not background counts, so blended glyph edges and a stray icon would be
      // found too.
      if (At(x, y) != 0xFF404040u) xLeftmost = std::min(xLeftmost, x);
    }
  }
  // Text after an icon starts at column 12, so a limit of 4 tells the two layouts apart.
  EXPECT_LT(xLeftmost, 4);
  // The corner farthest from the text shows that the background fills the canvas even with no
  // lines.
  EXPECT_EQ(At(299, 99), 0xFF404040u);
}

namespace {
class ConsoleReattach : public ConsoleControl {};
}  // namespace

TEST_F(ConsoleReattach, AClientAttachedAgainCountsItsLinesUnread) {
  Attach();
  cc_pcc->AddLine(CMT_WARNING, "before the detach");
  cc_pcc->Disconnect();
  // Makes a second client on the same console, whose unread counting must work as it did with the
  // first.
  Attach();
  // Whatever the new client passed on so far is counted too.
  const INDEX ctWarnings = cc_pcc->GetUnreadCount(CMT_WARNING);
  const INDEX ctErrors = cc_pcc->GetUnreadCount(CMT_ERROR);
  // Counts from here on, so guards hit during detaching or attaching are not included.
  CCodeGuardCounter cgc;
  cc_pcc->AddLine(CMT_WARNING, "a warning after");
  cc_pcc->AddLine(CMT_ERROR, "an error after");
  EXPECT_EQ(cgc.Count(), 0);
  // Each type has its own count: one warning and one error raise each by one.
  EXPECT_EQ(cc_pcc->GetUnreadCount(CMT_WARNING), ctWarnings + 1);
  EXPECT_EQ(cc_pcc->GetUnreadCount(CMT_ERROR), ctErrors + 1);
  // Painting a line reads it, and its count follows.
  const INDEX iLine = FindLine("a warning after");
  ASSERT_GE(iLine, 0);
  // Called directly in place of painting, so no canvas is needed.
  cc_pcc->MarkRead(iLine);
  EXPECT_EQ(cgc.Count(), 0);
  // Back to the value from before the line was added: reading takes off exactly one, and the other
  // warnings stay unread.
  EXPECT_EQ(cc_pcc->GetUnreadCount(CMT_WARNING), ctWarnings);
}
