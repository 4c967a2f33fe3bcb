/*
 * Makes the text shown for a resource and registers its two strings as members with the type
 * system.
 */
#include "gui/dialogs/resource_path.h"

#include "core/format/print.h"
#include "core/meta/types/declare.h"

CString CResourcePath::GetDisplayText(void) const {
  if (rp_strName.IsEmpty()) return rp_strFileName;
  return strPrintF("%1 - %2", rp_strName, rp_strFileName);
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_STRUCT(CResourcePath, 1)
    MD_MEMBER(CString, rp_strName, 1, 0)
    MD_MEMBER(CString, rp_strFileName, 2, 0)
  MD_END_CLASS()
}
