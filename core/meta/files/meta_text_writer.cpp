/*
 * Turns the item calls of the metadata writer into labelled text lines. Each item method builds
 * its text and hands it to Print, the one place here that touches the stream, the indentation and
 * the line-start flag. Blocks, lists and strings raise the level when they open and lower it when
 * they close, so the calls must pair up; the block that WriteHeader opens is closed by Finish.
 */
#include "core/meta/files/meta_text_writer.h"

#include "core/files/stream.h"

#include <charconv>
#include <string>

namespace {
const CHAR *LabelText(const CHAR *strLabel) { return strLabel != nullptr ? strLabel : ""; }

void AppendDecimal(std::string &str, SLONG sl) {
  // The longest value, -2147483648, takes 11 characters, so the conversion cannot run out of room
  // and its error code needs no check.
  char ach[16];
  const auto res = std::to_chars(ach, ach + sizeof(ach), sl);
  str.append(ach, res.ptr);
}
}  // namespace

void CTextMetaWriter::Print(INDEX iDelta, const CHAR *pchText, INDEX ctChars) {
  if (ctChars <= 0) {
    tmw_iIndent += iDelta;
    return;
  }
  // Lowered before the text, so that a closing brace lines up with the line that opened its group.
  if (iDelta < 0) tmw_iIndent += iDelta;
  // The whole step goes to the stream in one write, line ends as CR LF.
  std::string strOut;
  strOut.reserve(size_t(ctChars) + MD_TEXT_INDENT_MAX + 8);
  if (tmw_bAtLineStart) {
    // Clamped in 64 bits, so that no depth can overflow the product.
    const SQUAD sqRoom = SQUAD(MD_TEXT_INDENT_MAX) - SQUAD(MD_TEXT_INDENT_STEP) * tmw_iIndent;
    // The spaces come to step times level, held between 0 and the maximum. With a step of 2 and a
    // maximum of 40, level 3 would leave room 34 and give 6 spaces.
    const SQUAD sqClamped = sqRoom < 0 ? 0 : sqRoom > MD_TEXT_INDENT_MAX ? MD_TEXT_INDENT_MAX : sqRoom;
    strOut.append(size_t(MD_TEXT_INDENT_MAX - sqClamped), ' ');
    tmw_bAtLineStart = FALSE;
  }
  for (INDEX i = 0; i < ctChars; i++) {
    if (pchText[i] == '\n') strOut += '\r';
    strOut += pchText[i];
  }
  tmw_pstrm->Write(strOut.data(), SLONG(strOut.size()));
  // Only a line feed at the very end sets the flag, so a caller passes one line at a time to have
  // each indented.
  if (pchText[ctChars - 1] == '\n') tmw_bAtLineStart = TRUE;
  if (iDelta > 0) tmw_iIndent += iDelta;
}

void CTextMetaWriter::WriteHeader(void) {
  std::string strLabel = MD_TEXT_HEADER_NAME;
  strLabel += " Version ";
  AppendDecimal(strLabel, MD_FORMAT_VERSION);
  BeginBlock(strLabel.c_str(), "");
}

void CTextMetaWriter::Finish(void) { EndBlock(); }

void CTextMetaWriter::WriteInt(const CHAR *strLabel, SLONG slValue) {
  std::string str = LabelText(strLabel);
  str += ": ";
  AppendDecimal(str, slValue);
  str += '\n';
  Print(0, str);
}

void CTextMetaWriter::WriteRaw(const CHAR *strLabel, const void *pvBytes, SLONG ctBytes) {
  static const CHAR achHex[] = "0123456789abcdef";
  std::string str = LabelText(strLabel);
  str += ": ";
  const UBYTE *pub = static_cast<const UBYTE *>(pvBytes);
  // Two digits and a space for each byte: 0x1A, 0x05 becomes "1a 05 ". No bytes leave just the
  // label and colon.
  for (SLONG i = 0; i < ctBytes; i++) {
    str += achHex[pub[i] >> 4];
    str += achHex[pub[i] & 0xF];
    str += ' ';
  }
  str += '\n';
  Print(0, str);
}

void CTextMetaWriter::WriteKind(const CHAR *strLabel, SLONG slKind) {
  std::string str = LabelText(strLabel);
  str += ": ";
  str += mdGetMetaKindName(slKind);
  str += '\n';
  Print(0, str);
}

void CTextMetaWriter::WriteString(const CHAR *strLabel, const CString &strText) {
  std::string str = LabelText(strLabel);
  str += ": \"";
  Print(+1, str);
  // Runs of plain bytes go out together; each escape ends a run. A line
  // feed ends the line, and the string goes on after a quote on the next.
  str.clear();
  const CHAR *pch = strText.Text();
  for (INDEX i = 0; pch[i] != 0; i++) {
    switch (pch[i]) {
      case '\n':
        str += "\\n\n";
        Print(0, str);
        str = "\"";
        break;
      case '\r': str += "\\r"; break;
      case '"': str += "\\\""; break;
      case '\\': str += "\\\\"; break;
      default: str += pch[i]; break;
    }
  }
  Print(0, str);
  // An empty text ends up as a pair of quotes, since the empty print before this writes nothing.
  Print(-1, "\"\n", 2);
}

// The tag is not written in this form; only the label names the block.
void CTextMetaWriter::BeginBlock(const CHAR *strLabel, const CHAR *) {
  std::string str = LabelText(strLabel);
  str += " {\n";
  Print(+1, str);
}

void CTextMetaWriter::EndBlock(void) { Print(-1, "}\n", 2); }

void CTextMetaWriter::BeginList(const CHAR *strLabel, const CHAR *, SLONG ctCount) {
  std::string str = LabelText(strLabel);
  str += ' ';
  AppendDecimal(str, ctCount);
  str += " {\n";
  Print(+1, str);
}

void CTextMetaWriter::EndList(void) { Print(-1, "}\n", 2); }
