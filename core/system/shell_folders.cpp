/*
 * Answers shell-folder lookups from a small table that pairs a root and value name with a function
 * computing the folder. The desktop comes from the user-dirs file or a default below the home
 * folder, while the launcher folders do not consult that file. Folders are computed anew on each
 * request.
 */
#include "core/system/shell_folders.h"

#include "os/os_environment.h"
#include "os/os_text_file.h"

namespace {
// The last element of a key path.
std::string LastKey(const std::string &strKey) {
  // A path without a backslash is its own last element.
  const size_t i = strKey.rfind('\\');
  return i == std::string::npos ? strKey : strKey.substr(i + 1);
}

std::string DesktopFolder(void) { return sysGetUserFolder("DESKTOP", "Desktop"); }
std::string LaunchersFolder(void) { return osGetDataFolder() + "/applications"; }
// Launchers every user of the machine sees.
std::string SharedLaunchersFolder(void) { return "/usr/share/applications"; }

struct ShellFolder {
  RegRootKey sf_rrk;
  const char *sf_strName;
  std::string (*sf_pfFolder)(void);
};
const ShellFolder asfFolders[] = {
    {RRK_CURRENT_USER, "Desktop", DesktopFolder},
    {RRK_CURRENT_USER, "Programs", LaunchersFolder},
    // There is no desktop shared by all users: everyone's shortcuts go on the
    // installing user's desktop.
    {RRK_LOCAL_MACHINE, "Common Desktop", DesktopFolder},
    {RRK_LOCAL_MACHINE, "Common Programs", SharedLaunchersFolder},
};
}  // namespace

std::string sysGetUserFolder(const std::string &strKind, const std::string &strDefault) {
  const std::string strHome = osGetHomeFolder();
  const std::string strVariable = "XDG_" + strKind + "_DIR=";
  std::string strText;
  if (osReadTextFile(osGetConfigFolder() + "/user-dirs.dirs", strText)) {
    size_t iLine = 0;
    while (iLine < strText.size()) {
      size_t iEnd = strText.find('\n', iLine);
      if (iEnd == std::string::npos) iEnd = strText.size();
      std::string strLine = strText.substr(iLine, iEnd - iLine);
      // Advanced before the checks, so each continue below moves on to the next line.
      iLine = iEnd + 1;
      // The name must start the line and include the '=', so comments and indented lines do not
      // match.
      if (strLine.compare(0, strVariable.size(), strVariable) != 0) continue;
      std::string strValue = strLine.substr(strVariable.size());
      // The size check keeps a lone quote from serving as both the opening and the closing one.
      if (strValue.size() < 2 || strValue.front() != '"' || strValue.back() != '"') continue;
      strValue = strValue.substr(1, strValue.size() - 2);
      if (strValue == "$HOME") return strHome;
      if (strValue.compare(0, 6, "$HOME/") == 0) {
        // Position 5 keeps the slash: with home /home/u, "$HOME/Desktop" gives /home/u/Desktop. A
        // home of "/" is dropped so the result does not begin with two slashes.
        return (strHome == "/" ? "" : strHome) + strValue.substr(5);
      }
      // Only absolute paths are accepted. Other values let the search go on, so a later usable
      // line can still answer.
      if (!strValue.empty() && strValue[0] == '/') return strValue;
    }
  }
  return (strHome == "/" ? "" : strHome) + "/" + strDefault;
}

BOOL sysGetDefaultShellFolder(RegRootKey rrk, const std::string &strKey, const std::string &strName,
                              std::string &strFolder) {
  const std::string strLast = LastKey(strKey);
  // Only the last key element is compared; the path above it may be anything.
  if (!regNamesEqual(strLast, "Shell Folders") && !regNamesEqual(strLast, "User Shell Folders")) return FALSE;
  for (const ShellFolder &sf : asfFolders) {
    // The root must match as well as the name. On FALSE strFolder is left unchanged.
    if (sf.sf_rrk == rrk && regNamesEqual(strName, sf.sf_strName)) {
      strFolder = sf.sf_pfFolder();
      return TRUE;
    }
  }
  return FALSE;
}
