/*
 * Converts calendar fields, DOS words, file times and text to and from Time values counted from
 * 1970. Calendar input goes through timMakeTime, which counts days and then seconds, and
 * DateFromSeconds puts the result in the high half of a Time. The way back lets the operating
 * system break the whole seconds into fields. Months count from 0 and years from 1900 inside, so
 * callers with ordinary dates subtract 1 and 1900.
 */
#include "core/time/dates.h"

#include "core/format/print.h"
#include "os/os_time.h"

namespace {
constexpr SLONG SECONDS_PER_DAY = 24 * 60 * 60;
constexpr SQUAD FILETIME_UNITS_PER_SECOND = 10000000;
constexpr SLONG aslMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool IsLeapYear(SQUAD llYear) { return (llYear % 4 == 0 && llYear % 100 != 0) || llYear % 400 == 0; }

// Days from 1970-01-01 to the calendar date, in 64 bits.
SQUAD DaysSince1970(SQUAD llDay, SQUAD llMonth, SQUAD llYearsSince1900) {
  // Month 14 of year 106 becomes month 2, March, of year 107.
  if (llMonth >= 12) {
    llYearsSince1900 += llMonth / 12;
    llMonth %= 12;
  }
  const SQUAD llYear = llYearsSince1900 + 1900;
  // Counts leap days of earlier years only: for 1972 this adds 0, and the loop adds that year's
  // own 29 February once March is reached.
  SQUAD llDays = (llYear - 1970) * 365 + timLeapDaysBetween(SLONG(llYear), 1970);
  for (SQUAD iMonth = 0; iMonth < llMonth; iMonth++) {
    llDays += aslMonthDays[iMonth];
    if (iMonth == 1 && IsLeapYear(llYear)) llDays++;
  }
  // Days of the month start at 1, so 1 January 1970 gives 0.
  return llDays + llDay - 1;
}
}  // namespace

SLONG timLeapDaysBetween(SLONG slA, SLONG slB) {
  // Each rounded-up division counts the multiples below a year. For 2001 and 1970 the differences
  // are 1 for 400, 1 for 100 and 8 for 4, giving 1 - 1 + 8 = 8 leap years.
  return (slA + 399) / 400 - (slB + 399) / 400 - ((slA + 99) / 100 - (slB + 99) / 100) + (slA + 3) / 4 - (slB + 3) / 4;
}

SQUAD timGetFileTimeOf1970(void) {
  // 369 years of 365 days plus 89 leap days make 134774 days.
  const SQUAD llDays = SQUAD(1970 - 1601) * 365 + timLeapDaysBetween(1970, 1601);
  return llDays * SECONDS_PER_DAY * FILETIME_UNITS_PER_SECOND;
}

SLONG timMakeTime(SLONG slSecond, SLONG slMinute, SLONG slHour, SLONG slDay, SLONG slMonth, SLONG slYearsSince1900) {
  const SQUAD llDays = DaysSince1970(slDay, slMonth, slYearsSince1900);
  const SQUAD llSeconds = ((llDays * 24 + slHour) * 60 + slMinute) * 60 + slSecond;
  // Whole seconds of a Time are 32 bits wide; later moments wrap.
  return SLONG(ULONG(UQUAD(llSeconds)));
}

// Shifted as unsigned so that seconds before 1970 keep their sign in the high half.
static Time DateFromSeconds(SLONG slSeconds) { return Time(SQUAD(UQUAD(SQUAD(slSeconds)) << 32)); }

Time timDOSDateTimeToDate(ULONG ul) {
  // The field holds two-second steps: 29 means 58 seconds.
  const SLONG slSecond = SLONG(ul & 0x1F) * 2;
  const SLONG slMinute = SLONG((ul >> 5) & 0x3F);
  const SLONG slHour = SLONG((ul >> 11) & 0x1F);
  const SLONG slDay = SLONG((ul >> 16) & 0x1F);
  const SLONG slMonth = SLONG((ul >> 21) & 0x0F);
  const SLONG slYear = SLONG((ul >> 25) & 0x7F) + 1980;
  return DateFromSeconds(timMakeTime(slSecond, slMinute, slHour, slDay, slMonth - 1, slYear - 1900));
}

Time timFileTimeToDate(SQUAD llFileTime) {
  return timDivideFixed(llFileTime - timGetFileTimeOf1970(), FILETIME_UNITS_PER_SECOND);
}

TimCalendar timBreakDate(Time tmDate) {
  TimCalendar tc = {0, 0, 0, 0, 0, 0};
  OsCalendar oc;
  if (!osBreakUTCTime(timGetWholeSeconds(tmDate), oc)) return tc;
  tc.tc_slYear = oc.oc_slYear + 1900;
  tc.tc_slMonth = oc.oc_slMonth + 1;
  tc.tc_slDay = oc.oc_slDay;
  tc.tc_slHour = oc.oc_slHour;
  tc.tc_slMinute = oc.oc_slMinute;
  tc.tc_slSecond = oc.oc_slSecond;
  return tc;
}

Time timUTCToLocal(Time tmDate) {
  OsCalendar oc;
  if (!osBreakLocalTime(timGetWholeSeconds(tmDate), oc)) return tmDate;
  // The local fields are counted as if they were UTC, which moves the date by the zone's offset.
  const SLONG slLocal =
      timMakeTime(oc.oc_slSecond, oc.oc_slMinute, oc.oc_slHour, oc.oc_slDay, oc.oc_slMonth, oc.oc_slYear);
  // Breaking the date drops the fraction; DateFromSeconds leaves the low 32 bits zero, so OR
  // restores it.
  const SQUAD llFraction = SQUAD(UQUAD(tmDate.value) & 0xFFFFFFFFull);
  return Time(DateFromSeconds(slLocal).value | llFraction);
}

CString timFormatDateTime(Time tmDate) {
  const TimCalendar tc = timBreakDate(tmDate);
  return strPrintF("%1/%2/%3 %4:%5:%6", strFmt(tc.tc_slYear, "04"), strFmt(tc.tc_slMonth, "02"),
                   strFmt(tc.tc_slDay, "02"), strFmt(tc.tc_slHour, "02"), strFmt(tc.tc_slMinute, "02"),
                   strFmt(tc.tc_slSecond, "02"));
}

BOOL timParseDateTime(const CHAR *strText, Time &tmDate) {
  tmDate = Time(0);
  if (strText == nullptr) return FALSE;
  SLONG slYear = 0, slMonth = 0, slDay = 0, slHour = 0, slMinute = 0, slSecond = 0;
  const INDEX ctRead = strScanF(strText, "%1/%2/%3 %4:%5:%6", &slYear, &slMonth, &slDay, &slHour, &slMinute, &slSecond);
  if (ctRead < 0 || ctRead != strLen(strText)) return FALSE;
  tmDate = DateFromSeconds(timMakeTime(slSecond, slMinute, slHour, slDay, slMonth - 1, slYear - 1900));
  return TRUE;
}
