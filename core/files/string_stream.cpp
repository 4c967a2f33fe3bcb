/*
 * Moves strings between memory and streams in two forms. The operators store a length word and
 * then the text, and reading rebuilds the string from that layout; narrow strings leave the work
 * to their own methods. Text files are instead decoded whole through the encoder that detection
 * chose, and end up as UTF-8. The wide reader and the text loader fill a local string and move it
 * over the target last, so a throw midway leaves the target as it was.
 */
#include "core/files/string_stream.h"

#include "core/files/replacing_file.h"

#include <utility>

namespace {
constexpr ULONG STR_MAX_STORED_LENGTH = 0x7FFFFFFFu;
constexpr INDEX CT_WIDE_CHUNK = 32768;

// Shifting fixes the byte order whatever the machine's own is: 0x0102 goes out as 02 01 00 00.
// ReadWord must mirror it.
void WriteWord(CStream &strm, ULONG ul) {
  const UBYTE aub[4] = {UBYTE(ul), UBYTE(ul >> 8), UBYTE(ul >> 16), UBYTE(ul >> 24)};
  strm.Write(aub, 4);
}

ULONG ReadWord(CStream &strm) {
  UBYTE aub[4];
  strm.Read(aub, 4);
  return ULONG(aub[0]) | ULONG(aub[1]) << 8 | ULONG(aub[2]) << 16 | ULONG(aub[3]) << 24;
}
}  // namespace

CStream &operator<<(CStream &strm, const CString &str) {
  str.WriteToStream(strm);
  return strm;
}

CStream &operator>>(CStream &strm, CString &str) {
  if (!str.ReadFromStream(strm)) strm.Throw("Invalid string length in stream.");
  return strm;
}

CStream &operator<<(CStream &strm, const CWString &wstr) {
  const INDEX ctUnits = wstr.Length();
  WriteWord(strm, ULONG(ctUnits));
  UBYTE aub[2];
  for (INDEX i = 0; i < ctUnits; i++) {
    const WCHAR wc = wstr.wstr_pwcBuffer[i];
    aub[0] = UBYTE(wc);
    aub[1] = UBYTE(wc >> 8);
    strm.Write(aub, 2);
  }
  return strm;
}

CStream &operator>>(CStream &strm, CWString &wstr) {
  const ULONG ulUnits = ReadWord(strm);
  // The limit is halved because a unit takes two bytes: 0x3FFFFFFF units are 0x7FFFFFFE bytes,
  // which still fits a signed 32-bit count.
  if (ulUnits > STR_MAX_STORED_LENGTH / 2) strm.Throw("Invalid string length in stream.");
  // Grows with what arrives, so a corrupt length cannot allocate far more
  // than the stream holds; a short stream throws from its read.
  CWString wstrRead;
  UBYTE aub[2 * 256];
  INDEX ctRead = 0;
  while (ctRead < INDEX(ulUnits)) {
    // 70000 units, for example, make the buffer grow by 32768, 32768 and then 4464.
    const INDEX ctChunk = INDEX(ulUnits) - ctRead < CT_WIDE_CHUNK ? INDEX(ulUnits) - ctRead : CT_WIDE_CHUNK;
    strReallocWideBuffer(wstrRead, ctRead + ctChunk);
    for (INDEX iDone = 0; iDone < ctChunk;) {
      const INDEX ctNow = ctChunk - iDone < 256 ? ctChunk - iDone : 256;
      strm.Read(aub, 2 * ctNow);
      for (INDEX i = 0; i < ctNow; i++) {
        wstrRead.wstr_pwcBuffer[ctRead + iDone + i] = WCHAR(aub[2 * i] | aub[2 * i + 1] << 8);
      }
      iDone += ctNow;
    }
    ctRead += ctChunk;
  }
  // A zero unit inside the text ends it.
  strReallocWideBuffer(wstrRead, strWideLen(wstrRead.wstr_pwcBuffer));
  wstr = std::move(wstrRead);
  return strm;
}

void CString::LoadFromTextFile(const CHAR *strPath) {
  CStream strm;
  strm.LoadFileToMemory(strPath);
  strm.DetectTextEncoding();
  const SQUAD slLeft = SQUAD(strm.GetSize()) - SQUAD(strm.GetPos());
  if (slLeft <= 0) return;
  // Room for one character's UTF-8 bytes is kept free; the buffer starts at
  // the file's size and doubles, up to the longest string there can be.
  constexpr SQUAD slLongest = 0x7FFFFFFE;
  SQUAD slRoom = slLeft + 4 < slLongest ? slLeft + 4 : slLongest;
  CString strText;
  strReallocBuffer(strText, INDEX(slRoom));
  INDEX iWrite = 0;
  WCHAR wc;
  while (strm.strm_pte->ReadChar(wc)) {
    // A 16-bit character takes at most three UTF-8 bytes. A file of 10 bytes starts with room for
    // 14 and doubles once 12 are written; UTF-16 text can need this, as two bytes there may become
    // three here.
    if (iWrite + 3 > slRoom) {
      if (slRoom == slLongest) strm.Throw("Text file is too large.");
      slRoom = 2 * slRoom < slLongest ? 2 * slRoom : slLongest;
      strReallocBuffer(strText, INDEX(slRoom));
    }
    strEncodeUTF8Char(wc, strText.Buffer(), iWrite);
  }
  strText.Buffer()[iWrite] = 0;
  strReallocBuffer(strText, iWrite);
  *this = std::move(strText);
}

void CString::SaveToFile(const CHAR *strPath) const { filSaveReplacing(strPath, str_pchBuffer, Length()); }
