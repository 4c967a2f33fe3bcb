#include "installer/startup.h"

#include "installer/actions/shown_paths.h"
#include "core/errors/exception.h"
#include "core/errors/report_file.h"
#include "core/files/virtual_paths.h"
#include "core/files/zip_archives.h"
#include "core/format/print.h"
#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/type_linking.h"
#include "core/modules/command_line.h"
#include "core/modules/config.h"
#include "core/modules/executable_path.h"
#include "core/modules/module.h"
#include "core/modules/module_loader.h"
#include "core/modules/service.h"
#include "core/paths/paths.h"
#include "core/system/process.h"
#include "core/text/compare.h"
#include "core/text/wildcard.h"
#include "core/translation/translation.h"
#include "engine/core/engine_startup.h"
#include "gui/core/gui_module.h"
#include "installer/actions/action_hooks.h"
#include "installer/actions/install_action.h"
#include "installer/installer_instance.h"
#include "installer/run_lock.h"
#include "os/os_file.h"
#include "os/os_held_folder.h"
#include "os/os_running_copy.h"
#include "os/os_window.h"
#include "platform/swr/swr_backend.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
// The console channel of the installation's log, and the one of the
// standard output that shows more than information lines.
constexpr INDEX INS_LOG_CHANNEL = 3;
constexpr INDEX INS_STDOUT_CHANNEL = 1;
// Names Tmp0000 to Tmp1001 are tried in the temporary folder.
constexpr INDEX MAX_TEMP_NUMBER = 1001;
// The copy is ours alone while it is written, then runnable by its owner
// and readable by others, as an installed program is.
constexpr ULONG COPY_MODE_WRITING = 0700;
constexpr ULONG COPY_MODE_DONE = 0755;
constexpr size_t COPY_BLOCK = 1 << 20;

CModuleLoader &ModuleList(void) {
  static CModuleLoader ml;
  return ml;
}

// The native path of a restarted copy to remove at the end of the run.
CString &RestartedCopy(void) {
  static CString str;
  return str;
}

// Start-up records the executable must carry, though nothing here calls them
// by name: the GUI module, the software back end and its table filler.
void *const _apvLinked[] = {reinterpret_cast<void *>(&DovuvaDuz_Startup_t), reinterpret_cast<void *>(&GfxSWR_Startup_t),
                            reinterpret_cast<void *>(&gfxStartupAPI)};

// The executable's file name without folder and last extension.
CString BaseName(const CString &strPath) { return strGetFileName(strPath); }

// The temporary folder as a native path ending in "/".
CString TempFolder(void) {
  CString str = sysGetEnv("TEMP");
  if (str.IsEmpty()) str = sysGetEnv("TMPDIR");
  if (str.IsEmpty()) str = "/tmp";
  if (str.Text()[str.Length() - 1] != '/') str += "/";
  return str;
}

// The arguments this process was started with, as it got them: the copy in
// the temporary folder reads the installation folder here, whole, where the
// engine's command line would cut it at its 1,023 bytes.
std::vector<CString> &OwnArguments(void) {
  static std::vector<CString> astr;
  return astr;
}

// Argument i (1 is the first after the program), or "" when there is none.
CString Argument(INDEX iArgument) {
  const std::vector<CString> &astr = OwnArguments();
  if (astr.empty()) return corGetArgument(iArgument);
  return iArgument > 0 && size_t(iArgument) < astr.size() ? astr[size_t(iArgument)] : CString();
}

CString WithSlash(const CString &str) {
  if (str.IsEmpty() || str.Text()[str.Length() - 1] == '/') return str;
  return str + "/";
}

[[noreturn]] void ThrowFileError(const CHAR *strWhat, const CString &strPath, SLONG slError) {
  excThrowF("Cannot %1 '%2': %3", strWhat, strPath, strerror(int(slError)));
}

// Copies the whole file into the open descriptor.
void CopyInto(const CString &strSource, SLONG hTarget, const CString &strTarget) {
  const SLONG hSource = osFileOpen(strSource, OFM_READ);
  if (hSource < 0) ThrowFileError("read", strSource, -hSource);
  std::vector<UBYTE> aub(COPY_BLOCK);
  SQUAD slOffset = 0;
  for (;;) {
    const SQUAD ct = osFileReadAt(hSource, aub.data(), aub.size(), slOffset);
    if (ct < 0) {
      osFileClose(hSource);
      ThrowFileError("read", strSource, SLONG(-ct));
    }
    if (ct == 0) break;
    const SLONG slError = osFileWriteAt(hTarget, aub.data(), size_t(ct), slOffset);
    if (slError != 0) {
      osFileClose(hSource);
      ThrowFileError("write", strTarget, slError);
    }
    slOffset += ct;
  }
  osFileClose(hSource);
}
}  // namespace

void insRegisterModule(void) {
  (void)_apvLinked;
  modCreateModule("Installer");
  mdProcessModuleDeclarations("Installer");
  modEndRegistration();
  cfgApplyPendingAssignments();
  insFillActionHooks();
}

void insRestartFromTempFolder(const CHAR *strCustomIniFile) {
  const CString strExecutable = filGetExecutablePath();
  const CString strNativeExecutable = filVirtualToNativePath(strExecutable);
  const CString strBase = BaseName(strExecutable);
  const CString strTemp = TempFolder();

  // An uninstaller in an installation's "Bin/" passes the installation.
  CString strFolder = strGetPath(strExecutable);
  strRemoveSuffix(strFolder, "Bin/");
  CStaticStackArray<CString> astrArgs;
  astrArgs.Push() = WithSlash(filVirtualToNativePath(strFolder));
  if (strCustomIniFile != nullptr && strCustomIniFile[0] != 0) {
    astrArgs.Push() = filVirtualToNativePath(strCustomIniFile);
  }
  // The copy gets them as an argument vector and reads them from there, so
  // a folder of any length the installer accepts arrives whole.

  // A copy of the uninstaller that a killed run left would stay for good:
  // removed here, but only the user's own, finished, whose lock no running
  // copy holds.
  if (strBase == "Uninstall") {
    for (INDEX i = 0; i <= MAX_TEMP_NUMBER; i++) {
      (void)osDeleteLeftoverCopy(strTemp + strPrintF("Tmp%1.%2.exe", strFmt(i, "04"), strBase), COPY_MODE_DONE);
    }
  }

  // Each name is created only when nothing has it, links included: a link
  // planted under a guessable name cannot send the copy anywhere else.
  CString strCopy;
  SLONG hCopy = -1;
  for (INDEX i = 0;; i++) {
    if (i > MAX_TEMP_NUMBER) excThrowF("Cannot find free filename in temp directory.");
    strCopy = strTemp + strPrintF("Tmp%1.%2.exe", strFmt(i, "04"), strBase);
    hCopy = osFileCreateExclusive(strCopy, COPY_MODE_WRITING);
    if (hCopy >= 0) break;
    if (hCopy != -EEXIST) ThrowFileError("create", strCopy, -hCopy);
  }
  try {
    // Locked from the start, for the copy to hold while it runs; until its
    // permission bits say it is finished no cleanup looks at it either.
    SLONG slError = osLockCopyForStart(hCopy, strCopy);
    if (slError != 0) ThrowFileError("lock", strCopy, slError);
    CopyInto(strNativeExecutable, hCopy, strCopy);
    slError = osFileSync(hCopy);
    if (slError == 0) slError = osFileChangeMode(hCopy, COPY_MODE_DONE);
    if (slError != 0) ThrowFileError("write", strCopy, slError);
  } catch (QuorvelEngine::CException &) {
    osFileClose(hCopy);
    osDeleteFile(strCopy);
    throw;
  }
  const SLONG slError = osFileClose(hCopy);
  if (slError != 0) {
    osDeleteFile(strCopy);
    ThrowFileError("write", strCopy, slError);
  }

  conLog("Re-starting self from temporary directory. Command line is:\n'%1 %2'\n", strCopy,
         astrArgs.Count() > 1 ? astrArgs[0] + " " + astrArgs[1] : astrArgs[0]);
  if (sysStartProcess(strCopy, astrArgs) < 0) {
    osDeleteFile(strCopy);
    excThrowF("The copy in the temporary folder could not be started.");
  }
}

void insLoadGuiModule(void) {
  ModuleList().LoadModule("Bin/DovuvaDuz.module", TRUE);
  mdUpdateDataTypes();
}

void insMain(void) {
  insRegisterModule();
  // Without a screen the pages would run where nobody sees them, for ever.
  if (!osVideoHasDisplay()) {
    conFatalError("%1\n", strTranslate("ZODUInstaller.NoDisplay=Setup needs a graphical desktop, and none answers here "
                                        "(DISPLAY or WAYLAND_DISPLAY names no running display). Start it from a "
                                        "desktop session."));
  }
  // Every setup and uninstaller carries at least its data archive; without
  // it the file was cut or damaged, and nothing it would do makes sense.
  if (filGetAttachedArchiveOffset(1) < 0) {
    conFatalError("%1\n", strTranslate("ZODUInstaller.DamagedSetup=The setup file is damaged or incomplete."));
  }
  const CString strExecutable = filGetExecutablePath();
  const CString strBase = BaseName(strExecutable);
  CString strSource = strGetPath(strExecutable);
  const BOOL bRestarted = strMatchWildcards(strBase, "Tmp*.*");

  // A restarted copy gets the source folder first and the custom ini file
  // second; a first start may get the custom ini file first.
  const CString strIniArgument = filNativeToVirtualPath(Argument(bRestarted ? 2 : 1));
  const CString strCustomIni = strGetFileExt(strIniArgument) == ".ini" ? strIniArgument : CString();

  if ((strBase == "Uninstall" || strBase == "Setup") && filGetAttachedArchiveOffset(2) < 0) {
    try {
      insRestartFromTempFolder(strCustomIni);
      // The copy goes on; this process ends through the application run,
      // with exit code 0 and the engine shut down as after any run.
      return;
    } catch (QuorvelEngine::CException &ex) {
      conError("%1\n", ex.GetMessage());
      // Without a copy the uninstaller undoes its installation from where
      // it lies: this system lets a running program's file go.
      if (strBase == "Uninstall") strRemoveSuffix(strSource, "Bin/");
    }
  }

  if (bRestarted) {
    strSource = WithSlash(filNativeToVirtualPath(Argument(1)));
    RestartedCopy() = filVirtualToNativePath(strExecutable);
    osKeepCopyLockToSelf();
    // Fatal errors end the process through exit: the copy goes then too.
    std::atexit(&insRemoveRestartedCopy);
    // The log is the installation's, in its folder: written only under the
    // folder's lock, which another run there holds while it works. Not
    // taken, the page that would remove the installation says why.
    if (strMatchWildcards(strBase, "*Uninstall") && insTakeDestinationLock(strSource, FALSE)) {
      try {
        const CString strLog = strSource + "Installation.log";
        // Appended to beneath the installation's folder, never through a
        // link or into a file that has another name as well.
        COsHeldFolder hf;
        SLONG slError = hf.Hold(filVirtualToNativePath(strSource));
        if (slError == 0) {
          const SLONG hLog = hf.OpenInPlace("Installation.log", FALSE, 0644);
          slError = hLog < 0 ? -hLog : conOpenLogFileFromDescriptor(INS_LOG_CHANNEL, hLog);
        }
        if (slError != 0) {
          conError("Cannot append to the installation's log %1: %2 (error code: %3)\n",
                   insQuotedPath(filVirtualToNativePath(strLog).Text()), insSystemErrorWords(slError), slError);
        }
        conSetChannelMask(INS_LOG_CHANNEL, ULONG(-1));
        conWriteHistoryToChannel(INS_LOG_CHANNEL);
      } catch (QuorvelEngine::CException &ex) {
        conError("%1\n", ex.GetMessage());
      }
    }
  }

  str_strLocaleDir = "Content/QuorvelYoq2/Locales/";
  strDetectLocale();
  if (!str_strCurrentLocale.IsEmpty()) {
    try {
      strLoadTransTableFolder(strGetLocaleFolder());
    } catch (QuorvelEngine::CException &ex) {
      conError("%1\n", ex.GetMessage());
    }
  }

  insLoadGuiModule();

  CInstallerInstance *pins = new (mdGetType<CInstallerInstance>()) CInstallerInstance;
  insUseRunLock();
  pins->SetSetting("SourceFolder", strSource);
  pins->SetSetting("CustomIniFile", strCustomIni);
  if (filGetAttachedArchiveOffset(2) > 0) pins->SetSetting("SFXInstaller", "1");
  pins->Run();
}

void insApplicationCallback(void) {
  insMain();
  ModuleList().UnloadAll();
}

void insRemoveRestartedCopy(void) {
  if (RestartedCopy().IsEmpty()) return;
  // Only while the name is still this program's file: another run may
  // have put its own copy there since.
  (void)osDeleteOwnExecutable(RestartedCopy());
  RestartedCopy().Clear();
}

SLONG insRunSetup(int argc, char **argv) {
  // Run from a terminal, the log is what the user sees of the run: standard
  // output takes the plain log lines too, not only the information and
  // error lines it takes by default.
  conSetChannelMask(INS_STDOUT_CHANNEL, conGetChannelMask(INS_STDOUT_CHANNEL) | CMT_LOG);
  // Beside the program, a report would land in the folder the user installed
  // into (or, for a restarted copy, in the temporary folder).
  dbgSetReportFolder(dbgGetUserLogFolder());
  // The installer runs no scripts; their interface and their compiler (whose
  // symbol tables alone are a third of a megabyte to make and clear) start
  // only on request.
  svcSetStartTypeOverride(IDENT::FromText("Service.ScriptInterface"), SST_MANUAL);
  svcSetStartTypeOverride(IDENT::FromText("Service.Compiler"), SST_MANUAL);
  OwnArguments().assign(argv, argv + argc);
  const CString strCommandLine = corJoinArguments(argc - 1, argv + 1);
  const SLONG slExitCode =
      engRunApplication(&insApplicationCallback, strCommandLine, 0, "nozips attachedzip norootdir");
  conCloseLogFile(INS_LOG_CHANNEL);
  insRemoveRestartedCopy();
  return slExitCode;
}
