/*
 * Converts version records to and from their single text form. The parser checks the head and the
 * closing "$", cuts the text at its semicolons into name, numbers and label, and range-checks the
 * numbers. It then formats the new record again and compares that with the input, so the formatter
 * decides what the parser accepts. A change to the format in one of the two must be matched in the
 * other.
 */
#include "core/modules/version.h"

#include "core/errors/exception.h"
#include "core/format/translate.h"
#include "core/text/compare.h"
#include "core/text/search.h"

namespace {

// Goes through the same parser as other version text; it gives major 2, minor 70, build 0 and
// revision 65824.
constexpr const CHAR *COR_VERSION_TEXT = "$Version: Quorvel Yoq 2; 2.070.00:65824; 2006-PATCH-2-070-inc$";
constexpr const CHAR *VERSION_HEAD = "$Version:";
constexpr const CHAR *VERSION_TAIL = "$";

[[noreturn]] void ThrowFormatError(void) { excThrowF(strTranslate("ZODUVersion.FormatError=Version format error.")); }

// Cuts the part before the first ";" (which must not be the first
// character) and the ";" itself off the text; the part comes back trimmed.
CString CutField(CString &strRest) {
  const INDEX iSemicolon = strFindCharExact(strRest, ';');
  // Rejects both a missing semicolon and an empty field before it.
  if (iSemicolon < 1) ThrowFormatError();
  CString strField = strCutHead(strRest, iSemicolon);
  strDeleteHead(strRest, 1);
  strTrimSpaces(strField);
  return strField;
}

}  // namespace

CString corFormatVersionRecord(const CVersionRecord &vr) {
  return strPrintF("$%1: %2; %3.%4.%5:%6; %7$", "Version", vr.vr_strName, vr.vr_slMajor, strFmt(vr.vr_slMinor, "03"),
                   strFmt(vr.vr_slBuild, "02"), vr.vr_slRevision, vr.vr_strLabel);
}

CVersionRecord corParseVersionRecord(const CHAR *strText) {
  if (strText == nullptr) ThrowFormatError();
  const INDEX ctHead = strLen(VERSION_HEAD);
  const INDEX ctText = strLen(strText);
  // The length test comes first: it keeps the index ctText - 1 valid for an empty text and the
  // length passed to strMid below from going negative.
  if (ctText < ctHead + 1 || !strHasPrefixExact(strText, VERSION_HEAD) || strText[ctText - 1] != VERSION_TAIL[0]) {
    ThrowFormatError();
  }
  CString strRest = strMid(strText, ctHead, ctText - ctHead - 1);

  CVersionRecord vr;
  vr.vr_strName = CutField(strRest);
  const CString strNumbers = CutField(strRest);
  // A number still at -1 after the scan fails the range check below.
  SLONG slMajor = -1, slMinor = -1, slBuild = -1, slRevision = -1;
  if (strScanF(strNumbers, "%1.%2.%3:%4", &slMajor, &slMinor, &slBuild, &slRevision) < 0) ThrowFormatError();
  if (slMajor < 1 || slMinor < 1 || slMinor > 999 || slBuild < 0 || slBuild > 99 || slRevision < 0) {
    ThrowFormatError();
  }
  vr.vr_slMajor = slMajor;
  vr.vr_slMinor = slMinor;
  vr.vr_slBuild = slBuild;
  vr.vr_slRevision = slRevision;
  strTrimSpaces(strRest);
  vr.vr_strLabel = strRest;

  // Only the canonical form is accepted.
  if (strCompare(corFormatVersionRecord(vr), strText) != 0) ThrowFormatError();
  return vr;
}

const CVersionRecord &corGetCoreVersion(void) {
  // Initialised once, even with several threads calling; if parsing throws, the next call tries
  // again.
  static const CVersionRecord vrCore = corParseVersionRecord(COR_VERSION_TEXT);
  return vrCore;
}
