// Actions: sections of settings that test an optional condition and then
// start a program, assign a setting, open a document, switch the locale or
// quit. They run before the first page, from the pages and after the last.

#include <cstring>

#include "core/containers/static_stack_array.h"
#include "core/errors/exception.h"
#include "core/files/native_case.h"
#include "core/files/virtual_paths.h"
#include "core/format/print.h"
#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/system/process.h"
#include "core/system/shell_execute.h"
#include "core/text/compare.h"
#include "core/translation/translation.h"
#include "gui/core/gui_startup.h"
#include "gui/core/scheduled_actions.h"
#include "installer/actions/shown_paths.h"
#include "installer/actions/installation_data.h"
#include "installer/dialogs/installer_message.h"
#include "installer/installer_instance.h"

namespace {
// -1 when the text is not a number.
INDEX ScanNumber(const CString &str) {
  INDEX i = -1;
  if (strScanF(str, "%1", &i) < 0) return -1;
  return i;
}

// The lines of a list; every line feed ends a line.
void SplitLines(const CString &strList, CStaticStackArray<CString> &astrLines) {
  if (strList.IsEmpty()) return;
  CString strRest = strList;
  for (;;) {
    const BOOL bLast = strchr(strRest.Text(), '\n') == nullptr;
    astrLines.Push() = strCutLine(strRest);
    if (bLast) break;
  }
}

BOOL SameFirstTwo(const CString &strA, const CString &strB) {
  return strA.Length() >= 2 && strB.Length() >= 2 && strCompareNoCase(strLeft(strA, 2), strLeft(strB, 2)) == 0;
}

// The current locale's position in the list: an equal line first, else one
// of the same language (first two letters), else 0.
INDEX LocalePosition(const CStaticStackArray<CString> &astrLocales, const CString &strLocale) {
  for (INDEX i = 0; i < astrLocales.Count(); i++) {
    if (astrLocales[i] == strLocale) return i;
  }
  for (INDEX i = 0; i < astrLocales.Count(); i++) {
    if (SameFirstTwo(astrLocales[i], strLocale)) return i;
  }
  return 0;
}
// Opens the document or address with the desktop's opener; when that cannot
// be done the user is told, not only the log: a document that is not there,
// or no opener to start.
void OpenDocument(const CString &strDocument) {
  conLog("Shell-executing %1.\n", insWithNativePaths(strDocument));
  const SysShellItem ssi = sysGetShellItem(strDocument);
  CString strProblem;
  if (!ssi.ssi_bAddress && !filNativePathExists(ssi.ssi_strTarget)) {
    strProblem =
        strPrintF(strTranslate("ZODUInstaller.DocumentMissing=%1 could not be opened: the file does not exist."),
                  ssi.ssi_strTarget);
  } else if (!sysShellOpen(strDocument)) {
    strProblem = strPrintF(strTranslate("ZODUInstaller.NoOpener=%1 could not be opened: there is no program "
                                        "to open it (xdg-open)."),
                           ssi.ssi_strTarget);
  }
  if (strProblem.IsEmpty()) return;
  conError("%1\n", strProblem);
  insMessageBox(guiGetApplicationTitle(), strProblem, IDENT::FromText("Icon.Warning"),
                {strTranslate("ZODUInstaller.ButtonOk=&Ok")}, 0, 0);
}
}  // namespace

INDEX CInstallerInstance::EvaluateCondition(const CHAR *strAction) {
  const CString strPrefix = CString(strAction) + ".";
  const CString strVar = GetSetting(strPrefix + "ConditionVar");
  if (strVar.IsEmpty()) return -1;
  const CString strA = GetSetting(strVar);
  const CString strB = GetSetting(strPrefix + "ConditionValue");
  CString strTerm = GetSetting(strPrefix + "ConditionTerm");
  if (strTerm.IsEmpty()) strTerm = "==";
  const INDEX a = ScanNumber(strA);
  const INDEX b = ScanNumber(strB);
  if (strTerm == "==") return strA == strB;
  if (strTerm == "!=") return strA != strB;
  if (strTerm == "<") return a < b;
  if (strTerm == "<=") return a <= b;
  if (strTerm == ">") return a > b;
  if (strTerm == ">=") return a >= b;
  return -1;
}

void CInstallerInstance::RunAction(const CHAR *strAction, BOOL bMustHaveCondition) {
  const INDEX iCondition = EvaluateCondition(strAction);
  if (iCondition == -1 && bMustHaveCondition) {
    conError("Action %1 does not exist!\n", strAction);
    return;
  }
  if (iCondition == 0) {
    conLog("Skipping action %1, condition not satisfied.\n", strAction);
    return;
  }
  conLog("Executing action %1.\n", strAction);
  const CString strPrefix = CString(strAction) + ".";
  auto Key = [&](const CHAR *strKey) { return GetSetting(strPrefix + strKey); };

  const CString strRun = Key("Run");
  if (!strRun.IsEmpty()) {
    const CString strProgram = ExpandText(strRun);
    conLog("Running program %1.\n", strProgram);
    const SQUAD hProcess = sysStartProcess(filVirtualToNativePath(strProgram), CStaticStackArray<CString>());
    if (Key("Wait") == "1") {
      sysWaitForProcess(hProcess);
    } else {
      sysReleaseProcess(hProcess);
    }
  }

  const CString strSetVar = Key("SetVar");
  if (!strSetVar.IsEmpty()) SetSetting(ExpandText(strSetVar), ExpandText(Key("SetValue")));

  const CString strShellExec = Key("ShellExec");
  if (!strShellExec.IsEmpty()) OpenDocument(ExpandText(strShellExec));

  const CString strShellExecLoc = Key("ShellExecLoc");
  if (!strShellExecLoc.IsEmpty()) OpenDocument(strGetLocalizedFileName(ExpandText(strShellExecLoc)));

  CStaticStackArray<CString> astrLocales;
  SplitLines(Key("LocalesList"), astrLocales);

  const CString strLocaleToVar = Key("LocaleToVar");
  if (!strLocaleToVar.IsEmpty()) {
    SetSetting(strLocaleToVar, strPrintF("%1", LocalePosition(astrLocales, str_strCurrentLocale)));
  }

  const CString strLocaleFromVar = Key("LocaleFromVar");
  if (!strLocaleFromVar.IsEmpty()) {
    INDEX iLocale = 0;
    if (strScanF(GetSetting(strLocaleFromVar), "%1", &iLocale) < 0) iLocale = 0;
    str_strCurrentLocale = iLocale >= 0 && iLocale < astrLocales.Count() ? astrLocales[iLocale] : CString();
    // The record carries the choice to the uninstaller, which shows its
    // pages in the language the installation was made in.
    if (ins_pidData != nullptr) ins_pidData->id_strLocale = str_strCurrentLocale;
    try {
      strLoadTransTables();
      LoadIniFiles(TRUE);
    } catch (QuorvelEngine::CException &ex) {
      conError("%1\n", ex.GetMessage());
    }
  }

  if (Key("Quit") == "1") guiScheduleCommand(IDENT::FromText("Command.ExitApplication"), nullptr, SAO_AFTER);
}
