#pragma once
// Checking the code of a compiled module read from a file, before anything
// runs it: every instruction decodes, every operand addresses a cell of its
// table or of the stack, and every branch lands on an instruction.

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
};

// Empty when the code is whole; otherwise what is wrong and where. The
// positions (function entries, state labels; -1 for none) must be
// instruction starts or the end of the code.
CString scrCheckModuleCode(const CModuleCodeTables &mct, const std::vector<SLONG> &aslPositions);
