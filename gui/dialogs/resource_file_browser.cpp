#include "gui/dialogs/resource_file_browser.h"

// Neutral until the resource file browser exists: as if cancelled.
BOOL guiBrowseForResourceFile(const char *, const char *, INDEX, const char *, const ResourceFilter &,
                              CStaticStackArray<CString> &, SLONG, SLONG) {
  return FALSE;
}
