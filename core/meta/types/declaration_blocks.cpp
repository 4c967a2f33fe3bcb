#include "core/meta/types/declaration_blocks.h"

#include <algorithm>
#include <cstring>

#include "core/containers/static_stack_array.h"
#include "core/meta/types/declaration_writer.h"
#include "core/text/compare.h"

namespace {
// Filled during static initialisation, so it holds no object that needs
// constructing.
CDeclarationBlock *&BlockList(void) {
  static CDeclarationBlock *pdbFirst = nullptr;
  return pdbFirst;
}

// By file, then by line. The blocks of one source share its file text, so
// most comparisons never look at the texts; those that do compare bytes
// without sign, as strCompare does.
bool BlockBefore(const CDeclarationBlock *pdb0, const CDeclarationBlock *pdb1) {
  if (pdb0->db_strFile != pdb1->db_strFile) {
    const int iFile = std::strcmp(pdb0->db_strFile, pdb1->db_strFile);
    if (iFile != 0) return iFile < 0;
  }
  return pdb0->db_iLine < pdb1->db_iLine;
}
}  // namespace

CDeclarationBlock::CDeclarationBlock(const char *strModule, const char *strFile, INDEX iLine, DeclareFunction pfDeclare)
    : db_strModule(strModule), db_strFile(strFile), db_iLine(iLine), db_pfDeclare(pfDeclare) {
  db_pdbNext = BlockList();
  BlockList() = this;
}

INDEX mdProcessModuleDeclarations(const char *strModule) {
  if (strModule == nullptr) return 0;
  CStaticStackArray<CDeclarationBlock *> apdb;
  for (CDeclarationBlock *pdb = BlockList(); pdb != nullptr; pdb = pdb->db_pdbNext) {
    if (!pdb->db_bRead && strCompare(pdb->db_strModule, strModule) == 0) apdb.Push(pdb);
  }
  // Stable: blocks that name the same place keep the order they registered in.
  if (apdb.Count() > 1) std::stable_sort(&apdb[0], &apdb[0] + apdb.Count(), &BlockBefore);
  // One writer for all the blocks: its storage is allocated once, not once
  // (and again as it grows) for each of hundreds of blocks.
  QuorvelEngine::CDeclarationWriter dw(strModule);
  for (INDEX i = 0; i < apdb.Count(); i++) {
    apdb[i]->db_bRead = TRUE;
    dw.Restart();
    apdb[i]->db_pfDeclare(dw);
    mdProcessDeclarations(dw.Finish());
  }
  return apdb.Count();
}

void mdForgetModuleDeclarations(const char *strModule) {
  if (strModule == nullptr) return;
  for (CDeclarationBlock *pdb = BlockList(); pdb != nullptr; pdb = pdb->db_pdbNext) {
    if (strCompare(pdb->db_strModule, strModule) == 0) pdb->db_bRead = FALSE;
  }
}
