/*
 * Parses a script's declarations by recursive descent, turning the tokens of one shared lexer into
 * a tree of CParseNode objects. ParseUnit drives it: it passes top-level items to
 * ParseTopLevelItem and, when one fails with an exception, goes on after the next ";". The
 * sccParse functions read through a CParseCursor while members call the lexer directly, so callers
 * must know where a parser stops: variables, functions and structures stop on their last token,
 * but types, bases, array dimensions and editor hints stop one token further. The current class
 * and state names, kept in the compiler, affect how native functions are handled.
 */
#include <strings.h>

#include "core/errors/exception.h"
#include "core/log/console.h"
#include "engine/script/compiler/compiler_state.h"
#include "engine/script/compiler/node_names.h"
#include "engine/script/compiler/operator_table.h"
#include "engine/script/compiler/parser_support.h"

using QuorvelEngine::CException;

// The token's kind is tested before its text, so a token that sccIsIdentifier refuses cannot match
// however it is spelled. bIgnoreCase chooses between strcasecmp and strcmp; the latent part names,
// for example, are matched exactly, so "run" is not "Run".
BOOL sccIsIdentifierText(const CLexToken *ptok, const CHAR *strText, BOOL bIgnoreCase) {
  if (!sccIsIdentifier(ptok)) return FALSE;
  const CHAR *strToken = ptok->lt_strText.Text();
  return bIgnoreCase ? strcasecmp(strToken, strText) == 0 : strcmp(strToken, strText) == 0;
}

namespace {
// Restores the template depth however a type argument's parse ends.
class CTemplateLevel {
public:
  explicit CTemplateLevel(INDEX &iDepth) : tl_iDepth(iDepth) { tl_iDepth++; }
  ~CTemplateLevel(void) { tl_iDepth--; }
  // A copy would lower the same counter a second time when it is destroyed, so copying is ruled
  // out.
  CTemplateLevel(const CTemplateLevel &) = delete;
  CTemplateLevel &operator=(const CTemplateLevel &) = delete;

private:
  INDEX &tl_iDepth;
};

// Keywords that ParseFunction keeps as modifier nodes. A new qualifier also needs a case in the
// switches of ParseStruct and ParseState, because those decide which tokens lead to ParseFunction
// at all.
BOOL IsFunctionQualifier(SLONG slID) {
  switch (slID) {
    case TID_KWD_NATIVE:
    case TID_KWD_RELIABLE:
    case TID_KWD_UNRELIABLE:
    case TID_KWD_COMPACTED:
    case TID_KWD_SERVER:
    case TID_KWD_CLIENT:
    case TID_KWD_MACRO:
    case TID_KWD_MACRO_LATENT: return TRUE;
    default: return FALSE;
  }
}

BOOL IsKeyword(const CLexToken *ptok) { return ptok->lt_plteKeyword != nullptr; }

// The row of an initialised declaration's "=".
const CExpressionOperator *const _peoAssign = oprFindInfix('=', opr_aeoScript);
}  // namespace

// Returns TRUE if the whole unit was read without a reported error. One failed item does not stop
// the parse, so a single run can report errors from several items; the function gives up early
// when the lexer itself throws.
BOOL CScriptCompiler::ParseUnit(void) {
  sc_bInState = FALSE;
  CParseNode *ppnUnit = new CParseNode(PNK_NONE, nullptr);
  // The unit node is stored before anything is parsed, so the items read up to a failure stay
  // reachable through sc_apnUnits.
  sc_apnUnits.Push(ppnUnit);
  sc_bNoErrors = TRUE;
  // Both depths start again from zero for each unit, so the limits on templates and nesting apply
  // to this unit alone.
  sc_iTemplateDepth = 0;
  sc_iNestingDepth = 0;
  CLexer &lx = *sc_plxLexer;
  CLexToken *ptok;
  try {
    ptok = lx.GetNextToken();
  } catch (CException &) {
    return FALSE;
  }
  for (;;) {
    if (ptok->lt_slID == TID_EOF) return sc_bNoErrors;
    try {
      CParseNode *ppn = ParseTopLevelItem();
      // Null stands for an item without a node, such as a lone ";", and is not added to the tree.
      if (ppn != nullptr) ppnUnit->AddChild(ppn);
    } catch (CException &) {
      // Reported already; go on after the next ";".
      sc_strClassName.Clear();
      // A structure or state cut short by the exception never reached the code that clears its
      // name. Left in place, the names would make a later free native function look like a member
      // or have it refused as part of a state.
      sc_strStateName.Clear();
      try {
        // The search starts at the token where the failed parser stopped, not at the one after it,
        // so if that token is already the ";" nothing more is skipped.
        ptok = lx.GetCurrentToken();
        while (ptok->lt_slID != ';' && ptok->lt_slID != TID_EOF) ptok = lx.GetNextToken();
      } catch (CException &) {
        conError("Syntax error.\n");
        sc_bNoErrors = FALSE;
        return FALSE;
      }
    }
    try {
      // Declarations stop on their closing token, for instance the ";" of a structure or the "}"
      // of a function, so one more read reaches the start of the next item.
      ptok = lx.GetNextToken();
    } catch (CException &) {
      return sc_bNoErrors;
    }
  }
}

// Chooses the parser by the current token without consuming it; the parser called sees the same
// token as its first.
CParseNode *CScriptCompiler::ParseTopLevelItem(void) {
  switch (sc_plxLexer->GetCurrentToken()->lt_slID) {
    case TID_KWD_FUNCTION:
    case TID_KWD_MACRO:
    case TID_KWD_MACRO_LATENT: return ParseFunction();
    case TID_KWD_ENTITYCLASS: return ParseEntityClass();
    // A bare "struct" is sent the same way as "ver", and ParseVersion then refuses it, because a
    // structure has to begin with "ver(N)".
    case TID_KWD_VER:
    case TID_KWD_STRUCT: {
      CParseNode *ppn = ParseStruct();
      // ParseStruct sets the class name and leaves it set on return. It is cleared here so that
      // functions after the structure are not named as its members.
      sc_strClassName.Clear();
      sc_strStateName.Clear();
      return ppn;
    }
    case TID_KWD_ENUM: return ParseEnum();
    case TID_KWD_VAR: return ParseVariable();
    case ';':
    case '}': return nullptr;
    default: return ParseStatement();
  }
}

// Starts on "var" and stops on the closing ";". For "var INDEX i = 5;" the result is a variable
// node with a type and a declarator, and under the declarator an "=" operator whose children are
// the identifier i and the expression for 5. An initialiser and array dimensions exclude each
// other: a "=" after "[4]" is reported as a missing ";".
CParseNode *sccParseVariable(CScriptCompiler &sc, CParseCursor &pc) {
  CNodePtr pn(new CParseNode(PNK_VARIABLE, pc.pc_ptok));
  pc.Next();
  pn->AddChild(sccParseType(sc, pc));
  CLexToken *ptokName = pc.pc_ptok;
  if (!sccIsIdentifier(ptokName)) sc.ReportParseError("Identifier expected in declaration list.");
  CParseNode *ppnDeclarator = new CParseNode(PNK_DECLARATOR, ptokName);
  pn->AddChild(ppnDeclarator);
  ppnDeclarator->pn_idName = sccInternName(ptokName->lt_strText.Text());
  // The name is registered before the initialiser is parsed, so the symbol table already knows it
  // while that expression is read.
  sc.sc_stSymbols.RegisterName(ppnDeclarator->pn_idName);

  CLexToken *ptok = pc.Next();
  if (ptok->lt_slID == '=') {
    CParseNode *ppnAssign = new CParseNode(PNK_OPERATOR, ptok);
    ppnAssign->pn_popOperator = _peoAssign;
    ppnDeclarator->AddChild(ppnAssign);
    // The assignment's target gets its own copy of the name token, so the declarator and the
    // identifier node do not share one token object.
    CParseNode *ppnTarget = new CParseNode(PNK_IDENTIFIER, sc.sc_tcCopies.Copy(*ptokName));
    ppnTarget->pn_idName = ppnDeclarator->pn_idName;
    ppnAssign->AddChild(ppnTarget);
    pc.Next();
    ppnAssign->AddChild(sccParseExpression(sc, pc, _peoAssign->eo_slPrecedence));
  } else if (ptok->lt_slID == '[') {
    sc.ParseArrayDimensions(ppnDeclarator);
    // ParseArrayDimensions moved the lexer without the cursor, so the cursor has to take up the
    // lexer's token before the ";" is tested.
    pc.Sync();
  }
  if (pc.ID() != ';') sc.ReportRecoverableError("';' expected at the end of declaration list.");
  return pn.release();
}

// Starts on the type's first token and stops on the first token after the type. "handle<CItem> *"
// becomes a type node with two children: a template node holding the type CItem, and a type node
// for the "*". The leading token is not checked here, so an unknown type name gets past this
// stage.
CParseNode *sccParseType(CScriptCompiler &sc, CParseCursor &pc) {
  CNestingLevel nl(sc);
  CLexToken *ptok = pc.pc_ptok;
  CNodePtr pn(new CParseNode(PNK_TYPE, ptok));
  if (ptok->lt_slID == TID_KWD_HANDLE || ptok->lt_slID == TID_KWD_SMARTPOINTER) {
    // The depth is above zero only while a container's argument is being parsed. In
    // "handle<handle<CItem>>" the outer container is read at depth 0 and the inner one at depth 1,
    // where it is refused.
    if (sc.sc_iTemplateDepth > 0) sc.ReportParseError("nested templates are not allowed.");
    CParseNode *ppnTemplate = new CParseNode(PNK_TEMPLATE, ptok);
    pn->AddChild(ppnTemplate);
    if (pc.Next()->lt_slID != '<') sc.ReportParseError("'<' expected after container name.");
    pc.Next();
    {
      // The scope ends before the ">" is tested, so the depth is raised for the argument alone and
      // is lowered even if the argument throws.
      CTemplateLevel tl(sc.sc_iTemplateDepth);
      ppnTemplate->AddChild(sccParseType(sc, pc));
    }
    if (pc.ID() != '>') sc.ReportParseError("'>' expected after container type.");
  }
  // This one step passes either the plain type name or the container's ">", since both branches
  // arrive here on the type's last token.
  ptok = pc.Next();
  while (ptok->lt_slID == '*' || ptok->lt_slID == '&') {
    // Pointer and reference marks become children in the order they are written, one node for
    // each.
    pn->AddChild(new CParseNode(PNK_TYPE, ptok));
    ptok = pc.Next();
  }
  return pn.release();
}

// Starts on the token before the "(", normally the function's name, and stops on the ")". An empty
// list and "(void)" both give a node without children.
CParseNode *sccParseArgumentList(CScriptCompiler &sc, CParseCursor &pc) {
  if (pc.Next()->lt_slID != '(') sc.ReportParseError("argument list expected.");
  CLexToken *ptok = pc.Next();
  if (ptok->lt_slID == TID_KWD_VOID) {
    ptok = pc.Next();
    // After "void" a ")" ends the list, while another operator token means that void was used as
    // part of a type, which is refused.
    if (ptok->lt_plteOperator != nullptr && ptok->lt_slID != ')') {
      sc.ReportParseError("Invalid use of \"void\" in function argument list.");
    }
  }
  CNodePtr pn(new CParseNode(PNK_ARGUMENT_LIST, ptok));
  while (ptok->lt_slID != ')' && ptok->lt_slID != TID_EOF) {
    // The type is read before the argument's node can exist, because that node is made from the
    // name token. The owning pointer keeps the type until it can be attached.
    CNodePtr pnType(sccParseType(sc, pc));
    CLexToken *ptokName = pc.pc_ptok;
    if (!sccIsIdentifier(ptokName)) sc.ReportParseError("identifier name expected in argument list.");
    CParseNode *ppnArgument = new CParseNode(PNK_ARGUMENT, ptokName);
    ppnArgument->AddChild(pnType.release());
    // Arguments are put in front of the earlier ones, so they end up in reverse order: "(INDEX a,
    // FLOAT b)" gives b first and then a. Code that walks this list has to allow for that.
    pn->AddChildFirst(ppnArgument);
    ptok = pc.Next();
    if (ptok->lt_slID == TID_KWD_CONTEXT) {
      ppnArgument->AddChild(sc.ParseContext());
      // ParseContext stops on its ")". The cursor needs no separate sync here, because its next
      // step reads on from the lexer's position.
      ptok = pc.Next();
    }
    if (ptok->lt_slID == ',') ptok = pc.Next();
  }
  // The loop also ends at the end of the file, and this test turns that case into an error.
  if (ptok->lt_slID != ')') sc.ReportParseError("closing bracket expected at the end of argument list.");
  return pn.release();
}

CParseNode *CScriptCompiler::ParseVariable(void) {
  CParseCursor pc(*sc_plxLexer);
  return sccParseVariable(*this, pc);
}

CParseNode *CScriptCompiler::ParseType(void) {
  CParseCursor pc(*sc_plxLexer);
  return sccParseType(*this, pc);
}

// Reads the qualifiers, "function", the return type, the name, the arguments and the body, and
// stops on the body's "}". The node's token is the name; its children are the modifiers if there
// are any, then the type, the argument list and the block.
CParseNode *CScriptCompiler::ParseFunction(void) {
  CParseCursor pc(*sc_plxLexer);
  CNodePtr pnModifiers;
  BOOL bNative = FALSE;
  CLexToken *ptok = pc.pc_ptok;
  while (IsKeyword(ptok) && ptok->lt_slID != TID_KWD_FUNCTION) {
    if (IsFunctionQualifier(ptok->lt_slID)) {
      // The modifiers node is made on the first qualifier, so a function without qualifiers has
      // its return type as the first child.
      if (pnModifiers == nullptr) pnModifiers.reset(new CParseNode(PNK_MODIFIERS, nullptr));
      pnModifiers->AddChild(new CParseNode(PNK_MODIFIER, ptok));
      if (ptok->lt_slID == TID_KWD_NATIVE) bNative = TRUE;
    }
    ptok = pc.Next();
  }
  if (ptok->lt_slID != TID_KWD_FUNCTION) ReportParseError("'function' expected as a part of function declaration.");
  pc.Next();
  CNodePtr pnType(sccParseType(*this, pc));
  CLexToken *ptokName = pc.pc_ptok;
  if (!sccIsIdentifier(ptokName)) ReportParseError("function name expected after 'function'.");
  CNodePtr pn(new CParseNode(PNK_FUNCTION, ptokName));
  if (pnModifiers != nullptr) pn->AddChild(pnModifiers.release());
  pn->AddChild(pnType.release());
  SLONG slNativeStart = 0;
  if (bNative) {
    // The switch in ParseState has no case for "native", so it refuses the word at the start of a
    // member. This test catches it behind another qualifier, as in "server native function".
    if (sc_strStateName.Text()[0] != 0) ReportParseError("native functions are not allowed within state declarations.");
    // The offset is taken while the name is the current token, so the text recorded below covers
    // the argument list and the body but not the qualifiers or the return type.
    slNativeStart = pc.pc_lx.GetCurrentOffset();
  }
  pn->AddChild(sccParseArgumentList(*this, pc));
  // The brace is tested here because sccParseBlock treats a missing one as recoverable and would
  // go on to read statements.
  if (pc.Next()->lt_slID != '{') ReportParseError("'{' expected after the argument list.");
  pn->AddChild(sccParseBlock(*this, pc));
  if (bNative) {
    CString strName = ptokName->lt_strText;
    // Inside a structure the class name is put in front: function Jump in class CPlayer is
    // recorded as "CPlayer::Jump", while a free function keeps its plain name.
    if (sc_strClassName.Text()[0] != 0) strName = sc_strClassName + "::" + strName;
    sccRecordParserPair(strName, pc.pc_lx.GetSubstring(slNativeStart, pc.pc_lx.GetCurrentOffset()));
  }
  return pn.release();
}

CParseNode *CScriptCompiler::ParseArgumentList(void) {
  CParseCursor pc(*sc_plxLexer);
  return sccParseArgumentList(*this, pc);
}

// Starts on "enum" and stops on the ";", which the end of the file may replace. The node's token
// is the type name; its first child is the bitfield node, followed by the entries in written
// order.
CParseNode *CScriptCompiler::ParseEnum(void) {
  CLexer &lx = *sc_plxLexer;
  CLexToken *ptok = lx.GetNextToken();
  CNodePtr pn(new CParseNode(PNK_ENUM, ptok));
  if (!sccIsIdentifier(ptok)) ReportParseError("type name expected after 'enum'.");
  // This node is present even without a "_(...)" tag, so the entries begin at the second child. A
  // null token in it means that no bitfield type was given.
  CParseNode *ppnBitfield = new CParseNode(PNK_BITFIELD, nullptr);
  pn->AddChildFirst(ppnBitfield);
  ptok = lx.GetNextToken();
  if (sccIsIdentifierText(ptok, "_", FALSE)) {
    if (lx.GetNextToken()->lt_slID != '(') ReportParseError("'(' expected in the meta tag");
    ptok = lx.GetNextToken();
    if (ptok->lt_slID != TID_KWD_BFLAGS && ptok->lt_slID != TID_KWD_WFLAGS && ptok->lt_slID != TID_KWD_LFLAGS) {
      ReportParseError("bitfield type expected after '('.");
    }
    ppnBitfield->pn_ptokToken = ptok;
    if (lx.GetNextToken()->lt_slID != ')') ReportParseError("')' expected after bitfield type.");
    ptok = lx.GetNextToken();
  }
  if (ptok->lt_slID != '{') ReportParseError("'{' expected after 'enum' type name.");

  ptok = lx.GetNextToken();
  while (ptok->lt_slID != '}') {
    if (ptok->lt_slID == TID_EOF) ReportParseError("missing '}' after enum declaration.");
    if (!sccIsIdentifier(ptok)) ReportParseError("enum entry name expected in entry list.");
    CParseNode *ppnEntry = new CParseNode(PNK_ENUM_ENTRY, ptok);
    pn->AddChild(ppnEntry);
    ptok = lx.GetNextToken();
    if (ptok->lt_slID == '=') {
      ptok = lx.GetNextToken();
      if (ptok->lt_slID != TID_CONST_INT) ReportParseError("enum initializer must be constant integer.");
      // The value is stored as an operator node that carries the integer token, and it goes in
      // front so that it comes before the hints added later.
      ppnEntry->AddChildFirst(new CParseNode(PNK_OPERATOR, ptok));
      ptok = lx.GetNextToken();
    }
    if (ptok->lt_slID == ',') {
      ptok = lx.GetNextToken();
      // Hints come after the comma but belong to the entry before it: in "RED = 2, _("Red")" they
      // are attached to RED. The last entry therefore needs a comma if it has hints, and a comma
      // directly before the "}" is accepted.
      if (sccIsIdentifierText(ptok, "_", FALSE)) {
        ParseEditorHints(ppnEntry);
        ptok = lx.GetCurrentToken();
      }
    } else if (ptok->lt_slID != '}') {
      ReportParseError("missing ',' or '}' after enum entry.");
    }
  }
  ptok = lx.GetNextToken();
  if (ptok->lt_slID != ';' && ptok->lt_slID != TID_EOF) {
    ReportRecoverableError("';' expected at the end of enum declaration.");
  }
  return pn.release();
}

// Reads "entityclass(ID, Name, Properties);" and stops on the ";". The three children follow the
// written order: the integer constant, the class name and the properties class name.
CParseNode *CScriptCompiler::ParseEntityClass(void) {
  CLexer &lx = *sc_plxLexer;
  CNodePtr pn(new CParseNode(PNK_ENTITY_CLASS, lx.GetCurrentToken()));
  // Reads one token and returns it only if it has the wanted kind, so the calls below must stay in
  // the order of the syntax.
  const auto Expect = [&](SLONG slID, const CHAR *strError) {
    CLexToken *ptok = lx.GetNextToken();
    if (ptok->lt_slID != slID) ReportParseError(strError);
    return ptok;
  };
  Expect('(', "open bracket expected after 'entityclass'.");
  pn->AddChild(new CParseNode(PNK_CONSTANT, Expect(TID_CONST_INT, "entity class ID expected in 'entityclass'.")));
  Expect(',', "',' expected in 'entityclass'.");
  pn->AddChild(new CParseNode(PNK_IDENTIFIER, Expect(TID_IDENTIFIER, "entity class name expected in 'entityclass'.")));
  Expect(',', "',' expected in 'entityclass'.");
  pn->AddChild(
      new CParseNode(PNK_IDENTIFIER, Expect(TID_IDENTIFIER, "properties class name expected after 'entityclass'.")));
  Expect(')', "closed bracket expected after entity class declaration.");
  Expect(';', "';' expected after entity class declaration.");
  return pn.release();
}

// Starts on "ver" and stops on "struct" or "class". Which of the two was written is not kept in
// the node; it holds the version number's token.
CParseNode *CScriptCompiler::ParseVersion(void) {
  CLexer &lx = *sc_plxLexer;
  if (lx.GetCurrentToken()->lt_slID != TID_KWD_VER) {
    ReportParseError("'ver' expected after 'meta', 'scripted' or 'adapter'.");
  }
  if (lx.GetNextToken()->lt_slID != '(') ReportParseError("'(' expected after 'ver'.");
  CLexToken *ptok = lx.GetNextToken();
  if (ptok->lt_slID != TID_CONST_INT) ReportParseError("format version number (integral) expected in 'ver()'.");
  CNodePtr pn(new CParseNode(PNK_VERSION, ptok));
  if (lx.GetNextToken()->lt_slID != ')') ReportParseError("')' expected after 'ver'.");
  ptok = lx.GetNextToken();
  if (ptok->lt_slID != TID_KWD_STRUCT && ptok->lt_slID != TID_KWD_CLASS) {
    ReportParseError("'struct' or 'class' expected after meta version number.");
  }
  return pn.release();
}

// Starts on the ":" and stops on the token after the base name, so callers go on with
// GetCurrentToken instead of reading another one.
CParseNode *CScriptCompiler::ParseBase(void) {
  CLexer &lx = *sc_plxLexer;
  CLexToken *ptok = lx.GetNextToken();
  if (!sccIsIdentifier(ptok)) ReportParseError("base class name expected.");
  CParseNode *ppn = new CParseNode(PNK_BASE, ptok);
  lx.GetNextToken();
  return ppn;
}

// Starts on "ver" and stops on the ";" after the closing brace. Children are the version, then an
// optional base, hints and alias, and then the members in the order they are written.
CParseNode *CScriptCompiler::ParseStruct(void) {
  CLexer &lx = *sc_plxLexer;
  CNodePtr pnVersion(ParseVersion());
  CLexToken *ptok = lx.GetNextToken();
  if (!sccIsIdentifier(ptok)) ReportParseError("type name expected after 'struct'.");
  CNodePtr pn(new CParseNode(PNK_STRUCT, ptok));
  pn->AddChild(pnVersion.release());
  // ParseFunction reads this name while the members are parsed, so it has to be set before the
  // member loop.
  sc_strClassName = ptok->lt_strText;
  ptok = lx.GetNextToken();
  if (ptok->lt_slID == ':') {
    pn->AddChild(ParseBase());
    ptok = lx.GetCurrentToken();
  }
  if (ptok->lt_slID != '{') ReportParseError("'{' expected after 'struct' type name.");
  ptok = lx.GetNextToken();
  if (sccIsIdentifierText(ptok, "_", FALSE)) {
    ParseEditorHints(pn.get());
    ptok = lx.GetCurrentToken();
  }
  if (ptok->lt_slID == TID_KWD_ALIAS) {
    pn->AddChild(ParseAlias());
    ptok = lx.GetNextToken();
  }
  // The step at the end of the loop reads a new token, so each member parser has to stop on its
  // member's last token. One that stops further on would make the loop lose the start of the next
  // member.
  while (ptok->lt_slID != '}') {
    switch (ptok->lt_slID) {
      case ';': break;
      case TID_KWD_VAR: pn->AddChild(ParseMemberVariable()); break;
      case TID_KWD_FUNCTION:
      case TID_KWD_NATIVE:
      case TID_KWD_RELIABLE:
      case TID_KWD_UNRELIABLE:
      case TID_KWD_COMPACTED:
      case TID_KWD_SERVER:
      case TID_KWD_CLIENT:
      case TID_KWD_MACRO:
      case TID_KWD_MACRO_LATENT: pn->AddChild(ParseFunction()); break;
      case TID_KWD_COMPONENTS: pn->AddChild(ParseComponents()); break;
      case TID_KWD_STATE: pn->AddChild(ParseState()); break;
      case TID_KWD_LATENT: pn->AddChild(ParseLatent()); break;
      case TID_KWD_GROUP: pn->AddChild(ParseGroup()); break;
      case TID_KWD_CONSTRUCTOR:
      case TID_KWD_DESTRUCTOR: {
        CParseNode *ppnSpecial =
            new CParseNode(ptok->lt_slID == TID_KWD_CONSTRUCTOR ? PNK_CONSTRUCTOR : PNK_DESTRUCTOR, ptok);
        pn->AddChild(ppnSpecial);
        // Moves from the keyword to the "{", where ParseBlock expects to start. Nothing stands
        // between them, as constructors and destructors take no argument list.
        lx.GetNextToken();
        ppnSpecial->AddChild(ParseBlock());
        break;
      }
      // The end of the file also arrives here, which keeps an unclosed structure from looping for
      // ever.
      default: ReportParseError("'var' or 'function' expected in the class member list.");
    }
    ptok = lx.GetNextToken();
  }
  if (lx.GetNextToken()->lt_slID != ';') ReportParseError("';' exxpected at the end of struct declaration");
  return pn.release();
}

// Starts on "var" and makes the member's node. With "_(12)" the node's token is the constant 12;
// without a tag it is the token that follows "var", so the token's kind tells whether an ID was
// given.
CParseNode *CScriptCompiler::ParseMetaID(void) {
  CLexer &lx = *sc_plxLexer;
  CLexToken *ptok = lx.GetNextToken();
  if (!sccIsIdentifierText(ptok, "_", TRUE)) {
    CParseNode *ppn = new CParseNode(PNK_VARIABLE, ptok);
    // The token belongs to the modifiers or the type, so it is put back for ParseMemberVariable to
    // read again.
    lx.UngetTokens(1);
    return ppn;
  }
  if (lx.GetNextToken()->lt_slID != '(') ReportParseError("'(' expected after '_'.");
  ptok = lx.GetNextToken();
  if (ptok->lt_slID != TID_CONST_INT) ReportParseError("meta ID expected after '_('.");
  CNodePtr pn(new CParseNode(PNK_VARIABLE, ptok));
  if (lx.GetNextToken()->lt_slID != ')') ReportParseError("')' expected after the meta ID.");
  return pn.release();
}

// Reads "var", an optional ID, modifiers, the type, the name and dimensions, the ";" and then the
// optional tags. Unlike sccParseVariable it takes no initialiser, so a "=" after the name is
// reported as a missing ";".
CParseNode *CScriptCompiler::ParseMemberVariable(void) {
  CLexer &lx = *sc_plxLexer;
  CNodePtr pn(ParseMetaID());
  CLexToken *ptok = lx.GetNextToken();
  while (ptok->lt_slID == TID_KWD_OWNED || ptok->lt_slID == TID_KWD_TEMP || ptok->lt_slID == TID_KWD_NET) {
    // Each modifier goes to the front, so they stand before the type and in reverse order: "owned
    // net" is stored as net, then owned.
    pn->AddChildFirst(new CParseNode(PNK_MODIFIER, ptok));
    ptok = lx.GetNextToken();
  }
  pn->AddChild(ParseType());
  CLexToken *ptokName = lx.GetCurrentToken();
  if (!sccIsIdentifier(ptokName)) ReportParseError("Identifier expected in declaration list.");
  CParseNode *ppnDeclarator = new CParseNode(PNK_DECLARATOR, ptokName);
  pn->AddChild(ppnDeclarator);
  ppnDeclarator->pn_idName = sccInternName(ptokName->lt_strText.Text());
  sc_stSymbols.RegisterName(ppnDeclarator->pn_idName);
  if (lx.GetNextToken()->lt_slID == '[') ParseArrayDimensions(ppnDeclarator);
  if (lx.GetCurrentToken()->lt_slID != ';') ReportRecoverableError("';' expected at the end of declaration list.");

  // A member's meta tags follow its ";".
  ptok = lx.GetNextToken();
  // A token that starts another member or closes the structure means there are no tags, and it is
  // put back for the member loop. Keywords missing from this list, such as "native", reach the
  // same result by matching none of the tags below.
  switch (ptok->lt_slID) {
    case TID_KWD_VAR:
    case TID_KWD_FUNCTION:
    case TID_KWD_CONSTRUCTOR:
    case TID_KWD_DESTRUCTOR:
    case TID_KWD_GROUP:
    case TID_KWD_LATENT:
    case TID_KWD_STATE:
    case TID_KWD_MACRO:
    case TID_KWD_MACRO_LATENT:
    case '}': lx.UngetTokens(1); return pn.release();
    default: break;
  }
  if (sccIsIdentifierText(ptok, "_", FALSE)) {
    ParseEditorHints(ppnDeclarator);
    ptok = lx.GetCurrentToken();
  }
  // The tags have a fixed order: hints, flags, alias, context. One written too early, such as an
  // alias before the flags, leaves the later tag to the member loop, which refuses it.
  if (ptok->lt_slID == TID_KWD_FLAGS) {
    ppnDeclarator->AddChild(ParseMetaFlags());
    ptok = lx.GetNextToken();
  }
  if (ptok->lt_slID == TID_KWD_ALIAS) {
    ppnDeclarator->AddChild(ParseAlias());
    ptok = lx.GetNextToken();
  }
  if (ptok->lt_slID == TID_KWD_CONTEXT) {
    ppnDeclarator->AddChild(ParseContext());
    ptok = lx.GetNextToken();
  }
  // The structure's member loop reads this token again.
  lx.UngetTokens(1);
  return pn.release();
}

// Starts on the "_" and stops on the token after the ")". The names and hints become direct
// children of ppnTarget, without a node that groups them. Items simply follow one another, as in
// "_("Speed" tip="Units")"; a comma between them is an error.
void CScriptCompiler::ParseEditorHints(CParseNode *ppnTarget) {
  CLexer &lx = *sc_plxLexer;
  if (lx.GetNextToken()->lt_slID != '(') ReportParseError("open brace expected after '_'.");
  CLexToken *ptok = lx.GetNextToken();
  while (ptok->lt_slID != ')') {
    if (ptok->lt_slID == TID_CONST_STRING) {
      ppnTarget->AddChild(new CParseNode(PNK_EDITOR_NAME, ptok));
      ptok = lx.GetNextToken();
    } else if (sccIsIdentifier(ptok)) {
      CParseNode *ppnHint = new CParseNode(PNK_HINT, ptok);
      ppnTarget->AddChild(ppnHint);
      ptok = lx.GetNextToken();
      if (ptok->lt_slID == '=') {
        ptok = lx.GetNextToken();
        if (ptok->lt_slID != TID_CONST_STRING) ReportParseError("hint value expected after hint name.");
        ppnHint->AddChild(new CParseNode(PNK_HINT_VALUE, ptok));
        ptok = lx.GetNextToken();
      }
    } else {
      ReportParseError("editor name or a hint expected inside the '_()' block.");
    }
  }
  lx.GetNextToken();
}

// Starts on "flags" and stops on the ")". Empty brackets are accepted and give a node without
// children.
CParseNode *CScriptCompiler::ParseMetaFlags(void) {
  CLexer &lx = *sc_plxLexer;
  CNodePtr pn(new CParseNode(PNK_MODIFIERS, lx.GetCurrentToken()));
  if (lx.GetNextToken()->lt_slID != '(') ReportParseError("missing '(' ater 'flags'.");
  CLexToken *ptok = lx.GetNextToken();
  while (sccIsIdentifier(ptok)) {
    pn->AddChild(new CParseNode(PNK_MODIFIER, ptok));
    ptok = lx.GetNextToken();
    if (ptok->lt_slID == '|') ptok = lx.GetNextToken();
  }
  if (ptok->lt_slID != ')') ReportParseError("missing ')' at the end of meta flags list.");
  return pn.release();
}

// Starts on "alias" and stops on the ")". The node is created after the last test, so there is
// nothing to free when a test fails; ParseContext and ParseGroup work the same way.
CParseNode *CScriptCompiler::ParseAlias(void) {
  CLexer &lx = *sc_plxLexer;
  if (lx.GetNextToken()->lt_slID != '(') ReportParseError("'(' expected after 'alias'.");
  CLexToken *ptok = lx.GetNextToken();
  if (!sccIsIdentifier(ptok)) ReportParseError("alias name expected in 'alias()'.");
  if (lx.GetNextToken()->lt_slID != ')') ReportParseError("')' expected after 'alias'.");
  return new CParseNode(PNK_ALIAS, ptok);
}

CParseNode *CScriptCompiler::ParseContext(void) {
  CLexer &lx = *sc_plxLexer;
  if (lx.GetNextToken()->lt_slID != '(') ReportParseError("'(' expected after 'ontext'.");
  CLexToken *ptok = lx.GetNextToken();
  if (!sccIsIdentifier(ptok)) ReportParseError("Context name expected in 'context()'.");
  if (lx.GetNextToken()->lt_slID != ')') ReportParseError("')' expected after 'context'.");
  return new CParseNode(PNK_CONTEXT, ptok);
}

// Starts on the first "[" and stops on the token after the last "]". "[2][3]" adds two dimension
// nodes, 2 and then 3, to the declarator.
void CScriptCompiler::ParseArrayDimensions(CParseNode *ppnDeclarator) {
  CLexer &lx = *sc_plxLexer;
  CLexToken *ptok;
  do {
    ptok = lx.GetNextToken();
    if (ptok->lt_slID != TID_CONST_INT) ReportParseError("integer constant expected as array dimension.");
    ppnDeclarator->AddChild(new CParseNode(PNK_ARRAY_DIMENSION, ptok));
    if (lx.GetNextToken()->lt_slID != ']') ReportParseError("']' expected at the end of array declaration.");
    ptok = lx.GetNextToken();
  } while (ptok->lt_slID == '[');
}

// Starts on "state" and stops on the state's closing brace. Functions come first and the optional
// code block last, since reading the block ends the loop.
CParseNode *CScriptCompiler::ParseState(void) {
  CLexer &lx = *sc_plxLexer;
  CLexToken *ptok = lx.GetNextToken();
  if (!sccIsIdentifier(ptok)) ReportParseError("state name expected after 'state'.");
  CNodePtr pn(new CParseNode(PNK_STATE, ptok));
  sc_strStateName = ptok->lt_strText;
  ptok = lx.GetNextToken();
  if (ptok->lt_slID == ':') {
    pn->AddChild(ParseBase());
    ptok = lx.GetCurrentToken();
  }
  if (ptok->lt_slID != '{') ReportParseError("'{' expected after state name.");
  for (;;) {
    ptok = lx.GetNextToken();
    switch (ptok->lt_slID) {
      case TID_KWD_RELIABLE:
      case TID_KWD_UNRELIABLE:
      case TID_KWD_SERVER:
      case TID_KWD_CLIENT:
      case TID_KWD_MACRO:
      case TID_KWD_MACRO_LATENT:
      case TID_KWD_FUNCTION:
      case TID_KWD_COMPACTED: pn->AddChild(ParseFunction()); continue;
      case '{': {
        struct CInState {
          BOOL &is_b;
          // The flag is what allows labels in sccParseStatement. It covers the code block alone,
          // so a label in one of the state's functions is still reported, and the destructor
          // resets it if the block throws.
          explicit CInState(BOOL &b) : is_b(b) { is_b = TRUE; }
          ~CInState(void) { is_b = FALSE; }
        } is(sc_bInState);
        CNodePtr pnBlock(ParseBlock());
        // ParseBlock stops on the inner "}", and this step moves on to the one that closes the
        // state, where ParseStruct expects the lexer.
        lx.GetNextToken();
        pn->AddChild(pnBlock.release());
        break;
      }
      // A state without code still gets an empty block node, so its last child is a block in both
      // cases.
      case '}': pn->AddChild(new CParseNode(PNK_BLOCK, ptok)); break;
      case TID_EOF: ReportParseError("end of file reached while looking for state code block.");
      default: ReportParseError("function definition expected.");
    }
    break;
  }
  sc_strStateName.Clear();
  return pn.release();
}

// Starts on "latent" and reads a name, arguments and up to three named parts, which may come in
// any order. The part loop ends at the first token that is not an identifier, which is the closing
// "}" in a complete latent.
CParseNode *CScriptCompiler::ParseLatent(void) {
  CLexer &lx = *sc_plxLexer;
  CLexToken *ptok = lx.GetNextToken();
  if (!sccIsIdentifier(ptok)) ReportParseError("latent name expected in latent declaration.");
  CNodePtr pn(new CParseNode(PNK_LATENT, ptok));
  pn->AddChild(ParseArgumentList());
  if (lx.GetNextToken()->lt_slID != '{') ReportParseError("'{' expected after the argument list.");
  // The row number is also the index into abSeen, so both must have the same length, and the
  // search below must use that length as its limit.
  static const struct {
    const CHAR *strName;
    SLONG slKind;
    const CHAR *strTwice;
  } _aParts[] = {
      {"Begin", PNK_LATENT_BEGIN, "multiple 'Begin' parts in a latent."},
      {"Run", PNK_LATENT_RUN, "multiple 'Run' parts in a latent."},
      {"Abort", PNK_LATENT_ABORT, "multiple 'Abort' parts in a latent."},
  };
  BOOL abSeen[3] = {FALSE, FALSE, FALSE};
  for (ptok = lx.GetNextToken(); sccIsIdentifier(ptok); ptok = lx.GetNextToken()) {
    INDEX iPart = 0;
    while (iPart < 3 && !sccIsIdentifierText(ptok, _aParts[iPart].strName, FALSE)) iPart++;
    if (iPart == 3) ReportParseError("'Begin', 'Run' or 'Abort' expected in latent.");
    // A second "Run", for example, finds row 1 already marked and is refused with that row's own
    // message.
    if (abSeen[iPart]) ReportParseError(_aParts[iPart].strTwice);
    abSeen[iPart] = TRUE;
    CParseNode *ppnPart = new CParseNode(_aParts[iPart].slKind, ptok);
    pn->AddChild(ppnPart);
    lx.GetNextToken();
    ppnPart->AddChild(ParseBlock());
  }
  return pn.release();
}

// Starts on "components" and stops on the "}". An entry has the form: type, name, "=", file name
// string, ";". The entry's token is the type, with the name and the file as its children.
CParseNode *CScriptCompiler::ParseComponents(void) {
  CLexer &lx = *sc_plxLexer;
  CNodePtr pn(new CParseNode(PNK_COMPONENTS, lx.GetCurrentToken()));
  if (lx.GetNextToken()->lt_slID != '{') ReportParseError("'{' expected after 'components'.");
  for (CLexToken *ptok = lx.GetNextToken(); ptok->lt_slID != '}'; ptok = lx.GetNextToken()) {
    if (!sccIsIdentifier(ptok)) ReportParseError("component type expected in the component list.");
    CParseNode *ppnComponent = new CParseNode(PNK_COMPONENT, ptok);
    pn->AddChild(ppnComponent);
    ptok = lx.GetNextToken();
    if (!sccIsIdentifier(ptok)) ReportParseError("component name expected after component type in the component list.");
    ppnComponent->AddChild(new CParseNode(PNK_IDENTIFIER, ptok));
    if (lx.GetNextToken()->lt_slID != '=') ReportParseError("'=' expected after component name in the component list.");
    ptok = lx.GetNextToken();
    if (ptok->lt_slID != TID_CONST_STRING) {
      ReportParseError("component file name expected after component name in the component list.");
    }
    ppnComponent->AddChild(new CParseNode(PNK_CONSTANT, ptok));
    if (lx.GetNextToken()->lt_slID != ';') ReportParseError("';' expected after component.");
  }
  return pn.release();
}

// Starts on "group" and stops on the ";". The node only marks a place in the member list: the
// members that follow it are its siblings, not its children.
CParseNode *CScriptCompiler::ParseGroup(void) {
  CLexer &lx = *sc_plxLexer;
  if (lx.GetNextToken()->lt_slID != '(') ReportParseError("'(' expected after 'group'.");
  CLexToken *ptok = lx.GetNextToken();
  if (ptok->lt_slID != TID_CONST_STRING) ReportParseError("group name expected in 'group()'.");
  if (lx.GetNextToken()->lt_slID != ')') ReportParseError("')' expected after 'group'.");
  if (lx.GetNextToken()->lt_slID != ';') ReportParseError("';' expected after member group declaration.");
  return new CParseNode(PNK_GROUP, ptok);
}
