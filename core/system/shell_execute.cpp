/*
 * Turns item texts into targets and hands each to xdg-open as a detached process. Addresses pass
 * unchanged, while other items go through the virtual path conversion first. A list is split at
 * its double quotes, but sysShellOpen takes its text as a single item.
 */
#include "core/system/shell_execute.h"

#include "core/errors/code_guard.h"
#include "core/files/virtual_paths.h"
#include "os/os_process.h"

namespace {
// "scheme://", the scheme a letter followed by letters, digits, "+", "-" or ".".
BOOL IsAddress(const CHAR *str) {
  const auto IsLetter = [](CHAR ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); };
  // An empty text stops here, since its terminator is no letter.
  if (!IsLetter(str[0])) return FALSE;
  INDEX i = 1;
  while (IsLetter(str[i]) || (str[i] >= '0' && str[i] <= '9') || str[i] == '+' || str[i] == '-' || str[i] == '.') {
    i++;
  }
  // Each test runs only if the one before it held, so nothing past the terminator is read. "C:\x"
  // fails at the backslash and counts as a path.
  return str[i] == ':' && str[i + 1] == '/' && str[i + 2] == '/';
}

// The target is one argument of the opener, which no shell ever sees.
BOOL OpenTarget(CString strTarget) {
  // An item must never pass for an option of the opener.
  if (strTarget.CharAt(0) == '-') strPrepend(strTarget, "./");
  const CHAR *const apstrArgs[] = {"xdg-open", strTarget.Text(), nullptr};
  return osStartDetachedProcess(apstrArgs[0], apstrArgs);
}
}  // namespace

// Appends to assi without clearing it; a null text adds nothing.
void sysGetShellItems(const CHAR *strText, CStaticStackArray<SysShellItem> &assi) {
  if (strText == nullptr) return;
  const CHAR *pch = strText;
  for (;;) {
    const CHAR *pchOpen = pch;
    while (*pchOpen != 0 && *pchOpen != '"') pchOpen++;
    if (*pchOpen == 0) return;
    const CHAR *pchClose = pchOpen + 1;
    while (*pchClose != 0 && *pchClose != '"') pchClose++;
    if (*pchClose == 0) return;
    // Continues after the closing quote, so that it cannot open the next item: "a" x "b" yields a
    // and b.
    pch = pchClose + 1;

    assi.Push(sysGetShellItem(strMid(pchOpen + 1, 0, INDEX(pchClose - pchOpen - 1))));
  }
}

SysShellItem sysGetShellItem(const CHAR *strItem) {
  if (IsAddress(strItem)) return SysShellItem{strItem, TRUE};
  return SysShellItem{filVirtualToNativePath(strItem), FALSE};
}

BOOL sysShellOpen(const CHAR *strItem) { return OpenTarget(sysGetShellItem(strItem).ssi_strTarget); }

void sysShellExecute(const CHAR *strText) {
  CStaticStackArray<SysShellItem> assi;
  sysGetShellItems(strText, assi);
  for (INDEX i = 0; i < assi.Count(); i++) OpenTarget(assi[i].ssi_strTarget);
}
