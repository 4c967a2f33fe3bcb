// The two questions the installer asks by itself: to close applications
// that must not run while it installs, and to insert the next disk.

#include <cstring>
#include <vector>

#include "core/errors/exception.h"
#include "core/files/stream.h"
#include "core/format/print.h"
#include "core/format/translate.h"
#include "core/text/wildcard.h"
#include "installer/dialogs/installer_message.h"
#include "installer/installer_instance.h"
#include "os/os_process_list.h"
#include "os/os_process_id.h"

namespace {
// What the check of running applications collects.
struct ApplicationCheck {
  CStaticStackArray<CString> ac_astrPatterns;
  CString ac_strTitles;  // one matching title a line
};

// The most of a disk marker's first line that is read: a marker is one
// short line, and a large file there is none.
constexpr SLONG MAX_MARKER_BYTES = 1024;

// The executable and title parts of a pattern ("executable:title"
// wildcards); both empty for a pattern without ":", which matches nothing.
void SplitPattern(const CString &strPattern, CString &strExePattern, CString &strTitlePattern) {
  const CHAR *pchColon = strchr(strPattern.Text(), ':');
  strExePattern = pchColon != nullptr ? strLeft(strPattern, INDEX(pchColon - strPattern.Text())) : "";
  strTitlePattern = pchColon != nullptr ? CString(pchColon + 1) : CString();
}

// Tests one running program against the patterns. Always goes on.
BOOL insFindApplicationWindow(const OSRunningProcess &rp, ApplicationCheck &ac) {
  if (ULONG(rp.rp_slProcess) == osGetProcessID()) return TRUE;
  for (INDEX i = 0; i < ac.ac_astrPatterns.Count(); i++) {
    CString strExePattern, strTitlePattern;
    SplitPattern(ac.ac_astrPatterns[i], strExePattern, strTitlePattern);
    if (strMatchWildcards(rp.rp_strTitle.c_str(), strTitlePattern) &&
        strMatchWildcards(rp.rp_strExecutable.c_str(), strExePattern)) {
      ac.ac_strTitles += CString(rp.rp_strTitle.c_str()) + "\n";
      break;
    }
  }
  return TRUE;
}

// Whether some pattern's executable part matches the program: the others
// cannot match whatever their titles, which are then not read.
BOOL ExecutableMayMatch(const char *strExecutable, void *pvData) {
  const ApplicationCheck &ac = *static_cast<const ApplicationCheck *>(pvData);
  for (INDEX i = 0; i < ac.ac_astrPatterns.Count(); i++) {
    CString strExePattern, strTitlePattern;
    SplitPattern(ac.ac_astrPatterns[i], strExePattern, strTitlePattern);
    if (!strExePattern.IsEmpty() && strMatchWildcards(strExecutable, strExePattern)) return TRUE;
  }
  return FALSE;
}

// Whether the marker file's first line, without surrounding spaces, is the
// expected text; a file that cannot be read does not match.
BOOL MarkerMatches(const CString &strMarker, const CString &strExpected) {
  CHAR ach[MAX_MARKER_BYTES + 1];
  SLONG ct = 0;
  try {
    CStream strm;
    strm.Open(strMarker, "r");
    const SLONG slSize = strm.GetSize();
    ct = strm.Read(ach, slSize < MAX_MARKER_BYTES ? slSize : MAX_MARKER_BYTES);
  } catch (QuorvelEngine::CException &) {
    return FALSE;
  }
  ach[ct < 0 ? 0 : ct] = 0;
  CString strLine = ach;
  strLine = strCutLine(strLine);
  strTrimSpaces(strLine);
  return strLine == strExpected;
}
}  // namespace

BOOL CInstallerInstance::CheckApplicationsClosed(const CHAR *strPatterns) {
  ApplicationCheck ac;
  CString strRest = strPatterns;
  while (!strRest.IsEmpty()) ac.ac_astrPatterns.Push() = strCutLine(strRest);
  for (;;) {
    ac.ac_strTitles.Clear();
    std::vector<OSRunningProcess> arp;
    osListRunningProcesses(arp, ExecutableMayMatch, &ac);
    for (const OSRunningProcess &rp : arp) insFindApplicationWindow(rp, ac);
    if (ac.ac_strTitles.IsEmpty()) return TRUE;
    if (GetSetting("AskUserToCloseApplications") == "0") return FALSE;
    const CString strText = strPrintF(strTranslate("ZODUInstaller.CloseApplications=Setup has detected that following "
                                                   "applications are running:\n%1Please close the applications and "
                                                   "press Retry to retry. Press Cancel if you wish to cancel the "
                                                   "setup."),
                                      ac.ac_strTitles);
    const INDEX iRetry = 0;
    const INDEX iAnswer = insMessageBox(
        "", strText, IDENT::FromText("Icon.Warning"),
        {strTranslate("ZODUInstaller.ButtonRetry=&Retry"), strTranslate("ZODUInstaller.ButtonCancel=&Cancel")}, iRetry,
        iRetry);
    if (iAnswer != iRetry) return FALSE;
  }
}

BOOL CInstallerInstance::AskForDisk(INDEX iDisk) {
  const CString strMarker = GetSetting("SourceFolder") + strPrintF("Disk%1/Disk%1.txt", iDisk);
  const CString strExpected = GetSetting("ProductNameShort") + strPrintF("-Disk%1", iDisk);
  for (;;) {
    if (MarkerMatches(strMarker, strExpected)) return TRUE;
    const INDEX iOk = 0, iCancel = 1;
    const INDEX iAnswer = insMessageBox(
        "", strPrintF(strTranslate("ZODUInstaller.InsertDisk=Please insert disk %1 and press Ok."), iDisk),
        IDENT::FromText("Icon.Warning"),
        {strTranslate("ZODUInstaller.ButtonOk=&Ok"), strTranslate("ZODUInstaller.ButtonCancel=&Cancel")}, iOk, iCancel);
    if (iAnswer != iOk) {
      if (ins_pdlgDialog != nullptr) ins_pdlgDialog->OnReject();
      return FALSE;
    }
  }
}
