#include "core/log/console.h"
#include "core/time/calibration.h"
#include "core/time/dates.h"
#include "core/time/tick_handlers.h"
#include "core/time/timer.h"
#include "os/os_time.h"

#include <gtest/gtest.h>
#include "tests/support/scoped_channel_mask.h"

#include <atomic>
#include <thread>

TEST(TimerInit, WithoutProcessorClock) {
  timUseProcessorClock(FALSE);
  CScopedChannelMask scm(0, CMT_LOG);
  testing::internal::CaptureStdout();
  timInitTimer();
  const std::string strOut = testing::internal::GetCapturedStdout();
  EXPECT_NE(strOut.find("Initializing timer.\n"), std::string::npos);
  EXPECT_NE(strOut.find("Timestamp: "), std::string::npos);
  EXPECT_EQ(timGetProcessorClock(), 1000000000);

  // Every run starts between 100,000,000 and 200,000,000 seconds.
  const Time tmNow = timGetCurrentTime();
  EXPECT_GE(timGetWholeSeconds(tmNow), 100000000);
  EXPECT_LE(timGetWholeSeconds(tmNow), 200000000 + 1000000);
  EXPECT_GE(timGetCurrentTime().value, tmNow.value);
  // The recalibration handler is registered and runs: ticking corrects the
  // unmeasured clock towards the time-stamp counter's own rate, wherever that
  // rate is plainly not the unmeasured one.
  const SQUAD llCounterStart = osGetCounter();
  const UQUAD ullStampStart = osReadTimeStampCounter();
  for (INDEX i = 0; i < 4 * CClockCalibration::CC_RATIOS; i++) timCallTickHandlers();
  const SQUAD llRate = timClockFromIntervals(osReadTimeStampCounter() - ullStampStart, osGetCounter() - llCounterStart,
                                             OS_COUNTER_FREQUENCY);
  if (llRate < 900000000 || llRate > 1100000000) {
    EXPECT_NE(timGetProcessorClock(), 1000000000) << llRate;
  }
}

TEST(TimerInit, MeasuresProcessorClock) {
  timUseProcessorClock(TRUE);
  testing::internal::CaptureStdout();
  timInitTimer();
  testing::internal::GetCapturedStdout();
  EXPECT_GT(timGetProcessorClock(), 10000000);
}

namespace {
std::atomic<INDEX> tim_ctKnownCalls{0};
std::atomic<bool> tim_bKnownOnCaller{false};
std::thread::id tim_idCaller;
void CountKnown(void) {
  tim_bKnownOnCaller = std::this_thread::get_id() == tim_idCaller;
  tim_ctKnownCalls++;
}
}  // namespace

TEST(TimerClockMeasurement, EndsOnAThreadOfItsOwnAndTellsWhenKnown) {
  timUseProcessorClock(TRUE);
  testing::internal::CaptureStdout();
  // A later initialisation measures afresh: a sixteenth of a second at least.
  timInitTimer();
  timInitTimer();
  testing::internal::GetCapturedStdout();
  tim_idCaller = std::this_thread::get_id();
  tim_ctKnownCalls = 0;
  const BOOL bKnownEarly = timIsProcessorClockKnown();
  timCallWhenProcessorClockKnown(CountKnown);
  const SQUAD llClock = timGetProcessorClock();
  EXPECT_GT(llClock, 10000000);
  EXPECT_TRUE(timIsProcessorClockKnown());
  while (tim_ctKnownCalls.load() == 0) std::this_thread::yield();
  if (!bKnownEarly) {
    EXPECT_FALSE(tim_bKnownOnCaller.load());
  }
  // Once known, the function is called at once, here.
  timCallWhenProcessorClockKnown(CountKnown);
  EXPECT_EQ(tim_ctKnownCalls.load(), 2);
  EXPECT_TRUE(tim_bKnownOnCaller.load());
  EXPECT_EQ(timGetProcessorClock(), llClock);
}

TEST(TimerClockMeasurement, TickDoesNotWaitForTheMeasurement) {
  timUseProcessorClock(TRUE);
  // Whether a tick waited shows in the clock being known right after it; a
  // measurement that ended before the tick proves nothing and is started
  // again.
  BOOL bTickedWhileMeasuring = FALSE;
  for (INDEX iTry = 0; iTry < 5 && !bTickedWhileMeasuring; iTry++) {
    testing::internal::CaptureStdout();
    timInitTimer();
    testing::internal::GetCapturedStdout();
    if (timIsProcessorClockKnown()) continue;
    timCallTickHandlers();
    bTickedWhileMeasuring = !timIsProcessorClockKnown();
  }
  EXPECT_TRUE(bTickedWhileMeasuring);
  EXPECT_GT(timGetProcessorClock(), 10000000);
}

TEST(TimerCounter, ToSeconds) {
  EXPECT_EQ(timCounterToSeconds(1000000000), 1.0);
  EXPECT_EQ(timCounterToSeconds(250000000), 0.25);
  EXPECT_GE(timGetCounter(), 0);
  // The date of now lies after the time this was written.
  EXPECT_GT(timGetWholeSeconds(timGetWallClockTime()), 1700000000);
}

TEST(TimerCalibration, CorrectsAfterTenDisagreements) {
  struct Case {
    UQUAD ullStampStep;
    SQUAD llCounterStep;
    SQUAD llClockAfter;
  } const acases[] = {
      {100000000, 100000000, 1000000000},   // agrees: unchanged
      {200000000, 100000000, 2000000000},   // twice as fast: corrected
      {500000000, 2000000000, 1000000000},  // intervals over a second are ignored
  };
  for (const Case &c : acases) {
    CClockCalibration cc;
    SQUAD llClock = 1000000000;
    UQUAD ullStamp = 5000;
    SQUAD llCounter = 5000000000LL;
    cc.Step(ullStamp, llCounter, 1000000000, llClock);  // over a second since 0: only primes
    for (int i = 0; i < CClockCalibration::CC_RATIOS; i++) {
      EXPECT_EQ(llClock, 1000000000);
      ullStamp += c.ullStampStep;
      llCounter += c.llCounterStep;
      cc.Step(ullStamp, llCounter, 1000000000, llClock);
    }
    EXPECT_EQ(llClock, c.llClockAfter) << c.ullStampStep;
  }
  // A stamp that did not advance changes nothing.
  CClockCalibration cc;
  SQUAD llClock = 7;
  cc.Step(0, 100, 1000000000, llClock);
  EXPECT_EQ(cc.cc_llLastCounter, 0);
}

TEST(TimerCalibration, Agreement) {
  EXPECT_TRUE(timClockAgrees(1000000000, 1000000000));
  EXPECT_TRUE(timClockAgrees(1004000000, 1000000000));
  EXPECT_FALSE(timClockAgrees(1006000000, 1000000000));
  EXPECT_FALSE(timClockAgrees(3000000000, 1));
  EXPECT_EQ(timClockFromIntervals(3000000000ull * 8, 8000000000LL, 1000000000), 3000000000LL);
  EXPECT_EQ(timClockFromIntervals(5, 0, 1000000000), 0);
}

namespace {
std::string strCalls;
void Record(void *pv) { strCalls += static_cast<const char *>(pv); }
void Other(void *pv) { strCalls += std::string("o") + static_cast<const char *>(pv); }
char achA[] = "a", achB[] = "b";
}  // namespace

TEST(TimerTickHandlers, AddRemoveInOrder) {
  timAddTickHandler(Record, achA);
  timAddTickHandler(Record, achB);
  timAddTickHandler(Other, achA);
  timAddTickHandler(Record, achA);
  timCallTickHandlers();
  EXPECT_EQ(strCalls, "aboaa");

  strCalls.clear();
  timRemoveTickHandler(Record, achA);  // the first equal pair only
  timRemoveTickHandler(Other, achB);   // not in the list: no change
  timCallTickHandlers();
  EXPECT_EQ(strCalls, "boaa");

  strCalls.clear();
  timRemoveTickHandler(Record, achA);
  timRemoveTickHandler(Record, achB);
  timRemoveTickHandler(Other, achA);
  timCallTickHandlers();
  EXPECT_EQ(strCalls, "");
}

TEST(DatesText, FormatAndParse) {
  EXPECT_STREQ(timFormatDateTime(Time(0)).Text(), "1970/01/01 00:00:00");
  EXPECT_STREQ(timFormatDateTime(timDOSDateTimeToDate(0)).Text(), "1979/12/31 00:00:00");

  Time tm(5);
  EXPECT_TRUE(timParseDateTime("2006/03/07 09:05:01", tm));
  EXPECT_EQ(tm.value, SQUAD(1141722301) << 32);
  EXPECT_STREQ(timFormatDateTime(tm).Text(), "2006/03/07 09:05:01");
  // A text that ends early leaves the later fields at 0.
  EXPECT_TRUE(timParseDateTime("2006/03/07", tm));
  EXPECT_STREQ(timFormatDateTime(tm).Text(), "2006/03/07 00:00:00");

  struct Case {
    const char *strText;
  } const acasesRejected[] = {{"2006/03/07 09:05:01 "}, {"2006/03/07 09:05:01x"}, {"x2006/03/07 09:05:01"}};
  for (const Case &c : acasesRejected) {
    tm = Time(5);
    EXPECT_FALSE(timParseDateTime(c.strText, tm)) << c.strText;
    EXPECT_EQ(tm.value, 0);
  }
}
