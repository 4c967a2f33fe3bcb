#pragma once
// Writing instructions into the current module's code, for the script
// compiler: the exact encoding the machine decodes (engine/script/bytecode.h).
// The machine's registers are the cursors while code is generated:
// _vm_slIP is the write position, _vm_slKindWord the kind word of the
// instruction being written and _vm_ubOperand its next operand.
//
// Every emission adds its size to the code's used count and grows the buffer
// to the next multiple of its growth step, at least doubling it, when the
// count passes it. The write position and the used count move independently:
// an instruction re-emitted over space reserved for it adds to the count again, so the count
// may be more than the end of the code.

#include "core/types.h"

class CDataType;

// A symbol of the compiler's table as the emitters see it.
struct CScriptSymbol {
  INDEX sym_iKind = 0;
  SLONG sym_slValue = 0;
  CDataType *sym_pdtType = nullptr;
};

// Writes the opcode and a zero kind word, and leaves room for ctReserve bytes
// of operands written later; the next operand is operand 0.
BOOL sccEmitOpcode(INDEX iOpcode, INDEX ctReserve);
// Room in the current module's code for what a source of that many bytes
// compiles to, so that the code is not copied over and over while it
// doubles. Changes no byte of the code.
void sccReserveCode(INDEX ctSourceBytes);
// Sets the 4-bit kind of an operand in the current kind word.
BOOL sccSetOperandKind(INDEX iOperand, INDEX iKind);
// A frame cell: kind 3 and 2 bytes when indirect, else kind 1 and 1 byte when
// the offset fits a byte and the wide form is not forced, else kind 2.
BOOL sccEmitFrameOperand(const SWORD *pswOffset, BOOL bForceWide, BOOL bIndirect);
// Kind 4 with the bytes (a constant's pool offset, 4 bytes).
BOOL sccEmitInlineOperand(const void *pvBytes, INDEX ctBytes);
// Kind 5, 4 bytes.
BOOL sccEmitIndirectOperand(const SLONG *pslOffset);
// Kind 6, 4 bytes; the data instance is numbered for the module.
BOOL sccEmitDataInstanceOperand(const INDEX *piInstance);
// Kinds 7 to 10, 2 bytes each.
BOOL sccEmitMemberOperand(const SWORD *pswOffset);
BOOL sccEmitPointerSlotOperand(const SWORD *pswOffset);
BOOL sccEmitStringConstantOperand(const SWORD *pswIndex);
BOOL sccEmitIdentConstantOperand(const SWORD *pswIndex);

// The operand of a symbol by its kind: 1 kind 5 (4 bytes); 2, 3, 4 a frame
// cell (1 or 2 bytes); 5 kind 3 (2); 6 and 7 kind 4 with the value's 4 bytes;
// 8 kind 6 (4); 9 kind 7 (2); 10 and 14 kind 8 (2); 11 kind 9 (2); 12 kind
// 10 (2); 13 (a named integer) nothing. FALSE when nothing was written.
BOOL sccEmitSymbolRecordOperand(const CScriptSymbol &sym);
// The opcode and the operands of the symbols (indices into a table of
// ctTable records), as sccEmitOpcode and sccEmitSymbolRecordOperand for each
// would write them, claimed at once. Only when nothing can go wrong on the
// way: a current module, a valid write position, every index inside the
// table, no data instance (numbered as it is written) and at most four
// symbols; else FALSE, with the code the same as the caller's
// piece-by-piece emission leaves it.
BOOL sccTryEmitSymbolInstruction(INDEX iOpcode, const CScriptSymbol *asymTable, INDEX ctTable, const INDEX *aiSymbols,
                                 INDEX ctSymbols);
// The bytes sccEmitSymbolRecordOperand writes; 0 and a code guard for kind
// 13 and kinds without an operand.
INDEX sccGetSymbolRecordOperandSize(const CScriptSymbol &sym);
// The same for a symbol of the current compiler's table by index; an index
// outside the table reports a code guard and gives FALSE or 0.
BOOL sccEmitSymbolOperand(INDEX iSymbol);
INDEX sccGetSymbolOperandSize(INDEX iSymbol);
