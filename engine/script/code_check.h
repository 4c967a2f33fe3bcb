#pragma once
// Checking the code of a compiled module read from a file, behind its check
// value: every instruction decodes, every operand addresses a cell of its
// table or of the stack, every branch lands on an instruction of the code
// it is part of (its own function's, or its state's), and a function's code
// reaches only into its own frame, destroying in it only the
// objects it makes there. It runs as the code is decoded, one function at a
// time, keeping nothing per instruction.
//
// What the check proves of the frame, per function (the code from one frame
// entry to the next; a state's code from its first label on, each label of it
// entering a frame of the state's size): every instruction carries the
// operands its opcode takes; every frame operand at or above the frame
// pointer lies in the function's locals (below the size its frame entry
// gives), a cell read through (a reference or a pointer held in the frame)
// wholly so; every frame operand below it starts within the function's
// arguments and result; a member of this starts within this's class, an
// object made there lies wholly in it; an
// object is made or destroyed only in a cell named directly (the frame's or
// a member of this), never through a held pointer; every object made in a
// local cell lies wholly in the locals; on every path from the frame entry,
// an object is destroyed in a local cell only while the same function has
// made it there (same type and count), once for each time it is made; no
// object operation touches the frame's linkage words; the types those name
// exist.
//
// What it cannot prove, and why the file's check value comes first: the
// language has pointers, so no check of the code makes a module safe. Nor
// does it check how wide a cell below the frame pointer or in this is read,
// that an operation of another kind (an integer, a float, a string opcode)
// leaves an object's cell alone, or cells reached through pointers, members
// and globals.

#include <vector>

#include "core/strings/string.h"
#include "core/types.h"

// What the code may address.
struct CModuleCodeTables {
  const UBYTE *mct_pubCode = nullptr;
  INDEX mct_ctCode = 0;
  const UBYTE *mct_pubConstants = nullptr;
  INDEX mct_ctConstants = 0;
  INDEX mct_ctStrings = 0;
  INDEX mct_ctIdents = 0;
  INDEX mct_ctDataInstances = 0;
  // The size of each external type the code names by index (-1: none).
  std::vector<SLONG> mct_aslExternalTypeSizes;
  // Each function's or state's code, by the position of its frame entry, in
  // the order of the code: the bytes of its arguments and result below the
  // frame's linkage, and the size of the class this points to (-1: no this).
  struct CEntry {
    SLONG e_slPos;
    SLONG e_slArguments;
    SLONG e_slThis;
  };
  std::vector<CEntry> mct_aeEntries;
};

class CDataType;
class CMetaGlobal;
class CScriptModule;
// The module's code and tables, and the sizes of its external types.
CModuleCodeTables scrModuleCodeTables(const CScriptModule &scm);
// Adds the entries of the module's functions (those with code) and of its
// states (among the types) to the tables.
void scrAddCodeEntries(CModuleCodeTables &mct, const std::vector<CMetaGlobal *> &apmgFunctions,
                       const std::vector<CDataType *> &apdtTypes);

// Empty when the code is whole; otherwise what is wrong and where. The
// positions (function entries, state labels; -1 for none) must be
// instruction starts or the end of the code.
CString scrCheckModuleCode(const CModuleCodeTables &mct, const std::vector<SLONG> &aslPositions);
