#pragma once
// The condition that waits for events: "event Object.Event", "event any
// (A.E1, B.E2)", "event all (A.E1, B.E2)".

#include "engine/macro/macro_expression.h"

enum EEventExpressionType : INDEX {
  EET_PLAIN = 0,
  EET_ANY = 1,
  EET_ALL = 2,
};

class CEventBoolExpression : public CBoolMacroExpression {
public:
  MD_DECLARE_TYPE()
  EEventExpressionType ebe_eetType = EET_PLAIN;
  CEventBoolExpression(void) { me_iPrecedence = 5000; }
  // The event list after "event" and its "all" or "any".
  void Parse(void) override;
  CString GetTemplate(void) override { return "event ^?.?"; }
  static CString GetDisplayName(void) { return "Event"; }
};
