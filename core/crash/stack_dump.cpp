// The code guard's stack dump: the return addresses of the calling thread,
// appended to a report file through the console's file channel 5.

#include "core/crash/crash_handler.h"
#include "core/crash/stack_walk.h"
#include "core/format/print.h"
#include "core/log/console.h"
#include "os/os_crash.h"

namespace {
constexpr INDEX CRH_MAX_DUMP_FRAMES = 64;
constexpr INDEX CRH_DUMP_CHANNEL = 5;

// "$adr: "module" section:offset", or "" when no module holds the address.
CString AddressText(UQUAD uqAddress) {
  char strModule[CRH_NAME_SIZE];
  ULONG ulSection = 0;
  UQUAD uqOffset = 0;
  if (!osFindModuleOfAddress(uqAddress, strModule, sizeof(strModule), ulSection, uqOffset)) return CString();
  return strPrintF("$adr: %1 %2:%3", strFmt(strModule, "q"), strFmt(ulSection, "08X"), strFmt(uqOffset, "08X"));
}
}  // namespace

void crhDumpStack(const char *strFileName) {
  // From the caller upwards: the first address is where the caller called us.
  UQUAD auqAddresses[CRH_MAX_DUMP_FRAMES] = {};
  UQUAD uqCallerFrame = 0, uqReturn = 0;
  if (osReadStackFrame(UQUAD(__builtin_frame_address(0)), uqCallerFrame, uqReturn)) {
    CrhFrame afr[CRH_MAX_DUMP_FRAMES];
    const INDEX ct = crhWalkStack(uqReturn, uqCallerFrame, afr, CRH_MAX_DUMP_FRAMES);
    for (INDEX i = 0; i < ct; i++) auqAddresses[i] = afr[i].fr_uqAddress;
  }
  if (dbg_bStealthMode) return;

  conTrace("Dumping stack to '%1'.\n", strFileName);
  conOpenLogFileSafe(CRH_DUMP_CHANNEL, CString(strFileName), "a");
  conDisableChannelPrefix(CRH_DUMP_CHANNEL);
  CConsoleState cs;
  cs.SaveAndMute();
  cs.RestoreChannel(CRH_DUMP_CHANNEL);

  osCaptureTimeZone();
  OsLocalTime olt;
  osGetLocalTimeSafe(olt);
  const CString strDate = strPrintF("%1/%2/%3", strFmt(olt.olt_slMonth, "02"), strFmt(olt.olt_slDay, "02"),
                                    strFmt(olt.olt_slYear % 100, "02"));
  const CString strTime = strPrintF("%1:%2:%3", strFmt(olt.olt_slHour, "02"), strFmt(olt.olt_slMinute, "02"),
                                    strFmt(olt.olt_slSecond, "02"));
  conTrace("\n");
  conTrace("-----------------------------------------------------------\n");
  conTrace("Dumping stack at: %1 %2\n", strDate, strTime);
  conTrace("Version: %1\n", crhGetVersionText());
  conTrace("-----------------------------------------------------------\n");
  for (UQUAD uqAddress : auqAddresses) {
    if (uqAddress != 0) conTrace(" %1\n", AddressText(uqAddress));
  }
  conTrace("\n");
  conCloseLogFile(CRH_DUMP_CHANNEL);
  cs.Restore();
}
