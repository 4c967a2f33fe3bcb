#pragma once
// Opening documents and addresses with the programs the desktop associates
// with them.

#include "core/containers/static_stack_array.h"
#include "core/strings/string.h"

// One item of a shell-execute text: an address ("scheme://...") as it is, or
// a virtual path converted to a native one.
struct SysShellItem {
  CString ssi_strTarget;
  BOOL ssi_bAddress;
};

// The items between pairs of double quotes; text outside quotes is ignored and
// a quote without a partner ends the walk. Paths that cannot be converted are
// left out.
void sysGetShellItems(const CHAR *strText, CStaticStackArray<SysShellItem> &assi);

// Opens every item; failures are not reported.
void sysShellExecute(const CHAR *strText);

// One item, whatever characters it holds (quotes included), as one address
// or one virtual path.
SysShellItem sysGetShellItem(const CHAR *strItem);
// Opens the one item as a single argument of the opener, never through a
// shell. FALSE when the opener could not be started (there is none); what
// the opener itself then does is not known here.
BOOL sysShellOpen(const CHAR *strItem);
