#include "core/meta/types/declaration_blocks.h"

#include "core/containers/sort.h"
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

int CompareBlocks(const void *pv0, const void *pv1) {
  const CDeclarationBlock &db0 = **static_cast<CDeclarationBlock *const *>(pv0);
  const CDeclarationBlock &db1 = **static_cast<CDeclarationBlock *const *>(pv1);
  const INDEX iFile = strCompare(db0.db_strFile, db1.db_strFile);
  if (iFile != 0) return iFile;
  return db0.db_iLine < db1.db_iLine ? -1 : db0.db_iLine > db1.db_iLine ? 1 : 0;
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
  if (apdb.Count() > 1) sysSortArray(&apdb[0], apdb.Count(), sizeof(CDeclarationBlock *), &CompareBlocks);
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
