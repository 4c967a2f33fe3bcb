/*
 * Reads the text form of metadata line by line. Reading an item starts with NextLine, which puts
 * the next non-blank line, trimmed, into tmr_strLine; the item's method then matches the label, if
 * it has one, and parses what follows with the small scanners at the top. ReadStreamLine fetches
 * the bytes beneath this and leaves the stream just behind the line. Layout errors go through
 * Error, which reports the line counter tmr_iLine; ReadHeader sets that counter, so it comes
 * first.
 */
#include "core/meta/files/meta_text_parser.h"

#include <cstring>

#include "core/errors/exception.h"
#include "core/files/stream.h"
#include "core/format/translate.h"
#include "core/text/char_class.h"

namespace {
BOOL IsSpace(CHAR ch) { return ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t'; }

const char *SkipSpaces(const char *pch) {
  while (IsSpace(*pch)) pch++;
  return pch;
}

// The text after the prefix (ASCII case ignored), or null when the text does
// not begin with it.
const char *AfterPrefix(const char *strText, const char *strPrefix) {
  const size_t ct = std::strlen(strPrefix);
  for (size_t i = 0; i < ct; i++) {
    if (strText[i] == 0) return nullptr;
    if (strToLower(strText[i]) != strToLower(strPrefix[i])) return nullptr;
  }
  // The match may stop inside a longer word: "Count" on "Counter:5" leaves "er:5". Callers that
  // need the whole label must check for the ':' that follows it.
  return strText + ct;
}

SLONG HexDigit(CHAR ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// IS_NONE means no digit was found, and then neither output is written; IS_TOO_BIG sets only the
// end pointer.
enum IntegerScan { IS_NONE, IS_VALUE, IS_TOO_BIG };

// A decimal integer after optional spaces and a sign. A number that does not
// fit 32 bits is told apart: read as wrapped it would be another number
// (4294967295 an index of -1, "no object").
IntegerScan ScanInteger(const char *pch, SLONG &slValue, const char *&pchEnd) {
  pch = SkipSpaces(pch);
  const BOOL bNegative = *pch == '-';
  if (*pch == '-' || *pch == '+') pch++;
  if (!strIsDigit(*pch)) return IS_NONE;
  SQUAD sqMagnitude = 0;
  BOOL bTooBig = FALSE;
  for (; strIsDigit(*pch); pch++) {
    sqMagnitude = sqMagnitude * 10 + (*pch - '0');
    if (sqMagnitude > SQUAD(0x80000000)) {
      bTooBig = TRUE;
      // Holding the magnitude just above the limit keeps further digits from overflowing 64 bits,
      // while the loop still runs to the end of the number.
      sqMagnitude = SQUAD(0x80000000) + 1;
    }
  }
  pchEnd = pch;
  // The negative range reaches one further: 2147483648 is too big, but -2147483648 is accepted.
  if (bTooBig || sqMagnitude > (bNegative ? SQUAD(0x80000000) : SQUAD(0x7FFFFFFF))) return IS_TOO_BIG;
  slValue = SLONG(bNegative ? -sqMagnitude : sqMagnitude);
  return IS_VALUE;
}

BOOL EndsWithBrace(const char *strText) {
  const size_t ct = std::strlen(strText);
  return ct > 0 && strText[ct - 1] == '{';
}
}  // namespace

BOOL CTextMetaReader::Recognise(void) {
  // A stream shorter than the name cannot be this form. The comparison below is exact in case, and
  // peeking leaves the position where it was.
  if (mr_pstrm->GetSize() - mr_pstrm->GetPos() < MD_TEXT_RECOGNISE_LENGTH) return FALSE;
  CHAR ach[MD_TEXT_RECOGNISE_LENGTH];
  if (mr_pstrm->Peek(ach, MD_TEXT_RECOGNISE_LENGTH) != MD_TEXT_RECOGNISE_LENGTH) return FALSE;
  return std::memcmp(ach, MD_TEXT_HEADER_NAME, size_t(MD_TEXT_RECOGNISE_LENGTH)) == 0;
}

void CTextMetaReader::ReadStreamLine(void) {
  tmr_strBytes.clear();
  constexpr SLONG CT_BLOCK = 256;
  CHAR ach[CT_BLOCK];
  for (;;) {
    const SLONG ctLeft = mr_pstrm->GetSize() - mr_pstrm->GetPos();
    if (ctLeft <= 0) {
      // A last line without a line end still counts as a line; only when nothing was gathered is
      // the end of the stream an error.
      if (!tmr_strBytes.empty()) break;
      throw QuorvelEngine::CFileException(strTranslate("ZODUStream.EndOfFile=EOF reached!"),
                                          mr_pstrm->GetDescription());
    }
    const SLONG ct = ctLeft < CT_BLOCK ? ctLeft : CT_BLOCK;
    mr_pstrm->Peek(ach, ct);
    // Lines end with LF, CR LF or CR, as the stream's own lines do.
    SLONG ctLine = 0;
    while (ctLine < ct && ach[ctLine] != '\n' && ach[ctLine] != '\r') ctLine++;
    const BOOL bEnded = ctLine < ct;
    tmr_strBytes.append(ach, size_t(ctLine));
    // Only the line and one end character are consumed, though up to 256 bytes were peeked, so the
    // next line is still in the stream. A block without a line end is taken whole and the loop
    // goes on.
    const SLONG ctConsumed = bEnded ? ctLine + 1 : ct;
    mr_pstrm->MovePos(ctConsumed);
    filCountBytesRead(ctConsumed);
    if (!bEnded) continue;
    // The LF of a CR LF pair may lie outside the peeked block, so it is looked for in the stream
    // itself. Left there, it would be read as an extra blank line and put the line counter off.
    if (ach[ctLine] == '\r' && mr_pstrm->GetSize() - mr_pstrm->GetPos() > 0) {
      CHAR chNext = 0;
      mr_pstrm->Peek(&chNext, 1);
      if (chNext == '\n') {
        mr_pstrm->MovePos(1);
        filCountBytesRead(1);
      }
    }
    break;
  }
  // A zero byte would end the CString early; it stands for nothing the writer
  // writes, so it becomes the character for what cannot be represented.
  for (CHAR &ch : tmr_strBytes) {
    if (ch == 0) ch = CHAR(0x1F);
  }
}

void CTextMetaReader::NextLine(void) {
  for (;;) {
    ReadStreamLine();
    // Blank lines are counted too, so that the number in an error keeps step with the file.
    tmr_iLine++;
    size_t iStart = 0;
    size_t iEnd = tmr_strBytes.size();
    while (iStart < iEnd && IsSpace(tmr_strBytes[iStart])) iStart++;
    while (iEnd > iStart && IsSpace(tmr_strBytes[iEnd - 1])) iEnd--;
    if (iEnd > iStart) {
      tmr_strLine = CString(tmr_strBytes.data() + iStart, INDEX(iEnd - iStart));
      return;
    }
  }
}

SLONG CTextMetaReader::ReadHeader(void) {
  tmr_iLine = 1;
  NextLine();
  const char *pchRest = AfterPrefix(tmr_strLine, MD_TEXT_HEADER_NAME);
  if (pchRest == nullptr) Error("Bad metadata header");
  SLONG slVersion = -1;
  if (strScanF(SkipSpaces(pchRest), "Version %1 {", &slVersion) < 0) slVersion = -1;
  if (slVersion < 0) Error("Bad metadata format version");
  mr_slVersion = slVersion;
  return slVersion;
}

// A null or empty label means that the line starts with the colon itself. The result points into
// tmr_strLine and is good only until the next NextLine.
const char *CTextMetaReader::AfterLabelAndColon(const char *strLabel, const char *strError) {
  const char *pch = tmr_strLine.Text();
  if (strLabel != nullptr && strLabel[0] != 0) {
    pch = AfterPrefix(pch, strLabel);
    if (pch == nullptr) ErrorF(strError, strLabel);
  }
  if (*pch != ':') ErrorF(strError, strLabel != nullptr ? strLabel : "");
  return pch + 1;
}

void CTextMetaReader::ReadInt(const char *strLabel, SLONG &slValue) {
  NextLine();
  const char *pch = tmr_strLine.Text();
  if (strLabel != nullptr && strLabel[0] != 0) {
    pch = AfterPrefix(pch, strLabel);
    if (pch == nullptr) ErrorF("Expected keyword '%1'", strLabel);
  }
  SLONG sl = -1;
  const char *pchEnd = pch;
  const IntegerScan is = *pch == ':' ? ScanInteger(pch + 1, sl, pchEnd) : IS_NONE;
  if (is == IS_TOO_BIG) ErrorF("Integer out of range '%1'", pch);
  // The number must run to the end of the line: ":12" gives 12, while ":12x" is refused. The
  // caller's value is set only after this check.
  if (is == IS_NONE || *pchEnd != 0) ErrorF("Invalid integer '%1'", pch);
  slValue = sl;
}

void CTextMetaReader::ReadString(const char *strLabel, CString &strValue) {
  NextLine();
  const char *pch = SkipSpaces(AfterLabelAndColon(strLabel, "Expected keyword '%1'"));
  if (*pch != '"') Error("Quote (\") expected");
  pch++;
  std::string strText;
  for (;;) {
    if (*pch == 0) {
      // The string goes on in the next line, which begins with a quote.
      NextLine();
      pch = tmr_strLine.Text();
      if (*pch != '"') Error("Quote (\") expected");
      pch++;
      // The parts are joined with nothing between them: a line "ab followed by a line "cd" gives
      // abcd.
      continue;
    }
    if (*pch == '"') break;
    if (*pch == '\\') {
      pch++;
      // A backslash at the end of a line adds nothing; the loop then sees the terminator and moves
      // on to the next line.
      if (*pch == 0) continue;
      strText += *pch == 'n' ? '\n' : (*pch == 'r' ? '\r' : *pch);
      pch++;
      continue;
    }
    strText += *pch++;
  }
  strValue = CString(strText.data(), INDEX(strText.size()));
}

void CTextMetaReader::ReadKind(const char *strLabel, SLONG &slKind) {
  NextLine();
  // A copy is taken because the trimming changes the string in place.
  CString strName = AfterLabelAndColon(strLabel, "Expected keyword '%1'");
  strTrimSpaces(strName);
  const SLONG sl = mdFindMetaKindByName(strName);
  if (sl < 0) ErrorF("Unknown type '%1'.", strName);
  slKind = sl;
}

// Expects two hex digits for each byte and a single space between bytes: "0A FF" fills two bytes
// with 10 and 255. On an error the bytes before it have already been written to the buffer.
void CTextMetaReader::ReadRaw(const char *strLabel, void *pvBuffer, SLONG ctBytes) {
  NextLine();
  const char *pch = tmr_strLine.Text();
  if (strLabel != nullptr && strLabel[0] != 0) {
    pch = AfterPrefix(pch, strLabel);
    if (pch == nullptr) Error("Expected data for simple type");
  }
  if (*pch != ':') Error("Expected data for simple type");
  pch = SkipSpaces(pch + 1);
  UBYTE *pub = static_cast<UBYTE *>(pvBuffer);
  for (SLONG i = 0; i < ctBytes; i++) {
    if (pch[0] == 0 || pch[1] == 0) Error("Invalid data for simple type");
    const SLONG slHigh = HexDigit(pch[0]);
    if (slHigh < 0) ErrorF("Invalid hex digit '%1'", pch[0]);
    const SLONG slLow = HexDigit(pch[1]);
    if (slLow < 0) ErrorF("Invalid hex digit '%1'", pch[1]);
    pub[i] = UBYTE(slHigh << 4 | slLow);
    pch += 2;
    if (i + 1 < ctBytes) {
      // The second test refuses a double space, and is reached only when pch[0] is a space, so it
      // never reads past the terminator.
      if (pch[0] != ' ' || pch[1] == ' ') Error("Invalid data for simple type");
      pch++;
    }
  }
}

void CTextMetaReader::BeginBlock(const char *strLabel, const char *) {
  NextLine();
  const char *pch = tmr_strLine.Text();
  if (strLabel != nullptr && strLabel[0] != 0) pch = AfterPrefix(pch, strLabel);
  // What stands between the label and the closing brace is not checked, and the tag is ignored.
  if (pch == nullptr || !EndsWithBrace(pch)) ErrorF("Expected start of block '%1'", strLabel);
}

void CTextMetaReader::EndBlock(void) {
  NextLine();
  if (tmr_strLine != "}") Error("Expected end of block");
}

void CTextMetaReader::BeginList(const char *strLabel, const char *, SLONG &ctCount) {
  NextLine();
  const char *pch = tmr_strLine.Text();
  if (strLabel != nullptr && strLabel[0] != 0) pch = AfterPrefix(pch, strLabel);
  if (pch == nullptr || !EndsWithBrace(pch)) ErrorF("Expected start of list '%1'", strLabel);
  SLONG ct = -1;
  const char *pchEnd = pch;
  const IntegerScan is = ScanInteger(pch, ct, pchEnd);
  if (is == IS_TOO_BIG) ErrorF("Integer out of range '%1'", pch);
  // A missing number becomes -1, which CheckCount refuses as an invalid count.
  if (is == IS_NONE) ct = -1;
  // A size of 0 counts as one byte for each element, scaled by GetBytesPerStoredByte. ctCount is
  // set only once the count has passed.
  CheckCount(ct, 0);
  ctCount = ct;
}

void CTextMetaReader::EndList(void) {
  NextLine();
  // The line is already trimmed, so an indented brace matches, but one with more text on its line
  // does not.
  if (tmr_strLine != "}") Error("Expected end of list");
}

void CTextMetaReader::Error(const char *strMessage) {
  // The message takes the form "description(line): message".
  throw QuorvelEngine::CSimpleException(strPrintF("%1(%2): ", mr_pstrm->GetDescription(), tmr_iLine) + strMessage);
}
