#pragma once
// Construction and destruction code of what variables hold.

#include "core/types.h"

class CDataType;

enum EConstructMode : INDEX { CSM_CONSTRUCT = 0, CSM_DESTRUCT = 1 };

// Construction or destruction of the symbol's object; nothing for no type.
void sccEmitConstructDestruct(CDataType *pdtType, INDEX iSymbol, INDEX iMode);
// The engine's own construction of ctElements values of the type.
void sccEmitConstructExtern(CDataType *pdtType, INDEX iSymbol, SLONG ctElements, INDEX iMode);
