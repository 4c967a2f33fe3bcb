#pragma once
// Checking the code of a compiled module read from a file, before anything
// runs it: every instruction decodes, every operand addresses a cell of its
// table or of the stack, every branch lands on an instruction, and a
// function's code reaches only into its own frame, destroying in it only the
// objects it makes there.
//
// What the check proves of the frame, per function (the code from one frame
// entry to the next): every frame operand at or above the frame pointer lies
// in the function's locals (below the size its frame entry gives), a cell
// read through (a reference or a pointer held in the frame) wholly so; every
// object made in a local cell (OP_CONSTRUCT_EXTERN) lies wholly in the
// locals; every object destroyed in a local cell (OP_DESTRUCT_EXTERN) is one
// the same function makes in the same cell, of the same type and count; no
// object operation touches the frame's linkage words; the types those name
// exist.
//
// What it cannot prove: the arguments' and the result's cells below the
// linkage words (their layout is the function type's, which the check does
// not read; they stay bounded by the stack); which path runs
// (a cell made as one object in one scope and used as another kind in
// another is not told apart); that an operation of another kind (an integer,
// a float, a string opcode) leaves an object's cell alone; cells reached
// through pointers, members and globals.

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
};

// Empty when the code is whole; otherwise what is wrong and where. The
// positions (function entries, state labels; -1 for none) must be
// instruction starts or the end of the code.
CString scrCheckModuleCode(const CModuleCodeTables &mct, const std::vector<SLONG> &aslPositions);
