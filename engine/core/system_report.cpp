#include "engine/core/system_report.h"

#include <cstdio>
#include <cstring>

#include "core/errors/error_codes.h"
#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/log/console_hold.h"
#include "core/meta/types/declare.h"
#include "core/modules/app_run.h"
#include "core/time/dates.h"
#include "core/time/timer.h"
#include "os/os_system_info.h"

INDEX sys_iRAMPhys = 0;
INDEX sys_iRAMSwap = 0;
INDEX sys_iHDDSize = 0;
INDEX sys_iHDDFree = 0;
INDEX sys_iHDDMisc = 0;

namespace {
EngSystemFacts eng_sfFacts;

const char *YesNo(BOOL b) { return b ? strTranslate("ZODUEngine.CPUYes=Yes") : strTranslate("ZODUEngine.CPUNO=No"); }

// The clock line of the processor's report, with the fact it shows: written
// when the clock is known, which the measurement may still be working on.
void WriteClockLine(void) {
  eng_sfFacts.sf_slCPUMHz = SLONG(timGetProcessorClock() / 1000000);
  conLog(" Clock: %1 MHz\n", eng_sfFacts.sf_slCPUMHz);
}

void ReleaseClockLine(void) { conReleaseHeld(); }

// The folder of the executable, where its disk is asked for.
CString ExecutableFolder(void) {
  CString strPath = corGetExecutableFullPath();
  const INDEX iSlash = strFindCharReverse(strPath, '/');
  if (iSlash < 0) return CString();
  return strLeft(strPath, iSlash + 1);
}
}  // namespace

const EngSystemFacts &engGetSystemFacts(void) {
  // A clock line still held completes the facts first.
  conReleaseHeld();
  return eng_sfFacts;
}

void engParseOSRelease(const char *strRelease, SLONG &slMajor, SLONG &slMinor, SLONG &slBuild) {
  int iMajor = 0, iMinor = 0, iBuild = 0;
  if (strRelease != nullptr) std::sscanf(strRelease, "%d.%d.%d", &iMajor, &iMinor, &iBuild);
  slMajor = iMajor;
  slMinor = iMinor;
  slBuild = iBuild & 0xFFFF;
}

void engDecodeCPUSignature(ULONG ulSignature, SLONG &slType, SLONG &slFamily, SLONG &slModel, SLONG &slStepping) {
  slType = SLONG((ulSignature >> 12) & 0x3);
  slFamily = SLONG((ulSignature >> 8) & 0xF);
  slModel = SLONG((ulSignature >> 4) & 0xF);
  slStepping = SLONG(ulSignature & 0xF);
}

INDEX engBytesToMB(UQUAD uqBytes) {
  const UQUAD uqMB = uqBytes >> 20;
  return uqMB > 0x7FFFFFFF ? INDEX(0x7FFFFFFF) : INDEX(uqMB);
}

void engExamineOS(void) {
  OsVersionInfo ovi;
  SLONG slError = 0;
  if (osGetVersionInfo(ovi, slError)) {
    EngSystemFacts &sf = eng_sfFacts;
    sf.sf_strOSType = ovi.ovi_strSystem.c_str();
    sf.sf_bIsNT = FALSE;
    engParseOSRelease(ovi.ovi_strRelease.c_str(), sf.sf_slOSMajor, sf.sf_slOSMinor, sf.sf_slOSBuild);
    sf.sf_strOSMisc = ovi.ovi_strVersion.c_str();
    conLog(strTranslate("ZODUEngine.Type=  Type: %1\n"), sf.sf_strOSType);
    conLog(strTranslate("ZODUEngine.Version=  Version: %1.%2, build %3\n"), sf.sf_slOSMajor, sf.sf_slOSMinor,
           sf.sf_slOSBuild);
    conLog(strTranslate("ZODUEngine.Misc=  Misc: %1\n"), sf.sf_strOSMisc);
  } else {
    conError(strTranslate("ZODUEngine.OSInfo=Error getting OS info: %1\n"), errGetSystemErrorText(slError));
  }
  conLog("\n");
}

void engDetectCPU(void) {
  try {
    EngSystemFacts &sf = eng_sfFacts;
    ULONG aulRegs[4] = {};
    osGetCpuId(0, aulRegs);
    // The vendor text is spread over EBX, EDX and ECX, in that order.
    char achVendor[13] = {};
    std::memcpy(achVendor + 0, &aulRegs[1], 4);
    std::memcpy(achVendor + 4, &aulRegs[3], 4);
    std::memcpy(achVendor + 8, &aulRegs[2], 4);
    sf.sf_strCPUVendor = achVendor;

    osGetCpuId(1, aulRegs);
    engDecodeCPUSignature(aulRegs[0], sf.sf_slCPUType, sf.sf_slCPUFamily, sf.sf_slCPUModel, sf.sf_slCPUStepping);
    sf.sf_bMMX = (aulRegs[3] >> 23) & 1;
    sf.sf_bSSE = (aulRegs[3] >> 25) & 1;
    sf.sf_bCMOV = (aulRegs[3] >> 15) & 1;

    conLog(strTranslate("ZODUEngine.CPUVendor=Vendor: %1\n"), sf.sf_strCPUVendor);
    conLog(strTranslate("ZODUEngine.CPUDescription=  Type: %1, Family: %2, Model: %3, Stepping: %4\n"), sf.sf_slCPUType,
           sf.sf_slCPUFamily, sf.sf_slCPUModel, sf.sf_slCPUStepping);
    conLog("   MMX: %1\n", YesNo(sf.sf_bMMX));
    conLog("   SSE: %1\n", YesNo(sf.sf_bSSE));
    conLog("  CMOV: %1\n", YesNo(sf.sf_bCMOV));
    // Rather than wait for the clock, the log holds its line and what
    // follows until the clock is known.
    if (timIsProcessorClockKnown()) {
      WriteClockLine();
    } else {
      conHoldForLine(&WriteClockLine);
      timCallWhenProcessorClockKnown(&ReleaseClockLine);
    }
  } catch (...) {
    // The report is informative only: whatever goes wrong here must not stop
    // the engine from starting.
    conError(strTranslate("ZODUEngine.NoCPU=Cannot detect CPU: exception raised.\n"));
  }
}

void engMeasureMemory(void) {
  UQUAD uqPhysical = 0;
  UQUAD uqSwap = 0;
  osGetMemoryTotals(uqPhysical, uqSwap);
  sys_iRAMPhys = engBytesToMB(uqPhysical);
  sys_iRAMSwap = engBytesToMB(uqSwap);
}

void engMeasureDisk(void) {
  // The disk that holds the executable; when that cannot be asked, the root
  // of the file system stands in.
  OsDiskInfo odi;
  BOOL bKnown = osGetDiskInfo(ExecutableFolder(), odi);
  if (!bKnown) bKnown = osGetDiskInfo("/", odi);
  if (bKnown) {
    sys_iHDDMisc = INDEX(ULONG(odi.odi_uqSerial));
    sys_iHDDSize = engBytesToMB(odi.odi_uqTotalBlocks * odi.odi_uqBlockSize);
    sys_iHDDFree = engBytesToMB(odi.odi_uqFreeBlocks * odi.odi_uqBlockSize);
  } else {
    sys_iHDDMisc = INDEX(timGetWallClockTime().value >> 32);
    sys_iHDDSize = 0;
    sys_iHDDFree = 0;
  }
}

void engClearExtraFacts(void) {
  eng_sfFacts.sf_strExtra0.Clear();
  eng_sfFacts.sf_strExtra1.Clear();
}

MD_DECLARATIONS(Engine) {
  MD_VARIABLE(INDEX, sys_iRAMPhys, 0)
  MD_VARIABLE(INDEX, sys_iRAMSwap, 0)
  MD_VARIABLE(INDEX, sys_iHDDSize, 0)
  MD_VARIABLE(INDEX, sys_iHDDFree, 0)
  MD_VARIABLE(INDEX, sys_iHDDMisc, 0)
}
