#include "engine/macro/macro_event_expression.h"

#include "core/meta/types/declare.h"
#include "engine/macro/macro_simple_statements.h"

// Neutral until macro events exist: the expression reads no event list.
void CEventBoolExpression::Parse(void) {}

MD_DECLARATIONS(Engine) {
  MD_ENUM(EEventExpressionType, 0)
    MD_VALUE(EET_PLAIN, "None")
    MD_VALUE(EET_ANY, "Any")
    MD_VALUE(EET_ALL, "All")
  MD_END_ENUM()
  MD_CLASS(CEventBoolExpression, CBoolMacroExpression, 3)
    MD_CAPTION("event Object.Event")
    MD_MEMBER(EEventExpressionType, ebe_eetType, 4, 0, "Type")
    MD_OPERATION(MDF_DESCRIBE, &macDescribeByDisplayName<CEventBoolExpression>)
  MD_END_CLASS()
}
