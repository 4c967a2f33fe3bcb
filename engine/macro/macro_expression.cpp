#include "engine/macro/macro_expression.h"

#include "core/meta/types/declare.h"
#include "engine/macro/macro_markers.h"
#include "engine/macro/macro_parser.h"

CBoolMacroExpression *macSetBoolOperand(CMacroExpression *pme) {
  if (pme == nullptr) return nullptr;
  if (CDataType::IsDerivedFrom(pme->mdGetDataType(), mdGetType<CBoolMacroExpression>())) {
    return static_cast<CBoolMacroExpression *>(pme);
  }
  // Neutral until object expressions exist.
  macDeleteNode(pme);
  macThrowParseError("Bool expression expected.", macCurrentLine());
}

void macPrintCondition(CMacroSource &msrc, CBoolMacroExpression *pbme) {
  if (pbme == nullptr) {
    macWriteMarked<CBoolExpressionSourceMarker>(msrc, "?");
    return;
  }
  msrc.Write("(");
  pbme->Print(msrc);
  msrc.Write(")");
}

MD_DECLARATIONS(Engine) {
  MD_CLASS(CMacroExpression, CMacroCodeSegment, 1)
    MD_TYPE_FLAGS(DTF_ABSTRACT)
  MD_END_CLASS()
  MD_CLASS(CBoolMacroExpression, CMacroExpression, 1)
    MD_TYPE_FLAGS(DTF_ABSTRACT)
  MD_END_CLASS()
}
