#pragma once
// The installed DirectX version, for the presets "DXVersionName" and
// "DXVersionNum". The version is a major and a minor number and a letter (a
// space for none): 9.0c. This system has neither the diagnostic object nor a
// system folder of such libraries, so the probe ends in its fallback 0.0; the
// inference from library versions is kept whole over a version look-up that
// callers can supply.

#include "core/types.h"

// Result codes of the probe's operations.
enum : SLONG {
  INS_OK = 0,
  INS_E_FAIL = SLONG(0x80004005u),
  INS_E_OUTOFMEMORY = SLONG(0x8007000Eu),
  INS_E_INVALIDARG = SLONG(0x80070057u),
};

// A library's file version A.B.C.D: high word A * 65536 + B, low word
// C * 65536 + D.
struct InsFileVersion {
  ULONG fv_ulHigh;
  ULONG fv_ulLow;
};
constexpr InsFileVersion insMakeFileVersion(ULONG a, ULONG b, ULONG c, ULONG d) {
  return InsFileVersion{(a << 16) | b, (c << 16) | d};
}

// 1, 0 or -1 as the first version is newer, equal or older; the high words
// decide first, both compare unsigned.
INDEX insCompareVersions(const InsFileVersion &fvA, const InsFileVersion &fvB);

// The packed form (major * 256 + minor) * 256 + letter number, the letter
// number 1 for "a" (either case) to 26 for "z" and 0 for anything else.
SLONG insPackDXVersion(SLONG slMajor, SLONG slMinor, CHAR chLetter);
// "9.0" or "9.0c" (the letter lower-cased; none for a space), cut to fit a
// buffer of ctBuffer bytes with its terminator. Nothing for a null buffer or
// a size of 0 or less.
void insFormatDXVersion(SLONG slMajor, SLONG slMinor, CHAR chLetter, CHAR *pchBuffer, INDEX ctBuffer);

// Answers a library's file version: TRUE and the version, or FALSE when the
// library's version cannot be read.
typedef BOOL (*InsVersionLookup)(const CHAR *strLibrary, InsFileVersion &fv, void *pvData);
// The version the libraries reveal, by sixteen rules of which the last that
// holds wins; 0.0 when none holds.
void insInferDXVersion(InsVersionLookup pfLookup, void *pvData, SLONG &slMajor, SLONG &slMinor, CHAR &chLetter);

// The probe: the packed number (may be null) and the text into a buffer of
// ctBuffer bytes (may be null or 0). INS_OK when it ran.
SLONG insGetDirectXVersion(SLONG *pslPacked, CHAR *pchBuffer, INDEX ctBuffer);
// INS_OK when the diagnostic object gave all three parts; it never does here.
SLONG insGetDXVersionViaDxDiag(SLONG &slMajor, SLONG &slMinor, CHAR &chLetter);
// From the versions of the system folder's libraries; always INS_OK, 0.0 when
// there is no system folder.
SLONG insGetDXVersionViaFileVersions(SLONG &slMajor, SLONG &slMinor, CHAR &chLetter);
// A file's fixed version: INS_OK, INS_E_INVALIDARG for a null or empty path,
// INS_E_FAIL when the file carries no version information (the executables
// of this system carry none).
SLONG insGetFileVersion(const CHAR *strPath, ULONG &ulHigh, ULONG &ulLow);
