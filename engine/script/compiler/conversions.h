#pragma once
// Moving values between types in compiled code: conversions into
// temporaries, balancing the operands of an infix operation, run-time
// checked casts between pointers, smart pointers and handles, addresses,
// copy checks, and pushing and popping values.

#include "core/types.h"

class CDataType;

// The symbol converted to the target type: the symbol itself when no code is
// needed, else a new temporary; also stored through the argument.
INDEX sccConvertSymbol(CDataType *pdtTarget, INDEX &iSymbol);
// Converts b to the type of a.
INDEX sccConvertToTypeOf(INDEX iA, INDEX &iB);
// -1 when both have one type; otherwise the operand of the lower rank is
// converted to the other's type and the converted symbol returned.
INDEX sccBalanceOperands(INDEX &iA, INDEX &iB);
void sccEmitTypeCheckedCast(CDataType *pdtTarget, INDEX iDestination, CDataType *pdtSource, INDEX iSource);
// A symbol holding the address of the symbol's object.
INDEX sccTakeAddress(INDEX iSymbol);
// A pointer temporary holding the object a handle names.
INDEX sccLoadHandleTarget(INDEX iHandle);
BOOL sccAreCopyCompatible(CDataType *pdtDestination, CDataType *pdtSource);
// Bytes pushed; the frame offset counter follows the push or the pop.
INDEX sccEmitPush(INDEX iSymbol);
void sccEmitPop(INDEX iSymbol);
