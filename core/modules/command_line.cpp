#include "core/modules/command_line.h"

#include "core/modules/executable_path.h"
#include "core/text/char_class.h"

#include <cstring>

namespace {

// Slot 0 stays empty: argument 0 is formed from the file system's paths.
struct ArgumentTable {
  INDEX at_ctArguments = 1;
  const CHAR *at_astrArguments[COR_MAX_ARGUMENTS + 1] = {};
  CHAR at_achBuffer[COR_COMMAND_LINE_SIZE] = {};
};
ArgumentTable cor_atArguments;

class CArgumentWriter {
public:
  explicit CArgumentWriter(ArgumentTable &at) : aw_at(at) {}
  void Start(void) { aw_at.at_astrArguments[aw_at.at_ctArguments++] = aw_at.at_achBuffer + aw_iWrite; }
  // Every argument ends with a consumed separator but the last, so a line
  // of at most 1,023 bytes fills at most all 1,024; the guard only keeps the
  // last terminator in place whatever happens.
  void Put(CHAR ch) {
    if (aw_iWrite < COR_COMMAND_LINE_SIZE - 1) aw_at.at_achBuffer[aw_iWrite++] = ch;
  }
  void End(void) {
    aw_at.at_achBuffer[aw_iWrite] = 0;
    if (aw_iWrite < COR_COMMAND_LINE_SIZE - 1) aw_iWrite++;
  }

private:
  ArgumentTable &aw_at;
  INDEX aw_iWrite = 0;
};

}  // namespace

void corSplitCommandLine(const CHAR *strCommandLine) {
  cor_atArguments = ArgumentTable();
  CHAR achLine[COR_COMMAND_LINE_SIZE] = {};
  if (strCommandLine != nullptr) {
    strncpy(achLine, strCommandLine, COR_COMMAND_LINE_SIZE - 1);
  }

  CArgumentWriter aw(cor_atArguments);
  const CHAR *pch = achLine;
  for (;;) {
    while (strIsSpace(*pch)) pch++;
    if (*pch == 0) break;
    aw.Start();
    if (*pch == '"') {
      pch++;
      // Inside quotes a doubled quote stands for one, so that any argument
      // can be written on the line.
      for (;;) {
        while (*pch != 0 && *pch != '"') aw.Put(*pch++);
        if (pch[0] == '"' && pch[1] == '"') {
          aw.Put('"');
          pch += 2;
          continue;
        }
        break;
      }
      if (*pch == '"') pch++;
    } else {
      while (*pch != 0 && !strIsSpace(*pch) && *pch != '"') aw.Put(*pch++);
      if (*pch != 0) pch++;
    }
    aw.End();
    if (cor_atArguments.at_ctArguments == COR_MAX_ARGUMENTS) break;
  }
}

INDEX corGetArgumentCount(void) { return cor_atArguments.at_ctArguments; }

CString corGetArgument(INDEX iArgument) {
  if (iArgument < 0 || iArgument >= cor_atArguments.at_ctArguments) return CString();
  if (iArgument == 0) return filGetExecutablePath();
  return CString(cor_atArguments.at_astrArguments[iArgument]);
}

CString corJoinArguments(INDEX ctArguments, const CHAR *const *astrArguments) {
  CString strLine;
  for (INDEX i = 0; i < ctArguments; i++) {
    const CHAR *strArgument = astrArguments[i] != nullptr ? astrArguments[i] : "";
    if (i > 0) strLine += " ";
    BOOL bQuote = *strArgument == 0;
    for (const CHAR *pch = strArgument; *pch != 0; pch++) bQuote |= strIsSpace(*pch) || *pch == '"';
    if (!bQuote) {
      strLine += strArgument;
      continue;
    }
    strLine += "\"";
    for (const CHAR *pch = strArgument; *pch != 0; pch++) {
      const CHAR ach[2] = {*pch, 0};
      strLine += *pch == '"' ? "\"\"" : ach;
    }
    strLine += "\"";
  }
  return strLine;
}
