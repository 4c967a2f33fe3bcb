/*
 * Converts between a file name with a resource name and the single text "file|name", and compares
 * such pairs without regard to ASCII case; the text constructor goes through SetFromText.
 */
#include "gui/dialogs/resources/resource_path.h"

#include "core/format/print.h"
#include "core/meta/types/declare.h"
#include "core/text/compare.h"
#include "core/text/search.h"

CResourcePath::CResourcePath(const char *strFileName, const char *strName)
    : rp_strName(strName), rp_strFileName(strFileName) {}

CResourcePath::CResourcePath(const char *strText) { SetFromText(strText); }

void CResourcePath::SetFromText(const char *strText) {
  // Without a bar the old name stays: setting "b.tex" on an object named "Wood" leaves it naming
  // "Wood" in "b.tex".
  if (strFindCharExact(strText, '|') < 0) {
    rp_strFileName = strText;
    return;
  }
  // The halves go through locals, so strText may point into either member.
  CString strFileName;
  CString strName;
  strSplitAtBar(strText, strFileName, strName);
  rp_strFileName = strFileName;
  rp_strName = strName;
}

CString CResourcePath::GetText(void) const {
  if (rp_strFileName.IsEmpty()) return CString();
  if (rp_strName.IsEmpty()) return rp_strFileName;
  return rp_strFileName + "|" + rp_strName;
}

CString CResourcePath::GetDescription(void) const {
  if (rp_strName.IsEmpty()) return rp_strFileName;
  return strPrintF("%1 - %2", rp_strName, rp_strFileName);
}

BOOL CResourcePath::IsEqual(const CResourcePath &rp) const {
  return strCompareNoCase(rp_strName, rp.rp_strName) == 0 && strCompareNoCase(rp_strFileName, rp.rp_strFileName) == 0;
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_STRUCT(CResourcePath, 1)
    MD_MEMBER(CString, rp_strName, 1, 0, "Name")
    MD_MEMBER(CString, rp_strFileName, 2, 0, "File name")
  MD_END_CLASS()
}
