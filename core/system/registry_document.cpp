/*
 * Keeps a registry file as a list of lines, each classified when parsed and turned back into text
 * by Format. A value belongs to the nearest section line above it, so lookups first find the
 * section and then scan up to the next section or foreign line. Edits change only the lines they
 * concern, and the rest keep their order. Parse must run before lookups or edits can see existing
 * content, and changes reach the file only through the text Format returns.
 */
#include "core/system/registry_document.h"

namespace {
char FoldASCII(char ch) { return (ch >= 'A' && ch <= 'Z') ? char(ch - 'A' + 'a') : ch; }

bool IsHexDigit(char ch) { return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'); }

// Reads a quoted text at strLine[i] ('"' expected) with \\ and \" escapes;
// i ends after the closing quote. False when there is no closing quote.
bool ReadQuoted(const std::string &strLine, size_t &i, std::string &strOut) {
  // On failure strOut may hold partial text, so ParseLine then returns its separate raw copy of
  // the line.
  if (i >= strLine.size() || strLine[i] != '"') return false;
  strOut.clear();
  for (i++; i < strLine.size(); i++) {
    const char ch = strLine[i];
    if (ch == '"') {
      i++;
      return true;
    }
    // A backslash before any other character is kept as plain text. The bound check leaves a
    // backslash that ends the line to be copied as it stands, after which the loop ends without a
    // closing quote.
    if (ch == '\\' && i + 1 < strLine.size() && (strLine[i + 1] == '\\' || strLine[i + 1] == '"')) {
      i++;
      strOut += strLine[i];
      continue;
    }
    strOut += ch;
  }
  return false;
}

// Inverse of ReadQuoted: C:\a becomes "C:\\a" and reads back as C:\a.
std::string Quote(const std::string &str) {
  std::string strOut = "\"";
  for (char ch : str) {
    if (ch == '\\' || ch == '"') strOut += '\\';
    strOut += ch;
  }
  return strOut + "\"";
}

// The explicit length 3 puts the zero character into the search set; without it the literal would
// end before that character.
bool FitsOnOneLine(const std::string &str) { return str.find_first_of(std::string("\r\n\0", 3)) == std::string::npos; }
}  // namespace

BOOL regNamesEqual(const std::string &strA, const std::string &strB) {
  if (strA.size() != strB.size()) return FALSE;
  for (size_t i = 0; i < strA.size(); i++) {
    if (FoldASCII(strA[i]) != FoldASCII(strB[i])) return FALSE;
  }
  return TRUE;
}

CRegistryDocument::CRegistryDocument(const std::string &strRoot) : rd_strRoot(strRoot) {}

// Whatever does not fit a known form completely comes back as RLK_RAW with the original text, so
// no half-parsed line can reach Format.
CRegistryDocument::Line CRegistryDocument::ParseLine(const std::string &strLine) const {
  Line lRaw{RLK_RAW, strLine, {}};
  if (strLine.empty()) return lRaw;

  if (strLine[0] == '[') {
    // Searching from the end lets a key path contain ']' itself; only the last one closes the
    // section, and nothing may follow it.
    const size_t iClose = strLine.rfind(']');
    if (iClose == std::string::npos || iClose + 1 != strLine.size()) return lRaw;
    const std::string strPath = strLine.substr(1, iClose - 1);
    // The section must lie under this file's root.
    if (regNamesEqual(strPath, rd_strRoot)) return Line{RLK_SECTION, "", {}};
    const size_t ctRoot = rd_strRoot.size();
    // With the 17-character root HKEY_CURRENT_USER, the backslash must be at index 17 and the key
    // starts at 18. The separator test makes HKEY_CURRENT_USERS\X foreign rather than a key of
    // this root.
    if (strPath.size() > ctRoot + 1 && strPath[ctRoot] == '\\' &&
        regNamesEqual(strPath.substr(0, ctRoot), rd_strRoot)) {
      return Line{RLK_SECTION, strPath.substr(ctRoot + 1), {}};
    }
    return Line{RLK_FOREIGN, strLine, {}};
  }

  Line l{RLK_VALUE, "", {}};
  size_t i = 0;
  // The default value has an empty name, so l_strText stays empty here and FormatLine turns that
  // back into "@".
  if (strLine[0] == '@') {
    i = 1;
  } else if (!ReadQuoted(strLine, i, l.l_strText)) {
    return lRaw;
  }
  if (i >= strLine.size() || strLine[i] != '=') return lRaw;
  i++;
  if (i < strLine.size() && strLine[i] == '"') {
    // Text after the closing quote makes the whole line raw, because rewriting it as a value would
    // drop that text.
    if (!ReadQuoted(strLine, i, l.l_rsv.rsv_strText) || i != strLine.size()) return lRaw;
    return l;
  }
  static const std::string strDWORD = "dword:";
  // Here i is at most the line's size, so compare cannot throw; a line that ends at '=' just fails
  // to match.
  if (strLine.compare(i, strDWORD.size(), strDWORD) != 0) return lRaw;
  i += strDWORD.size();
  const size_t ctDigits = strLine.size() - i;
  // Eight hex digits are 32 bits, so the shifts below cannot push out a digit. Fewer are accepted:
  // "1a" gives 1, then 1 * 16 + 10 = 26.
  if (ctDigits < 1 || ctDigits > 8) return lRaw;
  ULONG ul = 0;
  for (; i < strLine.size(); i++) {
    const char ch = strLine[i];
    if (!IsHexDigit(ch)) return lRaw;
    // In ASCII the digits come before the letters, so after IsHexDigit a comparison with '9' is
    // enough to tell them apart.
    const ULONG ulDigit = ULONG(ch <= '9' ? ch - '0' : FoldASCII(ch) - 'a' + 10);
    ul = (ul << 4) | ulDigit;
  }
  l.l_rsv.rsv_bDWORD = TRUE;
  l.l_rsv.rsv_ulDWORD = ul;
  return l;
}

std::string CRegistryDocument::FormatLine(const Line &l) const {
  switch (l.l_lk) {
    case RLK_SECTION: return "[" + rd_strRoot + (l.l_strText.empty() ? "" : "\\" + l.l_strText) + "]";
    case RLK_VALUE: {
      std::string str = l.l_strText.empty() ? "@" : Quote(l.l_strText);
      if (l.l_rsv.rsv_bDWORD) {
        char achHex[9];
        // Takes four bits at a time from the top, with shifts 28, 24 and so on down to 0; 26 gives
        // 0000001a.
        for (int i = 0; i < 8; i++) achHex[i] = "0123456789abcdef"[(l.l_rsv.rsv_ulDWORD >> (28 - 4 * i)) & 0xF];
        achHex[8] = 0;
        return str + "=dword:" + achHex;
      }
      return str + "=" + Quote(l.l_rsv.rsv_strText);
    }
    case RLK_RAW:
    case RLK_FOREIGN: break;
  }
  return l.l_strText;
}

// Replaces any earlier content. The byte-order mark and the carriage returns before line feeds are
// not stored, so Format writes neither.
void CRegistryDocument::Parse(const std::string &strText) {
  rd_aLines.clear();
  size_t iStart = 0;
  // A byte-order mark is not part of the first line.
  if (strText.compare(0, 3, "\xEF\xBB\xBF") == 0) iStart = 3;
  while (iStart < strText.size()) {
    size_t iEnd = strText.find('\n', iStart);
    if (iEnd == std::string::npos) iEnd = strText.size();
    std::string strLine = strText.substr(iStart, iEnd - iStart);
    if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
    rd_aLines.push_back(ParseLine(strLine));
    // Steps over the line feed. A final line feed therefore adds no empty line, and a last line
    // without one ends the loop.
    iStart = iEnd + 1;
  }
}

std::string CRegistryDocument::Format(void) const {
  std::string str;
  for (const Line &l : rd_aLines) str += FormatLine(l) + "\n";
  return str;
}

// The first match wins, so when a key's section appears twice, lookups and edits use the earlier
// one.
size_t CRegistryDocument::FindSection(const std::string &strKey) const {
  for (size_t i = 0; i < rd_aLines.size(); i++) {
    if (rd_aLines[i].l_lk == RLK_SECTION && regNamesEqual(rd_aLines[i].l_strText, strKey)) return i;
  }
  return NONE;
}

// iSection must be a valid section index. A foreign line also ends the section, which keeps
// another root's values from being taken for this key's.
size_t CRegistryDocument::SectionEnd(size_t iSection) const {
  size_t i = iSection + 1;
  while (i < rd_aLines.size() && rd_aLines[i].l_lk != RLK_SECTION && rd_aLines[i].l_lk != RLK_FOREIGN) i++;
  return i;
}

size_t CRegistryDocument::FindValue(const std::string &strKey, const std::string &strName) const {
  const size_t iSection = FindSection(strKey);
  if (iSection == NONE) return NONE;
  const size_t iEnd = SectionEnd(iSection);
  for (size_t i = iSection + 1; i < iEnd; i++) {
    if (rd_aLines[i].l_lk == RLK_VALUE && regNamesEqual(rd_aLines[i].l_strText, strName)) return i;
  }
  return NONE;
}

BOOL CRegistryDocument::Find(const std::string &strKey, const std::string &strName, RegStoredValue &rsv) const {
  const size_t i = FindValue(strKey, strName);
  if (i == NONE) return FALSE;
  rsv = rd_aLines[i].l_rsv;
  return TRUE;
}

BOOL CRegistryDocument::SetString(const std::string &strKey, const std::string &strName, const std::string &strText) {
  // Checked before anything changes, so a refused text leaves the document as it was. A line break
  // would split the entry in two when parsed again.
  if (!FitsOnOneLine(strKey) || !FitsOnOneLine(strName) || !FitsOnOneLine(strText)) return FALSE;
  Line lValue{RLK_VALUE, strName, {}};
  lValue.l_rsv.rsv_strText = strText;

  const size_t iValue = FindValue(strKey, strName);
  if (iValue != NONE) {
    // Keep the name as it was first written.
    lValue.l_strText = rd_aLines[iValue].l_strText;
    // Replaces the whole stored value, so an entry that was a number becomes a text.
    rd_aLines[iValue] = lValue;
    return TRUE;
  }
  size_t iSection = FindSection(strKey);
  if (iSection == NONE) {
    // Adds one blank separator, unless the document is empty or already ends with a blank line.
    if (!rd_aLines.empty() && !(rd_aLines.back().l_lk == RLK_RAW && rd_aLines.back().l_strText.empty())) {
      rd_aLines.push_back(Line{RLK_RAW, "", {}});
    }
    rd_aLines.push_back(Line{RLK_SECTION, strKey, {}});
    rd_aLines.push_back(lValue);
    return TRUE;
  }
  // After the section's last non-blank line, so blank separators stay between sections.
  size_t iInsert = SectionEnd(iSection);
  // With a section at 0, its value at 1, a blank at 2 and the next section at 3, the insertion
  // point moves from 3 to 2. It never moves above the section line.
  while (iInsert > iSection + 1 && rd_aLines[iInsert - 1].l_lk == RLK_RAW && rd_aLines[iInsert - 1].l_strText.empty()) {
    iInsert--;
  }
  rd_aLines.insert(rd_aLines.begin() + ptrdiff_t(iInsert), lValue);
  return TRUE;
}

BOOL CRegistryDocument::Delete(const std::string &strKey, const std::string &strName) {
  const size_t i = FindValue(strKey, strName);
  if (i == NONE) return FALSE;
  rd_aLines.erase(rd_aLines.begin() + ptrdiff_t(i));
  // A key that held only this value goes with it, as one that someone made
  // for the value; a key with anything else in it, or with keys below it,
  // stays.
  const size_t iSection = FindSection(strKey);
  // FindValue succeeded in this section, so iSection is valid, and it did not shift because the
  // erased line lay below it. The end did shift and is computed after the erase.
  const size_t iEnd = SectionEnd(iSection);
  for (size_t iLine = iSection + 1; iLine < iEnd; iLine++) {
    if (rd_aLines[iLine].l_lk != RLK_RAW || !rd_aLines[iLine].l_strText.empty()) return TRUE;
  }
  // The trailing backslash keeps Software\Game2 from counting as a key below Software\Game.
  const std::string strPrefix = strKey + "\\";
  for (const Line &l : rd_aLines) {
    if (l.l_lk == RLK_SECTION && l.l_strText.size() > strPrefix.size() &&
        regNamesEqual(l.l_strText.substr(0, strPrefix.size()), strPrefix)) {
      return TRUE;
    }
  }
  // The root's own section line stays even when nothing is left in it.
  if (strKey.empty()) return TRUE;
  // Removes the section line together with the blank lines up to the next section.
  rd_aLines.erase(rd_aLines.begin() + ptrdiff_t(iSection), rd_aLines.begin() + ptrdiff_t(iEnd));
  return TRUE;
}
