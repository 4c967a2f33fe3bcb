#pragma once
// The names the code generator reads from the syntax tree. A name token is
// looked up many times (each use of a variable asks twice), so its text is
// hashed once and the interned identifier is kept in its node.

#include "core/ident/ident.h"

class CDataType;
class CParseNode;

// The identifier of an interned text, as IDENT::FindText gives it: FALSE
// for a text never interned. The compiler's passes look the same few names
// up over and over, so the answers for recent names are kept; interned
// texts never change or go, so a kept answer stays right. Like the syntax
// trees, this belongs to the compiler, which works on one thread at a time.
BOOL sccFindName(const CHAR *strText, IDENT &idFound);
// The node's token text as an identifier, interned when new; the empty
// identifier for a node without a token.
IDENT sccNodeName(CParseNode *ppn);
// The symbol the node's name is bound to now, or -1. A text never interned
// names nothing and stays uninterned.
INDEX sccFindNodeSymbol(CParseNode *ppn);
// Whether the node's name was bound inside the innermost open scope.
BOOL sccIsNodeDeclaredInCurrentScope(CParseNode *ppn);
// Registers the node's name when it is new and binds it to a new symbol of
// the kind; the symbol's index.
INDEX sccDeclareNodeName(CParseNode *ppn, INDEX iKind, CDataType *pdtType);
