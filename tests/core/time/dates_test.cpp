/*
 * Checks conversions between calendar fields, packed DOS dates, file times and the engine's Time
 * value. Time is fixed point: whole seconds since 1970 in the upper 32 bits and the fraction in
 * the lower 32. Most results are broken back into fields and compared as text, so a failure shows
 * a readable date.
 */
#include "core/time/dates.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {
std::string Text(const TimCalendar &tc) {
  char ach[64];
  std::snprintf(ach, sizeof(ach), "%04d/%02d/%02d %02d:%02d:%02d", tc.tc_slYear, tc.tc_slMonth, tc.tc_slDay,
                tc.tc_slHour, tc.tc_slMinute, tc.tc_slSecond);
  return ach;
}

// Packs the fields without range checks. Seconds are stored in units of two, so an odd second is
// lost: 5 becomes 2 and reads back as 4.
ULONG DOSDateTime(ULONG ulYear, ULONG ulMonth, ULONG ulDay, ULONG ulHour, ULONG ulMinute, ULONG ulSecond) {
  return ((ulYear - 1980) << 25) | (ulMonth << 21) | (ulDay << 16) | (ulHour << 11) | (ulMinute << 5) | (ulSecond / 2);
}
}  // namespace

TEST(DatesCalendar, MakeTime) {
  // Months count from 0 and years from 1900, so 2 and 106 mean March 2006. Results are 32-bit
  // signed, which is why the date in 2100 is expected 4294967296 lower.
  struct Case {
    SLONG sec, min, hour, day, month, year;
    SLONG slExpected;
  } const acases[] = {
      {0, 0, 0, 1, 0, 70, 0},
      {1, 5, 9, 7, 2, 106, 1141722301},                  // 2006-03-07 09:05:01
      {0, 0, 0, 29, 1, 100, 951782400},                  // 2000-02-29, a leap day of a century year
      {0, 0, 0, 1, 2, 200, 4107542400u - 4294967296LL},  // 2100-03-01 wraps past 2038
      {0, 0, 0, 1, 12, 70, 31536000},                    // month 12 is January of the next year
      {0, 0, 0, 0, 0, 80, 315446400},                    // day 0 is the day before the first
      {59, 59, 23, 31, 11, 69, -1},                      // 1969-12-31 23:59:59
  };
  for (const Case &c : acases) {
    EXPECT_EQ(timMakeTime(c.sec, c.min, c.hour, c.day, c.month, c.year), c.slExpected)
        << c.year + 1900 << "-" << c.month + 1 << "-" << c.day;
  }
}

TEST(DatesCalendar, LeapDays) {
  // The later year comes first and is itself left out: 1972 and 1976 count, 1980 does not.
  EXPECT_EQ(timLeapDaysBetween(1980, 1970), 2);
  EXPECT_EQ(timLeapDaysBetween(2001, 1970), 8);   // 2000 counts
  EXPECT_EQ(timLeapDaysBetween(2101, 2001), 24);  // 2100 does not
}

TEST(DatesDOS, ToDate) {
  struct Case {
    ULONG ulDOS;
    const char *strDate;
  } const acases[] = {
      {0, "1979/12/31 00:00:00"},
      {DOSDateTime(2006, 3, 7, 9, 5, 2), "2006/03/07 09:05:02"},
      {DOSDateTime(1980, 1, 1, 0, 0, 0), "1980/01/01 00:00:00"},
      {DOSDateTime(2024, 2, 29, 23, 59, 58), "2024/02/29 23:59:58"},
      // Fields out of range are not clamped: 25:61:62 runs into the next day.
      {DOSDateTime(2000, 12, 31, 25, 61, 62), "2001/01/01 02:02:02"},
  };
  // In the overflowing case, 25 hours give 01:00 the next day, 61 minutes make it 02:01 and 62
  // seconds 02:02:02.
  for (const Case &c : acases) {
    const Time tm = timDOSDateTimeToDate(c.ulDOS);
    EXPECT_EQ(Text(timBreakDate(tm)), c.strDate) << std::hex << c.ulDOS;
    // DOS times have no fraction, so the lower half must stay zero.
    EXPECT_EQ(tm.value & 0xFFFFFFFF, 0);
  }
}

TEST(DatesFileTime, ToDate) {
  const SQUAD llEpoch = timGetFileTimeOf1970();
  EXPECT_EQ(llEpoch, 116444736000000000LL);
  EXPECT_EQ(timFileTimeToDate(llEpoch).value, 0);
  // File times count units of 100 nanoseconds, so 15000000 of them are 1.5 seconds.
  EXPECT_EQ(timFileTimeToDate(llEpoch + 15000000).value, Time::FromSeconds(1.5f).value);
  EXPECT_EQ(Text(timBreakDate(timFileTimeToDate(llEpoch + 1141722301LL * 10000000))), "2006/03/07 09:05:01");
}

TEST(DatesCalendar, BreakDateOfZero) { EXPECT_EQ(Text(timBreakDate(Time(0))), "1970/01/01 00:00:00"); }

TEST(DatesLocal, UTCToLocalKeepsFraction) {
  // Five hours west of UTC, without daylight saving time.
  setenv("TZ", "XST5", 1);
  // Makes the C library take up the changed TZ before the conversion.
  tzset();
  // One day after the epoch plus half a second; the shift may change only the upper half, to 86400
  // - 18000 = 68400.
  const Time tmDate(SQUAD(86400) << 32 | 0x80000000);
  const Time tmLocal = timUTCToLocal(tmDate);
  EXPECT_EQ(timGetWholeSeconds(tmLocal), 86400 - 5 * 3600);
  EXPECT_EQ(tmLocal.value & 0xFFFFFFFF, 0x80000000);
}
