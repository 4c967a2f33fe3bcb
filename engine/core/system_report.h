#pragma once
// The report of the machine that engine start-up logs: operating system,
// processor, memory and disk. The facts are written once and, apart from the
// console variables, only logged.

#include "core/strings/string.h"
#include "core/types.h"

// Console variables, in MB (the serial is the disk's file-system identifier).
extern INDEX sys_iRAMPhys;
extern INDEX sys_iRAMSwap;
extern INDEX sys_iHDDSize;
extern INDEX sys_iHDDFree;
extern INDEX sys_iHDDMisc;

struct EngSystemFacts {
  // Operating system: the kernel's name, its release as numbers and its
  // build text.
  CString sf_strOSType;
  BOOL sf_bIsNT = FALSE;  // never set here: this system does not run on that family
  SLONG sf_slOSMajor = 0;
  SLONG sf_slOSMinor = 0;
  SLONG sf_slOSBuild = 0;
  CString sf_strOSMisc;
  // Processor.
  CString sf_strCPUVendor;
  SLONG sf_slCPUType = 0;
  SLONG sf_slCPUFamily = 0;
  SLONG sf_slCPUModel = 0;
  SLONG sf_slCPUStepping = 0;
  BOOL sf_bMMX = FALSE;
  BOOL sf_bSSE = FALSE;
  BOOL sf_bCMOV = FALSE;
  SLONG sf_slCPUMHz = 0;
  // Set to empty by start-up; nothing reads them.
  CString sf_strExtra0;
  CString sf_strExtra1;
};
// Waits for a processor clock that is still being measured.
const EngSystemFacts &engGetSystemFacts(void);

// Queries and logs the operating system's name and version; an ERR line
// when the query fails.
void engExamineOS(void);
// Identifies and logs the processor; any exception is logged and start-up
// goes on. While the processor clock is measured, the log holds its line and
// everything after it until the clock is known.
void engDetectCPU(void);
// Stores the memory totals in sys_iRAMPhys and sys_iRAMSwap.
void engMeasureMemory(void);
// Stores the size, free space and identifier of the disk holding the
// executable in sys_iHDDSize, sys_iHDDFree and sys_iHDDMisc.
void engMeasureDisk(void);
// Empties the two unused texts.
void engClearExtraFacts(void);

// The pieces, for tests: the release numbers of a release text
// ("6.1.0-18-amd64" gives 6, 1, 0); the fields of the processor's signature
// word; the MB of a byte count.
void engParseOSRelease(const char *strRelease, SLONG &slMajor, SLONG &slMinor, SLONG &slBuild);
void engDecodeCPUSignature(ULONG ulSignature, SLONG &slType, SLONG &slFamily, SLONG &slModel, SLONG &slStepping);
INDEX engBytesToMB(UQUAD uqBytes);
