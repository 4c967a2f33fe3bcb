/*
 * Turns script source into a compact text tree that a test can compare with a literal. Parse runs
 * a text through the compiler and leaves the resulting unit there; Tree and Show then walk its
 * nodes and take the token texts from the same compiler's lexer. They therefore need a Parse
 * before them, and describe only the latest one.
 */
#pragma once
// Parsing a text with the started compiler and showing its tree as text:
// each node is its kind, ":" and its token's text, then its children in
// brackets, e.g. "OPERATOR:=[IDENTIFIER:a CONSTANT:1]".

#include <string>

#include "core/files/stream.h"
#include "core/lexer/lexer.h"
#include "engine/script/compiler/parse_node.h"
#include "tests/engine/script/compiler/compiler_test_support.h"

// Takes a plain number and has no default case, so a kind without a case here shows up as "?" in
// the trees.
inline const char *KindName(SLONG eKind) {
  switch (eKind) {
    case PNK_NONE: return "NONE";
    case PNK_BLOCK: return "BLOCK";
    case PNK_STATEMENT: return "STATEMENT";
    case PNK_OPERATOR: return "OPERATOR";
    case PNK_CONSTANT: return "CONSTANT";
    case PNK_VARIABLE: return "VARIABLE";
    case PNK_TYPE: return "TYPE";
    case PNK_DECLARATOR: return "DECLARATOR";
    case PNK_IDENTIFIER: return "IDENTIFIER";
    case PNK_CASE: return "CASE";
    case PNK_DEFAULT: return "DEFAULT";
    case PNK_CASE_VALUE: return "CASE_VALUE";
    case PNK_ARGUMENT_LIST: return "ARGUMENT_LIST";
    case PNK_FUNCTION: return "FUNCTION";
    case PNK_ARGUMENT: return "ARGUMENT";
    case PNK_CALL: return "CALL";
    case PNK_ENUM: return "ENUM";
    case PNK_ENUM_ENTRY: return "ENUM_ENTRY";
    case PNK_BITFIELD: return "BITFIELD";
    case PNK_ARRAY_DIMENSION: return "ARRAY_DIMENSION";
    case PNK_INDEX: return "INDEX";
    case PNK_CAST: return "CAST";
    case PNK_PRINT: return "PRINT";
    case PNK_PROFILE: return "PROFILE";
    case PNK_VM_TRACE: return "VM_TRACE";
    case PNK_VM_TRACE_OPTION: return "VM_TRACE_OPTION";
    case PNK_VM_BREAK: return "VM_BREAK";
    case PNK_STRUCT: return "STRUCT";
    case PNK_BASE: return "BASE";
    case PNK_CONSTRUCTOR: return "CONSTRUCTOR";
    case PNK_DESTRUCTOR: return "DESTRUCTOR";
    case PNK_TEMPLATE: return "TEMPLATE";
    case PNK_LATENT: return "LATENT";
    case PNK_LATENT_BEGIN: return "LATENT_BEGIN";
    case PNK_LATENT_RUN: return "LATENT_RUN";
    case PNK_LATENT_ABORT: return "LATENT_ABORT";
    case PNK_STATE: return "STATE";
    case PNK_LABEL: return "LABEL";
    case PNK_ENTITY_CLASS: return "ENTITY_CLASS";
    case PNK_MODIFIERS: return "MODIFIERS";
    case PNK_MODIFIER: return "MODIFIER";
    case PNK_VERSION: return "VERSION";
    case PNK_EDITOR_NAME: return "EDITOR_NAME";
    case PNK_HINT: return "HINT";
    case PNK_HINT_VALUE: return "HINT_VALUE";
    case PNK_GROUP: return "GROUP";
    case PNK_COMPONENTS: return "COMPONENTS";
    case PNK_COMPONENT: return "COMPONENT";
    case PNK_IDENT_CONSTANT: return "IDENT_CONSTANT";
    case PNK_ALIAS: return "ALIAS";
    case PNK_CONTEXT: return "CONTEXT";
  }
  return "?";
}

// Holds no state of its own: what it works on belongs to the compiler that sccGetCompiler()
// returns. Node pointers should not be kept across a second Parse, which begins by cleaning up the
// first.
class ParserTest : public CompilerTest {
protected:
  // Parses the text as one source; FALSE when it had errors.
  BOOL Parse(const std::string &strText) {
    CScriptCompiler &sc = *sccGetCompiler();
    // Clears the previous parse first, so that one test can parse many sources and still find a
    // single unit.
    sc.CleanUpParser();
    CStream strm;
    strm.OpenMemory();
    strm.Write(strText.data(), SLONG(strText.size()));
    // Writing leaves the position at the end of the stream, so it is set back for the text to be
    // read from its start.
    strm.SetPos(0);
    sc.OpenSourceStream(strm);
    sc.SetTokenTables();
    return sc.ParseUnit();
  }
  std::string TokenText(const CLexToken *ptok) {
    // Some nodes have no token, such as the one that holds call arguments; they show as "NONE:"
    // with nothing after the colon.
    if (ptok == nullptr) return "";
    // For a string this is the content without quotes: conLog(a, "b") shows "CONSTANT:b".
    if (ptok->lt_slID == TID_CONST_STRING || ptok->lt_slID == TID_IDENTIFIER) return ptok->lt_strText.Text();
    if (ptok->lt_slID == TID_EOF) return "EOF";
    // lt_slEnd is the token's last character and GetSubstring takes the position after it: a "+"
    // at offset 5 is GetSubstring(5, 6).
    return sccGetCompiler()->sc_plxLexer->GetSubstring(ptok->lt_slStart, ptok->lt_slEnd + 1).Text();
  }
  // Works depth first through itself. A node without children ends after its token text and gets
  // no brackets, so "a" is "IDENTIFIER:a" and never "IDENTIFIER:a[]".
  std::string Show(CParseNode *ppn) {
    std::string str = std::string(KindName(ppn->pn_eKind)) + ":" + TokenText(ppn->pn_ptokToken);
    if (ppn->ChildCount() == 0) return str;
    str += "[";
    for (CParseNode *ppnChild = ppn->FirstChild(); ppnChild != nullptr; ppnChild = ppnChild->NextSibling()) {
      // A space goes before each child except the first, so none is left before the closing
      // bracket.
      if (ppnChild != ppn->FirstChild()) str += " ";
      str += Show(ppnChild);
    }
    return str + "]";
  }
  // The children of the last unit's root, one shown tree each, " | " between.
  std::string Tree(void) {
    CScriptCompiler &sc = *sccGetCompiler();
    // Needs at least one unit, as the index would be -1 otherwise. The root itself is not shown,
    // and a unit without nodes gives an empty string.
    CParseNode *ppnUnit = sc.sc_apnUnits[sc.sc_apnUnits.Count() - 1];
    std::string str;
    for (CParseNode *ppn = ppnUnit->FirstChild(); ppn != nullptr; ppn = ppn->NextSibling()) {
      if (!str.empty()) str += " | ";
      str += Show(ppn);
    }
    return str;
  }
};
