#pragma once
// The declaration blocks of every module, as the declaration macros define
// them beside the classes (core/meta/types/declare.h). Each block enters the list of
// its module while static objects are constructed; the module's registration
// reads them when the module starts.

#include "core/types.h"

namespace QuorvelEngine {
class CDeclarationWriter;
}

class CDeclarationBlock {
public:
  typedef void (*DeclareFunction)(QuorvelEngine::CDeclarationWriter &dw);

  const char *db_strModule;  // "Core", "Engine" ...
  const char *db_strFile;    // where the block is written, for a fixed order
  INDEX db_iLine;
  DeclareFunction db_pfDeclare;
  CDeclarationBlock *db_pdbNext = nullptr;
  BOOL db_bRead = FALSE;

  // Enters the block into the list; called by static initialisation only.
  CDeclarationBlock(const char *strModule, const char *strFile, INDEX iLine, DeclareFunction pfDeclare);
  CDeclarationBlock(const CDeclarationBlock &) = delete;
  CDeclarationBlock &operator=(const CDeclarationBlock &) = delete;
};

// Reads each block of the module that was not read yet (mdProcessDeclarations),
// ordered by source file and line, so that the order never depends on how the
// program was linked. Returns the number of blocks read. Called by the module's
// registration, between making the module current and ending its
// registration.
INDEX mdProcessModuleDeclarations(const char *strModule);
// The module's blocks count as unread again: its types and globals left with
// it, and loading the module again registers them afresh.
void mdForgetModuleDeclarations(const char *strModule);
