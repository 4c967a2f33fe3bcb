#include "core/log/console.h"
#include "core/log/companion_event.h"

#include "core/errors/exception.h"
#include "core/format/translate.h"
#include "core/log/console_globals.h"
#include "core/log/log_stream.h"

#include <atomic>
#include <cerrno>

#include "os/os_crash.h"
#include "os/os_file.h"
#include "os/os_held_folder.h"
#include "os/os_named_event.h"
#include "os/os_process_id.h"

// Combined with the process ID in the name of the companion's event; the
// companion tool uses the same value.
constexpr ULONG CON_EVENTKEY = 0x5A17C0DEu;

CString conGetCompanionEventName(ULONG ulProcessID) {
  return strPrintF("v%1_%2", 7, strFmt(ulProcessID ^ CON_EVENTKEY, "04"));
}

namespace {

// The descriptors of the channels' files, for the crash handler, which may
// take no lock: -1 where a channel has no file.
std::atomic<SLONG> con_aiLogDescriptors[CON_CHANNELS] = {-1, -1, -1, -1, -1, -1};

void CloseChannelFile(ConsoleGlobals &cg, INDEX iChannel) {
  if (cg.cg_apfileChannel[iChannel] == nullptr) return;
  con_aiLogDescriptors[iChannel].store(-1);
  std::fclose(cg.cg_apfileChannel[iChannel]);
  cg.cg_apfileChannel[iChannel] = nullptr;
}

void WriteText(FILE *pfile, const char *str) { std::fputs(str, pfile); }

}  // namespace

namespace {
// Gives the channel the open file; the console's lock is held.
void TakeChannelFile(ConsoleGlobals &cg, INDEX iChannel, FILE *pfile) {
  std::fseek(pfile, 0, SEEK_END);
  if (std::ftell(pfile) == 0) {
    static const UBYTE _aubBOM[3] = {0xEF, 0xBB, 0xBF};
    std::fwrite(_aubBOM, 1, sizeof(_aubBOM), pfile);
    std::fflush(pfile);
  }
  cg.cg_apfileChannel[iChannel] = pfile;
  con_aiLogDescriptors[iChannel].store(osGetStreamDescriptor(pfile));
}
}  // namespace

SLONG conOpenLogFile(INDEX iChannel, const CString &strPath, const char *strMode) {
  if (!conIsFileChannel(iChannel) || CODEGUARD_FAILS(strMode != nullptr)) return EINVAL;
  ConsoleGlobals &cg = conGlobals();
  CMutexLocker ml(&cg.cg_mxConsole, TRUE);
  conReleaseHeldLocked(cg);
  CloseChannelFile(cg, iChannel);
  // Mode "a" opens for appending and reading, "w" for writing and reading.
  const CString strModePlus = strConcat(strMode, "+");
  SLONG slError = 0;
  FILE *pfile = conOpenLogStream(strPath, strModePlus.Text(), slError);
  if (pfile == nullptr) return slError;
  TakeChannelFile(cg, iChannel, pfile);
  return 0;
}

SLONG conOpenLogFileFromDescriptor(INDEX iChannel, SLONG hFile) {
  if (!conIsFileChannel(iChannel)) {
    osFileClose(hFile);
    return EINVAL;
  }
  ConsoleGlobals &cg = conGlobals();
  CMutexLocker ml(&cg.cg_mxConsole, TRUE);
  conReleaseHeldLocked(cg);
  CloseChannelFile(cg, iChannel);
  SLONG slError = 0;
  FILE *pfile = osFileStreamOfDescriptor(hFile, "a", slError);
  if (pfile == nullptr) return slError;
  TakeChannelFile(cg, iChannel, pfile);
  return 0;
}

void conWriteToLogFilesSafe(const char *pch, size_t ct) {
  for (std::atomic<SLONG> &aiDescriptor : con_aiLogDescriptors) {
    const SLONG iFile = aiDescriptor.load();
    if (iFile >= 0) osWriteFile(iFile, pch, ct);
  }
}

void conOpenLogFileSafe(INDEX iChannel, const CString &strPath, const char *strMode) {
  try {
    conOpenLogFile(iChannel, strPath, strMode);
  } catch (QuorvelEngine::CException &ex) {
    conError("%1\n", ex.GetMessage());
  }
}

void conCloseLogFile(INDEX iChannel) {
  if (!conIsFileChannel(iChannel)) return;
  ConsoleGlobals &cg = conGlobals();
  CMutexLocker ml(&cg.cg_mxConsole, TRUE);
  conReleaseHeldLocked(cg);
  CloseChannelFile(cg, iChannel);
}

void conWriteHistoryToChannel(INDEX iChannel) {
  if (!conIsFileChannel(iChannel)) return;
  ConsoleGlobals &cg = conGlobals();
  CMutexLocker ml(&cg.cg_mxConsole, TRUE);
  conReleaseHeldLocked(cg);
  FILE *pfile = cg.cg_apfileChannel[iChannel];
  if (pfile == nullptr) return;

  CString strBanner =
      strPrintF("\n\n        -------- %1 --------\n\n", strTranslate("ZODUConsole.StartLog=START OF LOG"));
  // A companion process that reads our log marks its presence with an event;
  // without one, every prefix gets a third blank from now on.
  const CString strEvent = conGetCompanionEventName(osGetProcessID());
  if (osNamedEventExists(strEvent.Text())) {
    strBanner = strToLowerCopy(strBanner.Text());
  } else {
    cg.cg_slPrefixWidth = 7;
  }
  WriteText(pfile, strBanner.Text());
  const CConsoleHistory &ch = cg.cg_chHistory;
  if (ch.DroppedCount() > 0) {
    WriteText(pfile,
              strPrintF(strTranslate("ZODUConsole.MissingLines=(first %1 lines missing)\n"), ch.DroppedCount()).Text());
  }
  SLONG iRecord = ch.OldestRecord();
  for (SLONG iLine = 0; iLine < ch.RecordCount(); iLine++) {
    std::fwrite(conGetTypePrefix(ch.RecordType(iRecord)), 1, size_t(cg.cg_slPrefixWidth), pfile);
    const SLONG ctText = ch.TextLength(iRecord);
    for (SLONG i = 0; i < ctText; i++) std::fputc(ch.TextChar(iRecord, i), pfile);
    iRecord = ch.NextRecord(iRecord);
  }
  std::fflush(pfile);
}
