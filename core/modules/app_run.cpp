/*
 * Runs the application between bringing the core up and taking it down. corStartCore fills the
 * start record and splits the command line, then hands over to corMain, which sets the options and
 * calls RunCore inside a try block. RunCore depends on that order, since it logs the split
 * arguments and reads the executable path from the record.
 */
#include "core/modules/app_run.h"

#include "core/crash/crash_handler.h"
#include "core/errors/exception.h"
#include "core/files/file_ops.h"
#include "core/files/file_settings.h"
#include "core/files/virtual_paths.h"
#include "core/files/zip_archives.h"
#include "core/format/translate.h"
#include "core/handles/handles.h"
#include "core/log/console.h"
#include "core/meta/types/builtin_types.h"
#include "core/modules/command_line.h"
#include "core/modules/core_options.h"
#include "core/modules/dynamic_module.h"
#include "core/modules/random.h"
#include "core/modules/service.h"
#include "core/modules/version.h"
#include "core/resources/meta_file_type.h"
#include "core/time/dates.h"
#include "core/time/timer.h"

#include <cstring>

namespace {

struct CoreStartRecord {
  // The caller's own pointer, so its text must outlive later calls of corGetCommandLine; the
  // executable path is copied.
  const CHAR *csr_strCommandLine = nullptr;
  SLONG csr_slShowFlag = 0;
  CHAR csr_achExecutable[COR_EXECUTABLE_PATH_SIZE] = {};
};
CoreStartRecord cor_csrStart;

void LogCommand(void) {
  conLog(strTranslate("ZODUCore.Command=Command: "));
  // The count includes argument 0, the executable, so a line of a "b c" gives 3 and logs the path,
  // a and b c without the quotes.
  const INDEX ctArguments = corGetArgumentCount();
  for (INDEX i = 0; i < ctArguments; i++) conLog(" %1", corGetArgument(i));
  conLog("\n");
}

// Everything between the crash handler's installation and its removal.
void RunCore(CoreMainFunction *pfMain, BOOL bUseTimer) {
  // Reports written from here on carry the version.
  const CString strVersion = corFormatVersionRecord(corGetCoreVersion());
  crhSetVersionText(strVersion);
  crhInstallCrashHandler();
  hdlInitHandleTable();
  conLog(strTranslate("ZODUCore.Version=Core version: %1\n"), strVersion);
  LogCommand();

  // The clock is chosen before the timer is initialised; the notimer option passes false here.
  timUseProcessorClock(bUseTimer);
  timInitTimer();
  rndSeedFromTimeStampCounter();

  filInitPathsForExecutable(cor_csrStart.csr_achExecutable);
  filMountArchivesByCoreOptions(cor_csrStart.csr_achExecutable);
  mdRegisterBuiltInTypes();
  resCreateMetaFileType();
  modCreateModuleFileType();
  rndFillTable();

  // A null main function is accepted: the core comes up and goes straight down again.
  if (pfMain != nullptr) pfMain();

  // Whatever the application left running stops here, in reverse start order.
  svcSetGroupRunLevel(IDENT::FromText("Group.Application"), -1);
  // Removed last, so the handler still covers the stopping of the services.
  crhRestoreExceptionFilter();
}

}  // namespace

SLONG corStartCore(CoreMainFunction *pfMain, const CHAR *strCommandLine, SLONG slShowFlag, const CHAR *strOptions) {
  cor_csrStart.csr_strCommandLine = strCommandLine;
  cor_csrStart.csr_slShowFlag = slShowFlag;
  corSplitCommandLine(strCommandLine);
  // A path that does not fit stays empty, as when it cannot be read.
  const CString strExecutable = filGetModuleFileName();
  // The strict comparison leaves room for the terminator: 4095 bytes fit with it, 4096 do not.
  if (strExecutable.Length() < COR_EXECUTABLE_PATH_SIZE) {
    memcpy(cor_csrStart.csr_achExecutable, strExecutable.Text(), size_t(strExecutable.Length()) + 1);
  }
  return corMain(pfMain, strOptions);
}

SLONG corMain(CoreMainFunction *pfMain, const CHAR *strOptions) {
  corSetOptions(strOptions);
  const BOOL bUseTimer = !corIsOptionSet("notimer");

  try {
    RunCore(pfMain, bUseTimer);
  } catch (const QuorvelEngine::CException &ex) {
    conFatalError(strTranslate("ZODUCore.UnhandledException=Unhandled exception: %1\n"), ex.GetMessage());
  }

  if (bUseTimer) {
    conLog(strTranslate("ZODUCore.Timestamp=Timestamp: %1\n"), timFormatDateTime(timUTCToLocal(timGetWallClockTime())));
  }
  conLog(strTranslate("ZODUCore.Shutdown=Core is shutting down\n"));
  return 0;
}

const CHAR *corGetCommandLine(void) {
  // Before corStartCore, or after it was given null, callers get an empty text instead of null.
  return cor_csrStart.csr_strCommandLine != nullptr ? cor_csrStart.csr_strCommandLine : "";
}

SLONG corGetShowFlag(void) { return cor_csrStart.csr_slShowFlag; }

const CHAR *corGetExecutableFullPath(void) { return cor_csrStart.csr_achExecutable; }
