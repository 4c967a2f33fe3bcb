#pragma once
// CWString: an owned, zero-terminated UTF-16 text with the ownership rules of
// CString: never null, one shared constant empty text, buffers untyped.

#include "core/text/text.h"

#include <utility>

class CString;

class CWString {
public:
  WCHAR *wstr_pwcBuffer;  // never null; the shared empty text when empty

  CWString(void);
  CWString(const WCHAR *wstr);
  CWString(const CWString &wstr);
  CWString(CWString &&wstr) noexcept;
  ~CWString(void);
  CWString &operator=(const WCHAR *wstr);
  CWString &operator=(const CWString &wstr);
  CWString &operator=(CWString &&wstr) noexcept;

  // A one-unit string; the unit 0 gives the empty string.
  static CWString FromChar(WCHAR wc);
  // Decodes unit by unit until the decoder gives 0: malformed sequences and
  // surrogates that are not part of a pair become the replacement character.
  static CWString FromUTF8(const CHAR *str);

  void Clear(void);
  // The unit at an index; 0 when the index is negative or at or past the end.
  // It measures the text on every call: a walk over the text takes Text()
  // and Length() once instead.
  WCHAR CharAt(INDEX i) const;
  INDEX Length(void) const { return strWideLen(wstr_pwcBuffer); }
  BOOL IsEmpty(void) const { return wstr_pwcBuffer[0] == 0; }
  const WCHAR *Text(void) const { return wstr_pwcBuffer; }
  operator const WCHAR *(void) const { return wstr_pwcBuffer; }

  // Compares through the wide lower-case table (units up to U+050F).
  bool operator!=(const WCHAR *wstr) const { return strCompareWideNoCase(wstr_pwcBuffer, wstr) != 0; }
  bool operator==(const WCHAR *wstr) const { return strCompareWideNoCase(wstr_pwcBuffer, wstr) == 0; }

  // A copy folded through the wide lower-case table.
  CWString ToLowerCopy(void) const;
  // Parts, with the limits of the CString parts.
  CWString Mid(INDEX iStart, INDEX ctUnits) const;
  CWString Left(INDEX ctUnits) const;
  CWString Right(INDEX ctUnits) const;
  void SplitAt(INDEX i, CWString &wstrLeft, CWString &wstrRight) const;
  // In place: removes a range (a range past the end cuts at iStart; a
  // negative start or count changes nothing) and inserts a text at an index
  // (split as by SplitAt).
  void Remove(INDEX iStart, INDEX ctUnits);
  void Insert(INDEX i, const WCHAR *wstr);

  static CWString Concat(const WCHAR *wstrA, const WCHAR *wstrB);
};

inline CWString operator+(const CWString &wstrA, const WCHAR *wstrB) { return CWString::Concat(wstrA, wstrB); }

// Gives a string room for ctUnits units (the terminator at ctUnits).
void strReallocWideBuffer(CWString &wstr, INDEX ctUnits);
