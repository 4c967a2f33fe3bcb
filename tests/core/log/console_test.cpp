/*
 * Prints through the console and compares what arrives at standard output, in the history, at the
 * line handlers and behind the channel masks. The console is one state for the whole process, so
 * tests that change prefix flags, masks or handlers put them back before they end. The default
 * masks checked further down hold only because of that. PrintOnce runs in a process of its own
 * instead.
 */
#include "core/log/console.h"

#include <gtest/gtest.h>
#include "tests/support/fresh_process.h"

#include <string>
#include <vector>

namespace {

struct HistoryLine {
  ULONG ulType;
  std::string strText;
};

HistoryLine GetLine(INDEX iLine) {
  ULONG ulType = 99;
  CString strText("x");
  conGetHistoryLine(iLine, ulType, strText);
  return HistoryLine{ulType, strText.Text()};
}

// The counter comes in through pv, so one function can be registered for several counters. Each
// counter must outlive its registration.
void ConsoleCountLine(void *pv) { (*static_cast<INDEX *>(pv))++; }

}  // namespace

TEST(ConsoleLines, PiecesTypesAndStandardOutput) {
  // Earlier tests in this process may have left records. After six new ones, this line has moved
  // from index 0 to index 6.
  const HistoryLine hlBefore = GetLine(0);
  testing::internal::CaptureStdout();
  // A newline inside the text ends a record, so this makes two, each with its own prefix.
  conInfo("a\nb");
  conWarning("%1 w\n", 2);
  // Trace and log lines pass neither channel that writes to standard output, but the history keeps
  // them.
  conTrace("hidden\n");
  conLog("logged\n");
  // With no newline the line stays open, and the next error of the same type continues it: one
  // record "err\n" with one prefix.
  conError("e");
  conError("rr\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "INF:  a\nINF:  b\nWRN:  2 w\nERR:  err\n");

  const HistoryLine ahl[] = {GetLine(0), GetLine(1), GetLine(2), GetLine(3), GetLine(4), GetLine(5)};
  EXPECT_EQ(ahl[0].ulType, CMT_ERROR);
  EXPECT_EQ(ahl[0].strText, "err\n");
  EXPECT_EQ(ahl[1].ulType, CMT_LOG);
  EXPECT_EQ(ahl[2].ulType, CMT_TRACE);
  EXPECT_EQ(ahl[2].strText, "hidden\n");
  EXPECT_EQ(ahl[3].ulType, CMT_WARNING);
  EXPECT_EQ(ahl[4].strText, "b\n");
  EXPECT_EQ(ahl[5].ulType, CMT_INFO);
  EXPECT_EQ(ahl[5].strText, "a\n");
  // Six records and no more: the seventh is what was newest before (nothing
  // in a fresh process).
  const HistoryLine hlOut = GetLine(6);
  EXPECT_EQ(hlOut.ulType, hlBefore.ulType);
  EXPECT_EQ(hlOut.strText, hlBefore.strText);
}

TEST(ConsoleLines, PrefixFlagsOfStandardOutput) {
  testing::internal::CaptureStdout();
  // The flag belongs to the channel: information goes through channel 0 and warnings through
  // channel 1, so "WRN:" still appears.
  conDisableChannelPrefix(0);
  conInfo("bare\n");
  conWarning("warned\n");
  conEnableChannelPrefix(0);
  conDisableChannelPrefix(1);
  EXPECT_FALSE(conIsChannelPrefixEnabled(1));
  conInfo("info\n");
  conPrint(0x100, "odd\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "bare\nWRN:  warned\nINF:  info\nodd\n");
  EXPECT_STREQ(conGetTypePrefix(0x100), "???:  ");
  EXPECT_STREQ(conGetTypePrefix(CMT_FATAL), "FTL:  ");
  conEnableChannelPrefix(1);
}

TEST(ConsoleLines, PrintOnce) {
  // What was printed once is kept for the whole process.
  ExpectInFreshProcess([] {
    testing::internal::CaptureStdout();
    conPrintOnce(CMT_INFO, "same %1\n", 1);
    conPrintOnce(CMT_INFO, "SAME 1\n");
    conPrintOnce(CMT_WARNING, "same 1\n");
    for (INDEX i = 0; i < 9; i++) conPrintOnce(CMT_INFO, "other %1\n", i);
    // Printed a second time, because the calls in between made the console forget the first "same
    // 1".
    conPrintOnce(CMT_INFO, "same 1\n");
    const std::string strOut = testing::internal::GetCapturedStdout();
    size_t ct = 0;
    for (size_t i = 0; (i = strOut.find("INF:  same 1\n", i)) != std::string::npos; i++) ct++;
    EXPECT_EQ(ct, 2u);
    // The type counts too: the same text as a warning is no repeat.
    EXPECT_NE(strOut.find("WRN:  same 1\n"), std::string::npos);
  });
}

TEST(ConsoleLines, LineHandlers) {
  INDEX ctA = 0, ctB = 0;
  conAddLineHandler(ConsoleCountLine, &ctA);
  conAddLineHandler(ConsoleCountLine, &ctB);
  // Registering the same pair again adds a second call per line, so ctA grows by two where ctB
  // grows by one.
  conAddLineHandler(ConsoleCountLine, &ctA);
  conLog("one\ntwo");
  EXPECT_EQ(ctA, 2);
  EXPECT_EQ(ctB, 1);
  // A different type first closes the open "two" as a line of its own, then adds this one: ctA
  // goes 2 + 4 = 6 and ctB 1 + 2 = 3.
  conWarning("closes two\n");
  EXPECT_EQ(ctA, 6);
  EXPECT_EQ(ctB, 3);
  // One removal drops both registrations of this pair and leaves the one for ctB.
  conRemoveLineHandler(ConsoleCountLine, &ctA);
  conLog("three\n");
  EXPECT_EQ(ctA, 6);
  EXPECT_EQ(ctB, 4);
  conDisableLineHandlers();
  EXPECT_FALSE(conAreLineHandlersEnabled());
  conLog("four\n");
  EXPECT_EQ(ctB, 4);
  conEnableLineHandlers();
  EXPECT_TRUE(conAreLineHandlersEnabled());
  // The handler holds the address of a local, so it must be gone before the test returns.
  conRemoveLineHandler(ConsoleCountLine, &ctB);
  conLog("five\n");
  EXPECT_EQ(ctB, 4);
}

TEST(ConsoleChannels, MasksAndSavedState) {
  // Each bit lets one message type through. Channel 0 takes only 0x4 and channel 1 leaves out the
  // lowest three bits, so no type prints twice on standard output.
  EXPECT_EQ(conGetChannelMask(0), 0x4u);
  EXPECT_EQ(conGetChannelMask(1), 0xFFFFFFF8u);
  EXPECT_EQ(conGetChannelMask(2), 0xFFFFFFFFu);
  EXPECT_EQ(conGetChannelMask(3), 0xFFFFFFFDu);
  EXPECT_EQ(conGetChannelMask(5), 0xFFFFFFFFu);

  CConsoleState cs;
  cs.SaveAndMute();
  for (INDEX i = 0; i < CON_CHANNELS; i++) EXPECT_EQ(conGetChannelMask(i), 0u);
  EXPECT_FALSE(conAreLineHandlersEnabled());
  testing::internal::CaptureStdout();
  conInfo("muted\n");
  // Brings back this channel alone; the others and the line handlers stay muted until Restore.
  cs.RestoreChannel(0);
  EXPECT_EQ(conGetChannelMask(0), 0x4u);
  EXPECT_EQ(conGetChannelMask(1), 0u);
  conInfo("back\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "INF:  back\n");
  cs.Restore();
  EXPECT_EQ(conGetChannelMask(1), 0xFFFFFFF8u);
  EXPECT_TRUE(conAreLineHandlersEnabled());

  // Channels out of range are refused by the code guard.
  conSetChannelMask(6, 1);
  EXPECT_EQ(conGetChannelMask(-1), 0u);
  conSetChannelMask(2, 0x10);
  EXPECT_EQ(conGetChannelMask(2), 0x10u);
  conSetChannelMask(2, 0xFFFFFFFFu);
}

TEST(ConsoleChannels, DisabledChannelKeepsItsMaskAndReceivesNothing) {
  EXPECT_TRUE(conIsChannelEnabled(0));
  EXPECT_TRUE(conIsChannelEnabled(2));
  testing::internal::CaptureStdout();
  conDisableChannel(0);
  EXPECT_FALSE(conIsChannelEnabled(0));
  // Disabling is kept apart from the mask, so enabling needs no saved value. Text printed
  // meanwhile is lost, not delayed.
  EXPECT_EQ(conGetChannelMask(0), 0x4u);
  conInfo("hidden\n");
  conEnableChannel(0);
  conInfo("shown\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "INF:  shown\n");
  EXPECT_TRUE(conIsChannelEnabled(0));
  EXPECT_FALSE(conIsChannelEnabled(6));
}
