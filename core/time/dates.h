#pragma once
// Dates: Time values counted from 1970-01-01 00:00:00 UTC, converted from
// calendar fields, DOS date-and-time words and file times.

#include "core/strings/string.h"
#include "core/time/time.h"

// File times count 100-nanosecond units from 1601-01-01 00:00:00 UTC.
SQUAD timGetFileTimeOf1970(void);

// Seconds since 1970 of the calendar fields counted as UTC (Gregorian rule).
// Months past 11 carry into the following years; a month below 0 counts as
// January and days outside the month are not clamped.
SLONG timMakeTime(SLONG slSecond, SLONG slMinute, SLONG slHour, SLONG slDay, SLONG slMonth, SLONG slYearsSince1900);

// Leap years in [slYearFrom, slYearTo) with slYearTo > slYearFrom; negative
// when the years are given the other way round.
SLONG timLeapDaysBetween(SLONG slYearTo, SLONG slYearFrom);

Time timDOSDateTimeToDate(ULONG ulDOSDateTime);
Time timFileTimeToDate(SQUAD llFileTime);

// Moves a UTC date by the local time zone; the fraction is kept.
Time timUTCToLocal(Time tmDate);

// Calendar fields of a date's whole seconds in UTC; all 0 when the runtime
// cannot break the moment.
struct TimCalendar {
  SLONG tc_slYear;   // e.g. 2006
  SLONG tc_slMonth;  // 1..12
  SLONG tc_slDay;    // 1..31
  SLONG tc_slHour;
  SLONG tc_slMinute;
  SLONG tc_slSecond;
};
TimCalendar timBreakDate(Time tmDate);

// "yyyy/mm/dd hh:mm:ss" of the date's whole seconds in UTC.
CString timFormatDateTime(Time tmDate);
// Reads the form above, counted as UTC. FALSE and a date of 0 unless the
// whole text is consumed.
BOOL timParseDateTime(const CHAR *strText, Time &tmDate);
