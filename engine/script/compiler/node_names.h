#pragma once
// The names the code generator reads from the syntax tree. A name token is
// looked up many times (each use of a variable asks twice), so its text is
// hashed once and the interned identifier is kept in its node.

#include "core/ident/ident.h"

class CDataType;
class CParseNode;

// A function's body names the same few names over and over, so the
// identifiers of recent names are kept, which spares hashing into the
// identifier table; interned texts never change or go, so a kept
// identifier stays right. Like the syntax trees, the kept names belong to
// the compiler, which works on one thread at a time.
// The identifier of an interned text, as IDENT::FindText gives it: FALSE for
// a text never interned.
BOOL sccLookUpName(const CHAR *strText, IDENT &idFound);
// The identifier of a text, interned when new, as IDENT::FromText gives it.
IDENT sccInternName(const CHAR *strText);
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
