/*
 * Prints comment lines and failed lines back into the source text and declares these statements
 * and the blank line to the metadata. Each piece of text is written together with a marker: a
 * failed line has a statement marker on its first word and an error marker on the rest.
 */
#include "engine/macro/macro_simple_statements.h"

#include "core/meta/types/declare.h"
#include "engine/macro/macro_markers.h"

void CMacroStatementComment::Print(CMacroSource &msrc) {
  macWriteMarked<CCommentSourceMarker>(msrc, ms_strCommentText);
}

CMacroStatementError::CMacroStatementError(const CString &strStatement, const CString &strRestOfLine, INDEX iMacroError)
    : ms_iMacroError(iMacroError), ms_strStatement(strStatement), ms_strRestOfLine(strRestOfLine) {
  // Print puts one blank after each part. "Foo " and "  bar" are stored as "Foo" and "bar" and
  // print as "Foo bar ".
  strTrimSpaces(ms_strStatement);
  strTrimSpaces(ms_strRestOfLine);
}

void CMacroStatementError::Print(CMacroSource &msrc) {
  macWriteMarked<CStatementSourceMarker>(msrc, ms_strStatement);
  msrc.Write(" ");
  macWriteMarked<CStatementErrorMarker>(msrc, ms_strRestOfLine);
  msrc.Write(" ");
}

MD_DECLARATIONS(Engine) {
  MD_CLASS(CMacroStatementComment, CMacroStatement, 2)
    MD_CAPTION("Comment")
    MD_MEMBER(CString, ms_strCommentText, 1, 0)
    MD_OPERATION(MDF_DESCRIBE, &macDescribeByDisplayName<CMacroStatementComment>)
  MD_END_CLASS()

  MD_CLASS(CMacroStatementNewLine, CMacroStatement, 1)
    MD_CAPTION("Blank line")
    MD_OPERATION(MDF_DESCRIBE, &macDescribeByDisplayName<CMacroStatementNewLine>)
  MD_END_CLASS()

  MD_CLASS(CMacroStatementError, CMacroStatement, 1)
    MD_MEMBER(INDEX, ms_iMacroError, 1, 0)
    MD_MEMBER(CString, ms_strStatement, 2, 0)
    MD_MEMBER(CString, ms_strRestOfLine, 3, 0)
    MD_OPERATION(MDF_DESCRIBE, &macDescribeByDisplayName<CMacroStatementError>)
  MD_END_CLASS()
}
