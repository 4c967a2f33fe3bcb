/*
 * Picks the current locale by matching folder names against a language abbreviation, and finds the
 * variant of a file that suits that locale. Both searches try a full name match first and then
 * settle for the same first two letters, ignoring case. The detected choice is kept in
 * str_strCurrentLocale, which the folder and file lookups read, so detection has to run before
 * them.
 */
#include "core/files/file_listing.h"
#include "core/files/file_queries.h"
#include "core/paths/paths.h"
#include "core/system/locale.h"
#include "core/text/compare.h"
#include "core/text/wildcard.h"
#include "core/translation/translation.h"

namespace {

BOOL SameFirstTwoLetters(const CString &strA, const CString &strB) {
  return strToLower(strA.CharAt(0)) == strToLower(strB.CharAt(0)) &&
         strToLower(strA.CharAt(1)) == strToLower(strB.CharAt(1));
}

}  // namespace

void strDetectLocale(void) { strDetectLocaleFor(sysGetUserLocale()); }

void strDetectLocaleFor(const CHAR *strLanguage) {
  const CString strWanted = strLanguage;
  const CStaticStackArray<CString> astrEntries = filFindFiles(str_strLocaleDir, "*");
  CStaticStackArray<CString> astrLocales;
  for (INDEX i = 0; i < astrEntries.Count(); i++) {
    if (filDirectoryExists(astrEntries[i])) astrLocales.Push() = strGetLastDirName(astrEntries[i]);
  }
  for (INDEX i = 0; i < astrLocales.Count(); i++) {
    if (strCompareNoCase(astrLocales[i], strWanted) == 0) {
      // Keeps the folder's own spelling, not the caller's.
      str_strCurrentLocale = astrLocales[i];
      return;
    }
  }
  // A separate pass, so that with "ENG" listed before "ENU" a request for "ENU" still gets the
  // exact folder.
  for (INDEX i = 0; i < astrLocales.Count(); i++) {
    if (SameFirstTwoLetters(astrLocales[i], strWanted)) {
      str_strCurrentLocale = astrLocales[i];
      return;
    }
  }
  str_strCurrentLocale.Clear();
}

CString strGetLocaleFolder(void) {
  if (str_strCurrentLocale.IsEmpty()) return str_strLocaleDir;
  return str_strLocaleDir + str_strCurrentLocale + "/";
}

CString strGetLocalizedFileName(const CHAR *strPath) {
  const CString strExt = strGetFileExt(strPath);
  const CString strName = strGetFileName(strPath);
  // "Name_XXX" carries its own locale.
  const BOOL bOwnLocale = strMatchWildcards(strName, "*_???");
  // "Menu_DEU" splits into the base "Menu" and its own locale "DEU".
  const CString strBase = bOwnLocale ? strLeft(strName, strName.Length() - 4) : strName;
  const CString strOwn = bOwnLocale ? CString(strName.Text() + strName.Length() - 3) : CString();
  const CString strPrefix = strBase + "_";

  const CStaticStackArray<CString> astrEntries = filFindFiles(strGetPath(strPath), "*");
  // Each candidate file's locale name, empty for what does not fit.
  CStaticStackArray<CString> astrLocales;
  for (INDEX i = 0; i < astrEntries.Count(); i++) {
    const CString &strEntry = astrEntries[i];
    // Pushed before the checks so that both arrays share the same indices; a skipped entry keeps
    // an empty locale.
    CString &strLocale = astrLocales.Push();
    if (strHasSuffix(strEntry, "/") || strCompareNoCase(strGetFileExt(strEntry), strExt) != 0) continue;
    const CString strEntryName = strGetFileName(strEntry);
    if (strEntryName.Length() <= strPrefix.Length() || !strHasPrefix(strEntryName, strPrefix)) continue;
    strLocale = strEntryName.Text() + strPrefix.Length();
  }
  for (INDEX i = 0; i < astrEntries.Count(); i++) {
    // Without the empty test, a skipped entry would equal an unset current locale.
    if (!astrLocales[i].IsEmpty() && strCompareNoCase(astrLocales[i], str_strCurrentLocale) == 0) return astrEntries[i];
  }
  for (INDEX i = 0; i < astrEntries.Count(); i++) {
    // A file whose own locale already shares the two letters keeps its path: "Menu_ENG" is not
    // swapped for "Menu_ENC" under "ENU".
    if (!astrLocales[i].IsEmpty() && SameFirstTwoLetters(astrLocales[i], str_strCurrentLocale) &&
        !SameFirstTwoLetters(astrLocales[i], strOwn)) {
      return astrEntries[i];
    }
  }
  return strPath;
}
