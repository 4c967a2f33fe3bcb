// Plain reads and writes for crash reports: local time, available memory and
// the report file, each with system calls that are safe in a signal handler.

#include "os/os_crash.h"

#include <atomic>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
// Stays 0 until osCaptureTimeZone has run, so times read before that come out as UTC. It is kept
// apart because localtime_r may take locks, which a signal handler must not wait for.
std::atomic<long> os_slZoneOffset{0};  // seconds east of UTC

// Days since 1970-01-01 to the proleptic Gregorian calendar date.
void CivilFromDays(SQUAD slDays, SLONG &slYear, SLONG &slMonth, SLONG &slDay) {
  // Moves the origin to 0000-03-01, so a leap day ends its year. Day 0 becomes 719468: era 4, year
  // 369 of the era, day 306 of the year, which is 1970-01-01.
  slDays += 719468;
  const SQUAD slEra = (slDays >= 0 ? slDays : slDays - 146096) / 146097;
  const SQUAD slDayOfEra = slDays - slEra * 146097;
  const SQUAD slYearOfEra = (slDayOfEra - slDayOfEra / 1460 + slDayOfEra / 36524 - slDayOfEra / 146096) / 365;
  const SQUAD slDayOfYear = slDayOfEra - (365 * slYearOfEra + slYearOfEra / 4 - slYearOfEra / 100);
  // Months count from March as 0, so January and February are 10 and 11 and belong to the next
  // calendar year.
  const SQUAD slMonthIndex = (5 * slDayOfYear + 2) / 153;
  slDay = SLONG(slDayOfYear - (153 * slMonthIndex + 2) / 5 + 1);
  slMonth = SLONG(slMonthIndex < 10 ? slMonthIndex + 3 : slMonthIndex - 9);
  slYear = SLONG(slYearOfEra + slEra * 400 + (slMonth <= 2 ? 1 : 0));
}
}  // namespace

void osCaptureTimeZone(void) {
  time_t t = time(nullptr);
  struct tm tmLocal;
  if (localtime_r(&t, &tmLocal) != nullptr) os_slZoneOffset.store(tmLocal.tm_gmtoff);
}

void osGetLocalTimeSafe(OsLocalTime &olt) {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  SQUAD slSeconds = SQUAD(ts.tv_sec) + os_slZoneOffset.load();
  // Rounds down before 1970 too: second -1 gives day -1 and 86399 seconds into it, 23:59:59.
  SQUAD slDays = slSeconds >= 0 ? slSeconds / 86400 : (slSeconds - 86399) / 86400;
  SQUAD slInDay = slSeconds - slDays * 86400;
  CivilFromDays(slDays, olt.olt_slYear, olt.olt_slMonth, olt.olt_slDay);
  olt.olt_slHour = SLONG(slInDay / 3600);
  olt.olt_slMinute = SLONG(slInDay / 60 % 60);
  olt.olt_slSecond = SLONG(slInDay % 60);
}

UQUAD osGetAvailableMemorySafe(void) {
  int iFile = open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
  if (iFile < 0) return 0;
  char ach[4096];
  size_t ct = 0;
  for (;;) {
    // A read may return only part of the text, so reading goes on until the end, an error or a
    // full buffer, with one byte kept for the terminator.
    ssize_t sl = read(iFile, ach + ct, sizeof(ach) - 1 - ct);
    if (sl <= 0) break;
    ct += size_t(sl);
    if (ct == sizeof(ach) - 1) break;
  }
  close(iFile);
  ach[ct] = 0;
  const char *pch = std::strstr(ach, "MemAvailable:");
  if (pch == nullptr) return 0;
  pch += std::strlen("MemAvailable:");
  while (*pch == ' ') pch++;
  UQUAD uqKB = 0;
  while (*pch >= '0' && *pch <= '9') uqKB = uqKB * 10 + UQUAD(*pch++ - '0');
  return uqKB * 1024;
}

SLONG osOpenReportFile(const char *strFileName) {
  int iFile = open(strFileName, O_WRONLY | O_CREAT | O_APPEND | O_SYNC | O_CLOEXEC, 0644);
  if (iFile < 0) return -1;
  // The lock does not wait: when another open of the file holds it, the caller gets -1 at once.
  // Closing the descriptor releases it.
  if (flock(iFile, LOCK_EX | LOCK_NB) != 0) {
    close(iFile);
    return -1;
  }
  return iFile;
}

SLONG osGetStreamDescriptor(FILE *pfile) { return pfile != nullptr ? SLONG(fileno(pfile)) : -1; }

void osWriteFile(SLONG iFile, const char *pch, size_t ct) {
  while (ct > 0) {
    ssize_t sl = write(iFile, pch, ct);
    if (sl <= 0) return;
    // A write may take fewer bytes than asked, so the rest is sent again from where it stopped.
    pch += sl;
    ct -= size_t(sl);
  }
}

void osCloseFile(SLONG iFile) {
  if (iFile >= 0) close(iFile);
}

void osWriteStdErr(const char *pch, size_t ct) { osWriteFile(2, pch, ct); }
