/*
 * Holds the default value of an expression and the checks that turn a parsed operand into the kind
 * its parent needs. The two macSet functions take ownership: the operand is returned, wrapped, or
 * deleted before the parse error is thrown, so a caller must not free it afterwards.
 */
#include "engine/macro/macro_expression.h"

#include "core/meta/types/declare.h"
#include "core/meta/variants/variant.h"
#include "engine/macro/macro_bool_expressions.h"
#include "engine/macro/macro_markers.h"
#include "engine/macro/macro_parser.h"
#include "engine/macro/macro_simple_statements.h"

void CObjectExpression::Evaluate(CVariant &vntResult) { vntResult = CVariant(); }

void CTrueMacroExpression::Print(CMacroSource &msrc) { macWriteMarked<CBoolExpressionSourceMarker>(msrc, "True"); }

// An object expression is accepted too: it becomes the child of an adapter node that stands as the
// condition, so a variable can be tested by itself. Null passes through, as the place of an open
// "?".
CBoolMacroExpression *macSetBoolOperand(CMacroExpression *pme) {
  if (pme == nullptr) return nullptr;
  if (CDataType::IsDerivedFrom(pme->mdGetDataType(), mdGetType<CBoolMacroExpression>())) {
    return static_cast<CBoolMacroExpression *>(pme);
  }
  if (CDataType::IsDerivedFrom(pme->mdGetDataType(), mdGetType<CObjectExpression>())) {
    CObjectExpression *poe = static_cast<CObjectExpression *>(pme);
    poe->GetValueType();
    CObjectAdapterBoolExpression *poabe = macNewNode<CObjectAdapterBoolExpression>();
    poabe->me_poeObject = poe;
    return poabe;
  }
  macDeleteNode(pme);
  macThrowParseError("Bool expression expected.", macCurrentLine());
}

CObjectExpression *macSetObjectOperand(CMacroExpression *pme) {
  if (pme == nullptr) return nullptr;
  if (CDataType::IsDerivedFrom(pme->mdGetDataType(), mdGetType<CObjectExpression>())) {
    return static_cast<CObjectExpression *>(pme);
  }
  macDeleteNode(pme);
  macThrowParseError("Object expression expected.", macCurrentLine());
}

void macPrintCondition(CMacroSource &msrc, CBoolMacroExpression *pbme) {
  if (pbme == nullptr) {
    macWriteMarked<CBoolExpressionSourceMarker>(msrc, "?");
    return;
  }
  // The brackets keep the grouping when the text is parsed again, whatever the precedence of the
  // operators around and inside.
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
  MD_CLASS(CObjectExpression, CMacroExpression, 1)
    MD_TYPE_FLAGS(DTF_ABSTRACT)
  MD_END_CLASS()
  MD_CLASS(CTrueMacroExpression, CBoolMacroExpression, 1)
    MD_CAPTION("TRUE")
    MD_OPERATION(MDF_DESCRIBE, &macDescribeByDisplayName<CTrueMacroExpression>)
  MD_END_CLASS()
}
