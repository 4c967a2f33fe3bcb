#pragma once
// A mark in the console's history, for tests that check what was logged
// after a point.

#include <string>
#include <vector>

#include "core/log/console.h"
#include "core/strings/string.h"
#include "tests/core/ident/log_lines.h"

// Ends the console's newest line when a print (a script's, which adds no
// line feed) left it open, so that what is logged next starts a line.
inline void EndOpenConsoleLine(void) {
  ULONG ulType = 0;
  CString strText;
  conGetHistoryLine(0, ulType, strText);
  if (ulType != 0 && strText.Length() > 0 && strText.Text()[strText.Length() - 1] != '\n') conLog("\n");
}

// The console lines printed since the mark was taken, oldest first, without
// line feeds. The mark is a line of its own in the console's history.
class CLogMark {
public:
  CLogMark(void) {
    static int _ctMarks = 0;
    lm_strMark = "--- test log mark " + std::to_string(++_ctMarks) + " ---";
    EndOpenConsoleLine();
    conLog("%1\n", lm_strMark.c_str());
  }
  std::vector<std::string> Lines(void) const {
    const std::vector<std::string> astr = LoggedLines();
    for (size_t i = astr.size(); i-- > 0;) {
      if (astr[i] == lm_strMark) return std::vector<std::string>(astr.begin() + long(i) + 1, astr.end());
    }
    return astr;
  }
  size_t CountWith(const char *strPart) const { return CountLinesWith(Lines(), strPart); }
  // The printed text joined back together.
  std::string Text(void) const {
    std::string str;
    for (const std::string &strLine : Lines()) str += strLine + "\n";
    return str;
  }

private:
  std::string lm_strMark;
};
