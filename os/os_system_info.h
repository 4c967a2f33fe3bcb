#pragma once
// Facts about the machine for the start-up report: the operating system, the
// processor, the memory and the disk.

#include "core/types.h"

#include <string>

struct OsVersionInfo {
  std::string ovi_strSystem;   // the kernel's name ("Linux")
  std::string ovi_strRelease;  // its release text ("6.1.0-18-amd64")
  std::string ovi_strVersion;  // its build text
  std::string ovi_strMachine;  // the hardware name ("x86_64")
};
// FALSE with the system's error code in slError when the query fails.
BOOL osGetVersionInfo(OsVersionInfo &ovi, SLONG &slError);

// Processor identification: the four result registers EAX, EBX, ECX, EDX of
// the leaf; FALSE (all zero) when the processor has no such leaf.
BOOL osGetCpuId(ULONG ulLeaf, ULONG aulRegisters[4]);

// The processor's clock in MHz as the kernel reports it (the first "cpu MHz"
// of /proc/cpuinfo, rounded); FALSE when it does not say.
BOOL osGetProcessorMHz(ULONG &ulMHz);

// Total physical memory and total swap space in bytes; FALSE (both 0) when
// they cannot be read.
BOOL osGetMemoryTotals(UQUAD &uqPhysical, UQUAD &uqSwap);

struct OsDiskInfo {
  UQUAD odi_uqBlockSize;  // bytes of one allocation block
  UQUAD odi_uqTotalBlocks;
  UQUAD odi_uqFreeBlocks;  // available to the calling user
  UQUAD odi_uqSerial;      // the file system's identifier
};
// The disk that holds the native path; FALSE when it cannot be queried.
BOOL osGetDiskInfo(const char *strPath, OsDiskInfo &odi);
