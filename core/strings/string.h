#pragma once
// CString: the engine's owned, zero-terminated UTF-8 text. One pointer that is
// never null; every empty string points at one shared constant empty text, so
// an empty string never allocates. A non-empty buffer belongs to one string
// alone and is charged to the string data type.
//
// CWString: the same for UTF-16 units (buffers untyped).

#include "core/containers/element_type.h"
#include "core/text/text.h"

#include <utility>

class CDataType;

// The data type that string buffers are charged to. Null, which charges the
// "Unknown" type, until the type registration sets it.
CDataType *strGetStringDataType(void);
void strSetStringDataType(CDataType *pdt);

// While set, every text copied into a new CString is also recorded (see
// core/strings/string_tracking.h).
extern BOOL mmt_bTrackStrings;

class CString {
public:
  CHAR *str_pchBuffer;  // never null; the shared empty text when empty

  CString(void);
  CString(const CHAR *str);
  // A copy of ctChars bytes (the empty string for 0 or less).
  CString(const CHAR *pchText, INDEX ctChars);
  CString(const CString &str);
  CString(CString &&str) noexcept;
  ~CString(void);
  CString &operator=(const CHAR *str) {
    AssignText(str);
    return *this;
  }
  CString &operator=(const CString &str) {
    AssignString(str);
    return *this;
  }
  CString &operator=(CString &&str) noexcept;

  // UTF-8 from UTF-16; a lone surrogate becomes the replacement character.
  static CString FromWide(const WCHAR *wstr);

  // Copy the new text first, then release the old buffer (self-assignment safe).
  void AssignText(const CHAR *str);
  // The same for a text whose length the caller knows: ctChars bytes (the
  // empty string for 0 or less), which may lie inside this string.
  void AssignText(const CHAR *pchText, INDEX ctChars);
  void AssignString(const CString &str);
  // Becomes the shared empty text.
  void Clear(void);
  // Room for ctChars characters whose first byte is the terminator, to be
  // written in place through Buffer(); 0 gives the shared empty text.
  void Allocate(INDEX ctChars);
  // ct copies of one character.
  void Fill(INDEX ct, CHAR ch);

  // Comparison ignores ASCII case.
  BOOL EqualsString(const CString &str) const;
  BOOL EqualsText(const CHAR *str) const;
  BOOL DiffersString(const CString &str) const { return !EqualsString(str); }
  BOOL DiffersText(const CHAR *str) const { return !EqualsText(str); }
  bool operator==(const CString &str) const { return EqualsString(str); }
  bool operator==(const CHAR *str) const { return EqualsText(str); }
  bool operator!=(const CString &str) const { return DiffersString(str); }
  bool operator!=(const CHAR *str) const { return DiffersText(str); }

  // The byte at an index; 0 when the index is negative or at or past the end.
  CHAR CharAt(INDEX i) const;
  INDEX Length(void) const { return strLen(str_pchBuffer); }
  BOOL IsEmpty(void) const { return str_pchBuffer[0] == 0; }
  const CHAR *Text(void) const { return str_pchBuffer; }
  operator const CHAR *(void) const { return str_pchBuffer; }
  // Writable buffer of a string built in place (never the shared empty text
  // when the string was given a length by Allocate).
  CHAR *Buffer(void) { return str_pchBuffer; }

  // Appends in place, enlarging the buffer (as strAppendText).
  inline void AppendText(const CHAR *str);
  CString &operator+=(const CHAR *str) {
    AppendText(str);
    return *this;
  }

  // Stream form: the length as a 32-bit little-endian number, then the bytes
  // without the terminator. Works with any stream that has
  // Write(const void *, SLONG) and Read(void *, SLONG) returning the count read.
  template <class Stream> void WriteToStream(Stream &strm) const;
  // Replaces the string with what the stream holds. A length of 2^31 or more,
  // or a stream that delivers fewer bytes than the length says, leaves the
  // string empty and gives FALSE; nothing is allocated beyond what arrived.
  template <class Stream> BOOL ReadFromStream(Stream &strm);

  // Whole text files by virtual path: defined by the stream layer, which owns
  // opening files and detecting their text encoding.
  void LoadFromTextFile(const CHAR *strPath);
  void SaveToFile(const CHAR *strPath) const;
};

void strAppendText(CString &str, const CHAR *strTail);
inline void CString::AppendText(const CHAR *str) { strAppendText(*this, str); }

template <> struct ContainerElementType<CString> {
  static CDataType *Get(void) { return strGetStringDataType(); }
};

// Gives a string room for ctChars characters (the terminator at ctChars);
// 0 leaves the shared empty text. Existing bytes up to the new length stay.
void strReallocBuffer(CString &str, INDEX ctChars);

// Construction.
CString strFromChar(CHAR ch);
CString strFromIndex(INDEX i);
// "%1" with a floating-point argument: defined with the formatter, which owns
// the floating-point text form.
CString strFromFloat(FLOAT f);

// Concatenation.
CString strConcat(const CHAR *strA, const CHAR *strB);
CString strConcatStrings(const CString &strA, const CString &strB);
CString strConcatStringText(const CString &strA, const CHAR *strB);
CString strConcatTextString(const CHAR *strA, const CString &strB);
inline CString operator+(const CString &strA, const CString &strB) { return strConcatStrings(strA, strB); }
inline CString operator+(const CString &strA, const CHAR *strB) { return strConcatStringText(strA, strB); }
inline CString operator+(const CHAR *strA, const CString &strB) { return strConcatTextString(strA, strB); }

// Parts of a text, clipped to its ends.
CString strMid(const CHAR *str, INDEX iStart, INDEX ctChars);
CString strLeft(const CHAR *str, INDEX ctChars);
CString strRight(const CHAR *str, INDEX ctChars);
void strSplitAt(const CHAR *str, INDEX i, CString &strLeftPart, CString &strRightPart);
// Splits at the first "|" (as in "file|name"); the second part is empty when
// there is none.
void strSplitAtBar(const CHAR *strText, CString &strFirst, CString &strSecond);
// The reverse: the file, "|" and the name; the file alone for an empty name.
CString strJoinAtBar(const CHAR *strFile, const CHAR *strName);

// In-place editing. A negative count removes nothing.
void strDeleteRange(CString &str, INDEX iStart, INDEX ctChars);
void strDeleteHead(CString &str, INDEX ctChars);
void strDeleteTail(CString &str, INDEX ctChars);
CString strCutMid(CString &str, INDEX iStart, INDEX ctChars);
CString strCutHead(CString &str, INDEX ctChars);
CString strCutTail(CString &str, INDEX ctChars);
// The text before the first line feed, removed with that line feed (the whole
// text when there is none).
CString strCutLine(CString &str);
void strDeleteCharAt(CString &str, INDEX i);
void strInsertCharAt(CString &str, INDEX i, CHAR ch);
void strInsertTextAt(CString &str, INDEX i, const CHAR *strInsert);
void strPrepend(CString &str, const CHAR *strHead);
void strAppendText(CString &str, const CHAR *strTail);
// Spaces and line feeds only; tab and carriage return stay.
void strTrimLeft(CString &str);
void strTrimRight(CString &str);
void strTrimSpaces(CString &str);
CString strToLowerCopy(const CHAR *str);
CString strToUpperCopy(const CHAR *str);

// Replacing: false at once for an empty searched text; "all" resumes after
// each inserted replacement.
BOOL strReplaceFirst(CString &str, const CHAR *strFind, const CHAR *strReplace);  // no case
BOOL strReplaceFirstExact(CString &str, const CHAR *strFind, const CHAR *strReplace);
BOOL strReplaceAll(CString &str, const CHAR *strFind, const CHAR *strReplace);  // no case
BOOL strReplaceAllExact(CString &str, const CHAR *strFind, const CHAR *strReplace);
BOOL strReplaceLast(CString &str, const CHAR *strFind, const CHAR *strReplace);  // no case
// No case; an empty part is never removed.
BOOL strRemovePrefix(CString &str, const CHAR *strPrefix);
BOOL strRemoveSuffix(CString &str, const CHAR *strSuffix);

// Prints a text to standard output unchanged.
void strPrintToStdout(const CHAR *str);

template <class Stream> void CString::WriteToStream(Stream &strm) const {
  const ULONG ulLength = ULONG(strLen(str_pchBuffer));
  const UBYTE aubLength[4] = {UBYTE(ulLength), UBYTE(ulLength >> 8), UBYTE(ulLength >> 16), UBYTE(ulLength >> 24)};
  strm.Write(aubLength, 4);
  if (ulLength > 0) strm.Write(str_pchBuffer, SLONG(ulLength));
}

template <class Stream> BOOL CString::ReadFromStream(Stream &strm) {
  UBYTE aubLength[4] = {};
  const BOOL bHaveLength = strm.Read(aubLength, 4) == 4;
  const ULONG ulLength =
      ULONG(aubLength[0]) | ULONG(aubLength[1]) << 8 | ULONG(aubLength[2]) << 16 | ULONG(aubLength[3]) << 24;
  CString strRead;
  // A length the rest of the stream cannot hold is corrupt: refused before
  // anything is allocated for it.
  const SQUAD slLeft = SQUAD(strm.GetSize()) - SQUAD(strm.GetPos());
  if (!bHaveLength || ulLength >= 0x80000000u || SQUAD(ulLength) > slLeft) {
    *this = std::move(strRead);
    return FALSE;
  }
  // Grows geometrically with what arrives, should the stream still end early.
  INDEX ctChunk = 65536;
  INDEX ctRead = 0;
  while (ctRead < INDEX(ulLength)) {
    const INDEX ctNow = INDEX(ulLength) - ctRead < ctChunk ? INDEX(ulLength) - ctRead : ctChunk;
    strReallocBuffer(strRead, ctRead + ctNow);
    if (strm.Read(strRead.str_pchBuffer + ctRead, ctNow) != ctNow) {
      strRead.Clear();
      *this = std::move(strRead);
      return FALSE;
    }
    ctRead += ctNow;
    if (ctChunk <= ctRead) ctChunk = ctRead;
  }
  // A zero byte inside the text ends it.
  strReallocBuffer(strRead, strLen(strRead.str_pchBuffer));
  *this = std::move(strRead);
  return TRUE;
}
