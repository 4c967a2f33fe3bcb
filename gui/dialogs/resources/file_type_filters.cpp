/*
 * Splits semicolon-joined filter text into parts and checks file names or resource types against
 * such parts. Both checks walk the array in order and stop at the first entry that lets the item
 * through.
 */
#include "gui/dialogs/resources/file_type_filters.h"

#include "core/meta/types/data_type.h"
#include "core/meta/types/type_registry.h"
#include "core/paths/paths.h"
#include "core/text/search.h"
#include "core/text/wildcard.h"

namespace {
constexpr INDEX FTF_GROW_STEP = 16;
}  // namespace

CStaticStackArray<CString> guiSplitAtSemicolons(const char *strText, BOOL bTrimSpaces) {
  CStaticStackArray<CString> astrParts;
  astrParts.SetGrowStep(FTF_GROW_STEP);
  const CString strAll = strText != nullptr ? strText : "";
  INDEX iStart = 0;
  for (;;) {
    // The index is relative to iStart. For "a;b" the first search gives 1 and iStart becomes 2;
    // the next finds nothing, so the rest, "b", is the last part. Empty text gives one empty part,
    // not none.
    const INDEX iSemicolon = strFindCharExact(strAll.Text() + iStart, ';');
    const INDEX ctChars = iSemicolon < 0 ? strAll.Length() - iStart : iSemicolon;
    CString strPart = strMid(strAll, iStart, ctChars);
    if (bTrimSpaces) strTrimSpaces(strPart);
    astrParts.Push() = strPart;
    if (iSemicolon < 0) break;
    iStart += iSemicolon + 1;
  }
  return astrParts;
}

CStaticStackArray<CString> guiSplitMaskList(const char *strMasks) { return guiSplitAtSemicolons(strMasks, TRUE); }

BOOL guiIsFileMaskedOut(const char *strFileName, const CStaticStackArray<CString> &astrMasks) {
  if (astrMasks.Count() == 0) return FALSE;
  CString strName = strFileName != nullptr ? strFileName : "";
  // Lets a mask that needs a dot, such as "*.*", match "README" as "README.".
  if (strGetFileExt(strName).IsEmpty()) strName += ".";
  for (INDEX i = 0; i < astrMasks.Count(); i++) {
    if (strMatchWildcards(strName, astrMasks[i])) return FALSE;
  }
  return TRUE;
}

BOOL guiIsResourceTypeMaskedOut(const char *strTypeName, const CStaticStackArray<CString> &astrTypes) {
  CDataType *pdt = mdFindDataTypeByName(strTypeName != nullptr ? strTypeName : "");
  for (INDEX i = 0; i < astrTypes.Count(); i++) {
    if (astrTypes[i] == "*") return FALSE;
    if (CDataType::IsDerivedFrom(pdt, mdFindDataTypeByName(astrTypes[i]))) return FALSE;
  }
  return TRUE;
}
