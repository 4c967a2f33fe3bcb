/*
 * Gathers facts about the machine from uname, the CPUID instruction, two text files of /proc and
 * statvfs. The queries share no state and can be called in any order. A failed query leaves none
 * of the caller's old values in its outputs.
 */
#include "os/os_system_info.h"

#include <cpuid.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

BOOL osGetVersionInfo(OsVersionInfo &ovi, SLONG &slError) {
  ovi = OsVersionInfo();
  slError = 0;
  struct utsname un;
  if (uname(&un) != 0) {
    slError = errno;
    return FALSE;
  }
  ovi.ovi_strSystem = un.sysname;
  ovi.ovi_strRelease = un.release;
  ovi.ovi_strVersion = un.version;
  ovi.ovi_strMachine = un.machine;
  return TRUE;
}

BOOL osGetCpuId(ULONG ulLeaf, ULONG aulRegisters[4]) {
  unsigned int a = 0, b = 0, c = 0, d = 0;
  // __get_cpuid first checks the leaf against the highest one the processor supports and leaves
  // the variables alone when it lies beyond, so the zeros set above are what the caller gets.
  const BOOL bDone = __get_cpuid(ulLeaf, &a, &b, &c, &d) != 0;
  aulRegisters[0] = a;
  aulRegisters[1] = b;
  aulRegisters[2] = c;
  aulRegisters[3] = d;
  return bDone;
}

namespace {
// Bytes read at a time from a file of /proc: a whole small one in one read.
constexpr size_t PROC_READ_BUFFER = 8192;
}  // namespace

BOOL osGetProcessorMHz(ULONG &ulMHz) {
  ulMHz = 0;
  FILE *pf = std::fopen("/proc/cpuinfo", "r");
  if (pf == nullptr) return FALSE;
  // A buffer of our own: the stream's would first look at the file to size
  // itself, a system call, and then read a kilobyte at a time.
  char achBuffer[PROC_READ_BUFFER];
  // Must come before the first read of the stream, and the buffer must live until fclose.
  std::setvbuf(pf, achBuffer, _IOFBF, sizeof(achBuffer));
  char achLine[256];
  double dMHz = 0.0;
  BOOL bFound = FALSE;
  while (!bFound && std::fgets(achLine, sizeof(achLine), pf) != nullptr) {
    // A blank in the format matches any run of white space, tabs included, so "cpu MHz\t\t:
    // 2893.437" gives 2893.437.
    bFound = std::sscanf(achLine, "cpu MHz : %lf", &dMHz) == 1;
  }
  std::fclose(pf);
  // Put as a negated range so that a NaN, which fails every comparison, is refused too.
  if (!bFound || !(dMHz >= 1.0 && dMHz < 1.0e6)) return FALSE;
  // Rounds to the nearest: 2893.437 becomes 2893, 2893.6 becomes 2894.
  ulMHz = ULONG(dMHz + 0.5);
  return TRUE;
}

BOOL osGetMemoryTotals(UQUAD &uqPhysical, UQUAD &uqSwap) {
  uqPhysical = 0;
  uqSwap = 0;
  FILE *pf = std::fopen("/proc/meminfo", "r");
  if (pf == nullptr) return FALSE;
  char achBuffer[PROC_READ_BUFFER];
  std::setvbuf(pf, achBuffer, _IOFBF, sizeof(achBuffer));
  BOOL bPhysical = FALSE;
  BOOL bSwap = FALSE;
  char achLine[256];
  while (std::fgets(achLine, sizeof(achLine), pf) != nullptr) {
    unsigned long long ullKB = 0;
    if (std::sscanf(achLine, "MemTotal: %llu kB", &ullKB) == 1) {
      // The kernel counts in units of 1024 bytes: 2048 kB gives 2097152.
      uqPhysical = UQUAD(ullKB) * 1024;
      bPhysical = TRUE;
    } else if (std::sscanf(achLine, "SwapTotal: %llu kB", &ullKB) == 1) {
      uqSwap = UQUAD(ullKB) * 1024;
      // A flag of its own, because a machine without swap reports a valid 0.
      bSwap = TRUE;
    }
  }
  std::fclose(pf);
  return bPhysical && bSwap;
}

BOOL osGetDiskInfo(const char *strPath, OsDiskInfo &odi) {
  odi = OsDiskInfo();
  if (strPath == nullptr || strPath[0] == 0) return FALSE;
  struct statvfs sv;
  if (statvfs(strPath, &sv) != 0) return FALSE;
  // statvfs counts blocks in units of f_frsize; f_bsize stands in only when that is 0. A size of
  // 4096 with 262144 blocks makes 1 GiB.
  odi.odi_uqBlockSize = sv.f_frsize != 0 ? UQUAD(sv.f_frsize) : UQUAD(sv.f_bsize);
  odi.odi_uqTotalBlocks = UQUAD(sv.f_blocks);
  odi.odi_uqFreeBlocks = UQUAD(sv.f_bavail);
  odi.odi_uqSerial = UQUAD(sv.f_fsid);
  return TRUE;
}
