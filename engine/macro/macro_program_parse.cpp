// Reading a whole program from its text, line by line.

#include "core/errors/exception.h"
#include "core/files/stream.h"
#include "core/lexer/lexer.h"
#include "core/memory/memory.h"
#include "engine/macro/macro_function.h"
#include "engine/macro/macro_parser.h"
#include "engine/macro/macro_program.h"
#include "engine/macro/macro_tokens.h"

#include <climits>
#include <cstring>

using QuorvelEngine::CSimpleException;

namespace {
// Installs the lexer and the program for one parse and puts back what was
// installed before on every way out.
class CParseScope {
public:
  CParseScope(CLexer *plx, CMacroProgram *pmp)
      : ps_plxOuter(macGetCurrentLexer()), ps_pmpOuter(macGetCurrentSourceProgram()) {
    macSetCurrentLexer(plx);
    macSetCurrentSourceProgram(pmp);
  }
  ~CParseScope(void) {
    macSetCurrentLexer(ps_plxOuter);
    macSetCurrentSourceProgram(ps_pmpOuter);
  }
  CParseScope(const CParseScope &) = delete;
  CParseScope &operator=(const CParseScope &) = delete;

private:
  CLexer *ps_plxOuter;
  CMacroProgram *ps_pmpOuter;
};

// The lexer's text, which has no carriage returns.
class CLineFinder {
public:
  explicit CLineFinder(const CLexer &lx) : lf_strText(lx.GetSubstring(0, INT_MAX)) {}
  // The offset of the line end at or after the offset; the text's length
  // when there is none.
  INDEX LineEndFrom(INDEX iOffset) const {
    const char *str = lf_strText.Text();
    const INDEX ct = lf_strText.Length();
    if (iOffset >= ct) return ct;
    const char *pch = strchr(str + iOffset, '\n');
    return pch != nullptr ? INDEX(pch - str) : ct;
  }

private:
  CString lf_strText;
};

// Reads past the rest of the line that begins at the offset and answers its
// text; a token that runs past the line's end (a comment) takes the line
// on to its own end.
CString SkipLine(const CLineFinder &lf, INDEX iLineStart) {
  INDEX iLineEnd = lf.LineEndFrom(iLineStart);
  for (CLexToken *plt = macCurrentToken(); plt->lt_slID != TID_EOF; plt = macNextToken()) {
    if (plt->lt_slStart >= iLineEnd) {
      if (plt->lt_slID == TID_NEWLINE && plt->lt_slStart == iLineEnd) macNextToken();
      break;
    }
    if (plt->lt_slEnd >= iLineEnd && plt->lt_slID != TID_NEWLINE) iLineEnd = lf.LineEndFrom(plt->lt_slEnd + 1);
  }
  CString strLine = macSourceText(iLineStart, iLineEnd);
  strTrimRight(strLine);
  return strLine;
}

CMacroFunctionError *NewErrorLine(INDEX iError, const CString &strLine) {
  CMacroFunctionError *pmfe = macNewNode<CMacroFunctionError>();
  pmfe->ms_iMacroError = iError;
  pmfe->ms_strRestOfLine = strLine;
  return pmfe;
}

// The line at the current token as an error line.
CMacroFunction *ReadUnreadableLine(const CLineFinder &lf) {
  const INDEX iLineStart = macCurrentToken()->lt_slStart;
  INDEX iError = -1;
  try {
    macThrowParseError("Macro function expected.", macCurrentLine());
  } catch (const CMacroException &ex) {
    iError = ex.GetErrorIndex();
  }
  return NewErrorLine(iError, SkipLine(lf, iLineStart));
}

CMacroFunction *ReadFunction(const CLineFinder &lf) {
  const INDEX iLineStart = macCurrentToken()->lt_slStart;
  CMacroFunction *pmf = macNewNode<CMacroFunction>();
  try {
    pmf->Parse();
    return pmf;
  } catch (const CMacroException &ex) {
    memDeleteObject(pmf);
    return NewErrorLine(ex.GetErrorIndex(), SkipLine(lf, iLineStart));
  }
}

CMacroFunction *ReadComment(void) {
  CMacroFunctionComment *pmfc = macNewNode<CMacroFunctionComment>();
  pmfc->mf_strCommentText = macCurrentToken()->lt_strText;
  const BOOL bEndsLine = strchr(pmfc->mf_strCommentText.Text(), '\n') != nullptr;
  strTrimRight(pmfc->mf_strCommentText);
  // A block comment leaves its line end to be read.
  if (macNextToken()->lt_slID == TID_NEWLINE && !bEndsLine) macNextToken();
  return pmfc;
}

CMacroFunction *ReadLine(const CLineFinder &lf) {
  switch (macCurrentToken()->lt_slID) {
    case TID_MKWD_MACRO: return ReadFunction(lf);
    case TID_COMMENT: return ReadComment();
    case TID_NEWLINE: macNextToken(); return macNewNode<CMacroFunctionNewLine>();
    default: return ReadUnreadableLine(lf);
  }
}
}  // namespace

void CMacroProgram::ParseText(const char *strText) {
  CLexer lx;
  macSetUpLexer(lx);
  {
    CStream strm;
    strm.OpenMemory();
    if (strText != nullptr) strm.Write(strText, SLONG(strlen(strText)));
    lx.OpenStream(strm);
  }
  CParseScope ps(&lx, this);
  mp_msProgramSource.Clear();
  DeleteFunctions();
  const INDEX ctErrorsBefore = mac_aParseErrors.Count();
  const CLineFinder lf(lx);
  macNextToken();
  while (macCurrentToken()->lt_slID != TID_EOF) mp_cmfFunctions.Push(ReadLine(lf));
  mp_bHasErrors = mac_aParseErrors.Count() > ctErrorsBefore;
  AssignIDs();
  // The variables the text named stay hinted through the print, which
  // empties the source.
  CStaticStackArray<CMSHintedVar> ahvHinted(mp_msProgramSource.msrc_ahvHintedVars);
  Print();
  mp_msProgramSource.msrc_ahvHintedVars = ahvHinted;
}
