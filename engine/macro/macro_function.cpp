/*
 * Reads and writes one function of a macro program as text and owns its statement block. Parsing
 * takes the name and the class for "This", then hands over to the block; a macro error on the way
 * puts an error statement holding the source text in the block's place, so the function object
 * survives. Printing writes the same parts in the same order. Both set the global
 * mac_pdtHintedThisClass before they reach the block, so the block is parsed and printed with that
 * class in force.
 */
#include "engine/macro/macro_function.h"

#include "core/errors/exception.h"
#include "core/lexer/lexer.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_registry.h"
#include "engine/macro/macro_context.h"
#include "engine/macro/macro_markers.h"
#include "engine/macro/macro_parser.h"
#include "engine/macro/macro_simple_statements.h"
#include "engine/macro/macro_statement_block.h"
#include "engine/macro/macro_tokens.h"

using QuorvelEngine::CSimpleException;

CMacroFunction::CMacroFunction(const char *strName)
    : mf_pmsbStatementBlock(macNewNode<CMacroStatementBlock>()),
      mf_idName(IDENT::FromText(strName != nullptr && strName[0] != 0 ? strName : "Main")) {}

CMacroFunction::~CMacroFunction() { macDeleteNode(mf_pmsbStatementBlock); }

void CMacroFunction::Print(CMacroSource &msrc) {
  msrc.Write("Macro ");
  const char *strName = mf_idName.GetText();
  // An empty name is written as "?", which ReadMarkedName turns back into an empty name.
  macWriteMarked<CMacroProgramSourceMarker>(msrc, strName[0] != 0 ? strName : "?");
  msrc.Write(" ");
  const char *strHint = mf_idHintClass.GetText();
  macWriteMarked<CThisHintSourceMarker>(msrc, strHint[0] != 0 ? strHint : "?");
  mac_pdtHintedThisClass = strHint[0] != 0 ? mdFindDataType(mf_idHintClass) : nullptr;
  if (mf_pmsbStatementBlock == nullptr) return;
  if (!mf_pmsbStatementBlock->IsError()) msrc.NewLine();
  mf_pmsbStatementBlock->Print(msrc);
}

namespace {
// Reads the next token as a name: an identifier or "?" marked with the
// marker; anything else is stepped back over. The name, empty for "?" and
// for anything else.
template <class TMarker> IDENT ReadMarkedName(void) {
  CLexToken *plt = macNextToken();
  if (plt->lt_slID != TID_IDENTIFIER && plt->lt_slID != TID_MOP_QUESTION) {
    // The token stays available to the caller: for "Macro {" both names come out empty and "{" is
    // still there for the block test in Parse.
    macUngetTokens(1);
    return IDENT();
  }
  TMarker *pmsm = macNewMarker<TMarker>();
  macMarkerAt(pmsm, plt);
  macAddSourceMarker(pmsm);
  return plt->lt_slID == TID_IDENTIFIER ? IDENT::FromText(plt->lt_strText) : IDENT();
}
}  // namespace

void CMacroFunction::Parse(void) {
  macClearVariableHints();
  const INDEX iFunctionStart = macCurrentToken()->lt_slStart;
  try {
    mf_idName = ReadMarkedName<CMacroProgramSourceMarker>();
    mac_pdtHintedThisClass = nullptr;
    mf_idHintClass = ReadMarkedName<CThisHintSourceMarker>();
    if (mf_idHintClass != IDENT()) mac_pdtHintedThisClass = mdFindDataType(mf_idHintClass);
    // The block may begin below comment and blank lines.
    INDEX ctRead = 0;
    CLexToken *plt = nullptr;
    // Counts each token read, the one that ends the loop included. Two line ends and then a wrong
    // token give ctRead = 3, and stepping back by 3 makes the last header token current again
    // before the error is raised.
    do {
      plt = macNextToken();
      ctRead++;
    } while (macIsLineEnd(plt));
    macDeleteNode(mf_pmsbStatementBlock);
    CMacroStatementBlock *pmsb = macNewNode<CMacroStatementBlock>();
    // The member takes the block before it is parsed, so a block left half built by an exception
    // is still owned and the handler below can delete it.
    mf_pmsbStatementBlock = pmsb;
    if (plt->lt_slID != TID_MOP_BR_CURLY_OPEN) {
      macUngetTokens(ctRead);
      macThrowParseError("Function definition is missing.", macCurrentLine());
    }
    pmsb->Parse();
  } catch (const CMacroException &ex) {
    macDeleteNode(mf_pmsbStatementBlock);
    const CString strText = macSourceText(iFunctionStart, macCurrentToken()->lt_slStart);
    mf_pmsbStatementBlock = macNewNode<CMacroStatementError>(CString(), strText, ex.GetErrorIndex());
    if (macCurrentToken()->lt_slID == TID_NEWLINE) macNextToken();
  } catch (const CSimpleException &ex) {
    // Thrown from inside a handler, this error is not caught by the handler above: it leaves
    // Parse, and no error statement is made.
    macThrowParseError(ex.GetMessage(), 0);
  }
}

// The interpreter finds a thread's state records, and after loading its current statement, by
// these IDs.
void CMacroFunction::AssignIDs(void) {
  if (mf_pmsbStatementBlock != nullptr) macAssignID(mf_pmsbStatementBlock);
}

void CMacroFunction::Accept(CMacroCodeSegmentVisitor &mcsv) { macAcceptChild(mf_pmsbStatementBlock, mcsv); }

void CMacroFunctionError::Print(CMacroSource &msrc) { macWriteMarked<CStatementErrorMarker>(msrc, ms_strRestOfLine); }

void CMacroFunctionComment::Print(CMacroSource &msrc) { macWriteMarked<CCommentSourceMarker>(msrc, mf_strCommentText); }

void CMacroFunctionNewLine::Print(CMacroSource &msrc) { msrc.Write(""); }

MD_DECLARATIONS(Engine) {
  MD_CLASS(CMacroFunction, CObject, 3)
    MD_MEMBER(CMacroStatement *, mf_pmsbStatementBlock, 1, SMF_OWNED, "Statement block")
    MD_MEMBER(IDENT, mf_idName, 2, 0, "Name")
    MD_MEMBER(IDENT, mf_idHintClass, 3, 0, "Class")
    MD_OPERATION(MDF_DESCRIBE, &macDescribeByDisplayName<CMacroFunction>)
  MD_END_CLASS()

  MD_CLASS(CMacroFunctionError, CMacroFunction, 1)
    MD_CAPTION("Error")
    MD_MEMBER(INDEX, ms_iMacroError, 1, 0)
    MD_MEMBER(CString, ms_strRestOfLine, 2, 0)
    MD_OPERATION(MDF_DESCRIBE, &macDescribeByDisplayName<CMacroFunctionError>)
  MD_END_CLASS()

  MD_CLASS(CMacroFunctionComment, CMacroFunction, 1)
    MD_MEMBER(CString, mf_strCommentText, 1, 0)
    MD_OPERATION(MDF_DESCRIBE, &macDescribeByDisplayName<CMacroFunctionComment>)
  MD_END_CLASS()

  MD_CLASS(CMacroFunctionNewLine, CMacroFunction, 1)
    MD_OPERATION(MDF_DESCRIBE, &macDescribeByDisplayName<CMacroFunctionNewLine>)
  MD_END_CLASS()
}
