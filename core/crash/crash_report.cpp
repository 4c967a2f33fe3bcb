// The crash report. Everything here runs in a signal handler on a broken
// process: fixed buffers, no allocation, no locks, only plain system calls.

#include "core/crash/crash_report.h"

#include <cstdarg>

#include "core/crash/crash_format.h"
#include "core/crash/crash_handler.h"
#include "core/crash/exception_names.h"
#include "core/crash/stack_walk.h"
#include "core/hooks.h"
#include "core/log/console.h"
#include "core/log/console_hold.h"

namespace {

SLONG crh_iReportFile = -1;

void WriteReportLine(const char *strFormat, ...) {
  char strLine[1024];
  va_list args;
  va_start(args, strFormat);
  size_t ct = crhFormatV(strLine, sizeof(strLine), strFormat, args);
  va_end(args);
  osWriteFile(crh_iReportFile, strLine, ct);
}

// What the log would say: to the standard error stream and the open log
// files.
void WriteLog(const char *strFormat, ...) {
  char strLine[1024];
  va_list args;
  va_start(args, strFormat);
  size_t ct = crhFormatV(strLine, sizeof(strLine), strFormat, args);
  va_end(args);
  osWriteStdErr(strLine, ct);
  conWriteToLogFilesSafe(strLine, ct);
}

void WriteReport(const OsCrashContext &ctx) {
  CrhReportWriter *W = WriteReportLine;
  OsLocalTime olt;
  osGetLocalTimeSafe(olt);
  W("//=====================================================\n");
  W("Crashed at: %02d/%02d/%02d %02d:%02d:%02d\n", olt.olt_slMonth, olt.olt_slDay, olt.olt_slYear % 100, olt.olt_slHour,
    olt.olt_slMinute, olt.olt_slSecond);
  W("Version: %s\n", crhGetVersionText());
  const char *strName = crhGetExceptionName(ctx.oc_ulExceptionCode);
  if (strName == nullptr) strName = ctx.oc_strSystemText != nullptr ? ctx.oc_strSystemText : "";
  W("Exception code: %08X %s\n", ctx.oc_ulExceptionCode, strName);

  char strModule[CRH_NAME_SIZE];
  ULONG ulSection = 0;
  UQUAD uqOffset = 0;
  osFindModuleOfAddress(ctx.oc_uqRIP, strModule, sizeof(strModule), ulSection, uqOffset);
  W("Fault address:  %016lX %02X:%08lX \"%s\"\n", ctx.oc_uqRIP, ulSection, uqOffset, strModule);

  W("\nRegisters:\n");
  W("RAX:%016lX\nRBX:%016lX\nRCX:%016lX\nRDX:%016lX\nRSI:%016lX\nRDI:%016lX\n", ctx.oc_uqRAX, ctx.oc_uqRBX,
    ctx.oc_uqRCX, ctx.oc_uqRDX, ctx.oc_uqRSI, ctx.oc_uqRDI);
  W("R8:%016lX\nR9:%016lX\nR10:%016lX\nR11:%016lX\n", ctx.oc_uqR8, ctx.oc_uqR9, ctx.oc_uqR10, ctx.oc_uqR11);
  W("R12:%016lX\nR13:%016lX\nR14:%016lX\nR15:%016lX\n", ctx.oc_uqR12, ctx.oc_uqR13, ctx.oc_uqR14, ctx.oc_uqR15);
  W("CS:RIP:%04X:%016lX\n", ctx.oc_uwCS, ctx.oc_uqRIP);
  W("SS:RSP:%04X:%016lX  RBP:%016lX\n", ctx.oc_uwSS, ctx.oc_uqRSP, ctx.oc_uqRBP);
  W("DS:%04X  ES:%04X  FS:%04X  GS:%04X\n", ctx.oc_uwDS, ctx.oc_uwES, ctx.oc_uwFS, ctx.oc_uwGS);
  W("Flags:%08lX\n", ctx.oc_uqFlags);

  W("\nmanual stack frame walk begin:\n");
  W("\n");
  CrhFrame afr[CRH_MAX_REPORT_FRAMES];
  const INDEX ctFrames = crhWalkStack(ctx.oc_uqRIP, ctx.oc_uqRBP, afr, CRH_MAX_REPORT_FRAMES);
  for (INDEX i = 0; i < ctFrames; i++) {
    W("%016lX %016lX ", afr[i].fr_uqAddress, afr[i].fr_uqFrame);
    osFindModuleOfAddress(afr[i].fr_uqAddress, strModule, sizeof(strModule), ulSection, uqOffset);
    W("$adr: \"%s\" %04X:%08lX", strModule, ulSection, uqOffset);
    W("\n");
  }
  W("\nmanual stack frame walk end:\n");

  if (crh_pfScriptStackHook != nullptr) {
    W("\n");
    crh_pfScriptStackHook(W);
  }
  W("\n");
}

}  // namespace

void crhHandleCrash(const OsCrashContext &ctx) {
  // Lines a release of held output had collected still reach the standard
  // output, ahead of the crash's own.
  conWriteCollectedSafe();
  if (!dbg_bStealthMode) {
    crh_iReportFile = osOpenReportFile(crhGetReportFileName());
    if (crh_iReportFile >= 0) {
      WriteReport(ctx);
      osCloseFile(crh_iReportFile);
      crh_iReportFile = -1;
    }
  }
  // The console and the message box are out of reach of a signal handler:
  // the log line and the user's message go to the standard error stream and
  // straight into the open log files.
  OsLocalTime olt;
  osGetLocalTimeSafe(olt);
  const UQUAD uqHundredthsMB = (osGetAvailableMemorySafe() * 100 + (1u << 19)) >> 20;
  WriteLog("LOG:  %04d/%02d/%02d %02d:%02d:%02d: Crashed. (free memory: %lu.%02lu MB)\n", olt.olt_slYear,
           olt.olt_slMonth, olt.olt_slDay, olt.olt_slHour, olt.olt_slMinute, olt.olt_slSecond, uqHundredthsMB / 100,
           uqHundredthsMB % 100);
  WriteLog("Message: %s\n",
           "The application has malfunctioned and it will now close.\nWe apologize for the inconvenience.\n"
           "Please send error log to the technical support.");
}
