/*
 * Reads the argument lists of macro calls into nodes, writes those nodes back as macro text and
 * evaluates them when the macro runs. macParseArgumentList walks the parser's current token, and
 * NewArgument picks the node class from the token id. Each node's Print produces text that the
 * same parser turns into the same kind of node. Evaluate overwrites the result it is given;
 * variables and This take their value from mac_pmtCurrentThread and give a void value when no
 * thread is executing.
 */
#include "engine/macro/macro_variant.h"

#include "core/format/print.h"
#include "core/lexer/lexer.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_registry.h"
#include "core/meta/variants/variant.h"
#include "engine/macro/macro_interpreter.h"
#include "engine/macro/macro_markers.h"
#include "engine/macro/macro_parser.h"
#include "engine/macro/macro_simple_statements.h"
#include "engine/macro/macro_source.h"
#include "engine/macro/macro_tokens.h"

// Walks the text up to its terminating zero and copies each character that needs no escape as it
// is. The text a"b becomes "a\"b", and an empty text becomes a pair of quotes.
CString macQuoteString(const CString &str) {
  CString strOut = "\"";
  for (const CHAR *pch = str.Text(); *pch != 0; pch++) {
    switch (*pch) {
      // Without this escape a text ending in a backslash would turn the closing quote into an
      // escaped one, and the constant would run on into the text behind it.
      case '\\': strOut += "\\\\"; break;
      case '"': strOut += "\\\""; break;
      case '\n': strOut += "\\n"; break;
      case '\r': strOut += "\\r"; break;
      case '\t': strOut += "\\t"; break;
      default: strOut += CString(pch, 1); break;
    }
  }
  strOut += "\"";
  return strOut;
}

CString macFloatText(FLOAT f) { return strPrintF("%1", strFmt(DOUBLE(f), ".2")); }

// The base class itself is the node for an argument not filled in, so an unfinished macro keeps
// its "?" when it is printed and parsed again.
void CMacroVariant::Print(CMacroSource &msrc) { msrc.Write("?"); }
void CMacroVariant::Evaluate(CVariant &vntResult) { vntResult = CVariant(); }

// A negative value prints with its minus sign, which NewArgument reads back through its '-' case.
void CMacroVariantInteger::Print(CMacroSource &msrc) { msrc.Write(strPrintF("%1", mv_iValue)); }
void CMacroVariantInteger::Evaluate(CVariant &vntResult) { vntResult = CVariant::FromIndex(mv_iValue); }

// The keyword table spells these words "True" and "False"; the capitals read back only because
// macSetUpLexer makes keywords case-insensitive.
void CMacroVariantBOOL::Print(CMacroSource &msrc) { msrc.Write(mv_bValue != 0 ? "TRUE" : "FALSE"); }
void CMacroVariantBOOL::Evaluate(CVariant &vntResult) { vntResult = CVariant::FromIndex(mv_bValue); }

void CMacroVariantFloat::Print(CMacroSource &msrc) { msrc.Write(macFloatText(mv_fValue)); }
void CMacroVariantFloat::Evaluate(CVariant &vntResult) { vntResult = CVariant::FromFloat(mv_fValue); }

void CMacroVariantString::Print(CMacroSource &msrc) { msrc.Write(macQuoteString(mv_strValue)); }
void CMacroVariantString::Evaluate(CVariant &vntResult) { vntResult = CVariant::FromString(mv_strValue); }

void CMacroVariantVar::Print(CMacroSource &msrc) { msrc.Write(mv_strVarName); }
void CMacroVariantVar::Evaluate(CVariant &vntResult) {
  // Cleared first, so that the caller's old value does not survive when there is no executing
  // thread.
  vntResult = CVariant();
  if (mac_pmtCurrentThread != nullptr) mac_pmtCurrentThread->GetVariable(IDENT::FromText(mv_strVarName), vntResult);
}

void CMacroVariantNull::Print(CMacroSource &msrc) { msrc.Write("NULL"); }
void CMacroVariantNull::Evaluate(CVariant &vntResult) {
  // NULL is a typed null pointer, not a void value, so a callee can tell it from an argument left
  // as "?".
  vntResult = CVariant::FromHandle(CMetaHandle(nullptr, mdFindDataTypeByName("void*")));
}

void CMacroVariantThis::Print(CMacroSource &msrc) { msrc.Write("This"); }
void CMacroVariantThis::Evaluate(CVariant &vntResult) {
  vntResult = mac_pmtCurrentThread != nullptr ? mac_pmtCurrentThread->mt_vntThis : CVariant();
}

void macClearArgumentList(CDynamicContainer<CMacroVariant> &cmvArguments) {
  // The nodes are deleted one by one while the list still refers to them; the list must then be
  // emptied, as its entries would otherwise refer to deleted nodes.
  for (INDEX i = 0; i < cmvArguments.Count(); i++) macDeleteNode(cmvArguments[i]);
  cmvArguments.Clear();
}

namespace {
// A placeholder or variable argument gets a marker on its token.
void MarkArgument(CMacroSourceMarker *pmsm, const CLexToken *plt) {
  macMarkerAt(pmsm, plt);
  macAddSourceMarker(pmsm);
}

// The argument the current token begins; null when it ends the list.
CMacroVariant *NewArgument(const CLexToken *plt) {
  switch (plt->lt_slID) {
    // The sign is a token of its own, so the number is fetched here and becomes the current token,
    // just as for an unsigned constant. The value is cast to INDEX before it is negated, which
    // keeps the arithmetic signed: "-5" gives an integer node of -5.
    case '-': {
      const CLexToken *pltNumber = macNextToken();
      if (pltNumber->lt_slID == TID_CONST_INT) return macNewNode<CMacroVariantInteger>(-INDEX(pltNumber->lt_ulValue));
      if (pltNumber->lt_slID == TID_CONST_FLOAT) return macNewNode<CMacroVariantFloat>(pltNumber->lt_fValue * -1.0f);
      // No break follows: only the error leaving this function keeps control out of the "?" case.
      macThrowParseError("float or integer constant expected after '-'.", macCurrentLine());
    }
    case TID_MOP_QUESTION: {
      CErrorVarSourceMarker *pevsm = macNewMarker<CErrorVarSourceMarker>();
      pevsm->vsm_idVar = IDENT::FromStaticText("?");
      MarkArgument(pevsm, plt);
      return macNewNode<CMacroVariant>();
    }
    case TID_MKWD_TRUE: return macNewNode<CMacroVariantBOOL>(BOOL(TRUE));
    case TID_MKWD_FALSE: return macNewNode<CMacroVariantBOOL>(BOOL(FALSE));
    case TID_MKWD_NULL: return macNewNode<CMacroVariantNull>();
    case TID_MKWD_THIS: return macNewNode<CMacroVariantThis>();
    case TID_CONST_INT: return macNewNode<CMacroVariantInteger>(INDEX(plt->lt_ulValue));
    case TID_CONST_FLOAT: return macNewNode<CMacroVariantFloat>(plt->lt_fValue);
    case TID_CONST_STRING: return macNewNode<CMacroVariantString>(plt->lt_strText);
    // The node keeps just the name; the variable is looked up at each evaluation, so it need not
    // exist while parsing.
    case TID_IDENTIFIER: {
      MarkArgument(macNewVariableMarker(IDENT::FromText(plt->lt_strText)), plt);
      return macNewNode<CMacroVariantVar>(plt->lt_strText);
    }
    // A closing bracket ends up here, which is how "()" gives an empty list. So does a keyword
    // that is no constant, such as "Wait".
    default: return nullptr;
  }
}
}  // namespace

// For "1, x)" the first turn stores 1 and steps over the comma, the second stores x and stops at
// ")", and the third gets null for ")" and returns with it still current.
void macParseArgumentList(CDynamicContainer<CMacroVariant> &cmvArguments) {
  macClearArgumentList(cmvArguments);
  for (;;) {
    CMacroVariant *pmv = NewArgument(macCurrentToken());
    if (pmv == nullptr) return;
    // Stored before the separator is checked, so that after an error the node can still be reached
    // and deleted through the list.
    cmvArguments.Push(pmv);
    const SLONG slNext = macNextToken()->lt_slID;
    if (slNext == TID_MOP_COMMA) {
      macNextToken();
    } else if (slNext != TID_MOP_BR_ROUND_CLOSED) {
      macThrowParseError("',' or ')' missing in the argument list.", macCurrentLine());
    }
  }
}

// The base class, which stands for "?", has neither a caption nor a describe operation; the
// derived classes have both.
MD_DECLARATIONS(Engine) {
  MD_CLASS(CMacroVariant, CMacroExpression, 1)
  MD_END_CLASS()
  MD_CLASS(CMacroVariantInteger, CMacroVariant, 1)
    MD_CAPTION("Integer")
    MD_MEMBER(INDEX, mv_iValue, 1, 0, "Value")
    MD_OPERATION(MDF_DESCRIBE, &macDescribeByDisplayName<CMacroVariantInteger>)
  MD_END_CLASS()
  MD_CLASS(CMacroVariantBOOL, CMacroVariant, 1)
    MD_CAPTION("BOOL")
    MD_MEMBER(BOOL, mv_bValue, 1, 0, "Value")
    MD_OPERATION(MDF_DESCRIBE, &macDescribeByDisplayName<CMacroVariantBOOL>)
  MD_END_CLASS()
  MD_CLASS(CMacroVariantFloat, CMacroVariant, 1)
    MD_CAPTION("Float")
    MD_MEMBER(FLOAT, mv_fValue, 1, 0, "Value")
    MD_OPERATION(MDF_DESCRIBE, &macDescribeByDisplayName<CMacroVariantFloat>)
  MD_END_CLASS()
  MD_CLASS(CMacroVariantString, CMacroVariant, 1)
    MD_CAPTION("String")
    MD_MEMBER(CString, mv_strValue, 1, 0, "Value")
    MD_OPERATION(MDF_DESCRIBE, &macDescribeByDisplayName<CMacroVariantString>)
  MD_END_CLASS()
  MD_CLASS(CMacroVariantVar, CMacroVariant, 1)
    MD_CAPTION("Var")
    MD_MEMBER(CString, mv_strVarName, 1, 0, "Var name")
    MD_OPERATION(MDF_DESCRIBE, &macDescribeByDisplayName<CMacroVariantVar>)
  MD_END_CLASS()
  MD_CLASS(CMacroVariantNull, CMacroVariant, 1)
    MD_CAPTION("Null")
    MD_OPERATION(MDF_DESCRIBE, &macDescribeByDisplayName<CMacroVariantNull>)
  MD_END_CLASS()
  MD_CLASS(CMacroVariantThis, CMacroVariant, 1)
    MD_CAPTION("This")
    MD_OPERATION(MDF_DESCRIBE, &macDescribeByDisplayName<CMacroVariantThis>)
  MD_END_CLASS()
}
