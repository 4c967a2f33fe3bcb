/*
 * Keeps one process-wide list of compiled source files, which registering, finding, removing and
 * counting share and which is built on first use. A name is searched for from the front, and the
 * first registration of a name stands. Finding hands out a pointer into the list, and a removal
 * can move a different record under that pointer, so don't hold it across one.
 */
#include "engine/script/compiled_files.h"

#include "core/containers/static_stack_array.h"
#include "core/meta/types/declare.h"

MD_DECLARATIONS(Engine) {
  MD_STRUCT(CCompiledFileInfo, 1)
    MD_MEMBER(CString, cfi_strFileName, 1, 0)
    MD_MEMBER(INDEX, cfi_iIndex, 2, 0)
  MD_END_CLASS()
}

namespace {
CStaticStackArray<CCompiledFileInfo> &Infos(void) {
  static CStaticStackArray<CCompiledFileInfo> acfi = [] {
    CStaticStackArray<CCompiledFileInfo> acfiNew;
    acfiNew.SetGrowStep(64);
    acfiNew.Reserve(128);
    return acfiNew;
  }();
  return acfi;
}
}  // namespace

void scrRegisterCompiledFile(const CString &strFileName, CScriptModule *pscm, INDEX iIndex) {
  if (scrFindCompiledFile(strFileName) != nullptr) return;
  CCompiledFileInfo &cfi = Infos().Push();
  cfi.cfi_strFileName = strFileName;
  cfi.cfi_pscmModule = pscm;
  cfi.cfi_iIndex = iIndex;
}

CCompiledFileInfo *scrFindCompiledFile(const CString &strFileName) {
  CStaticStackArray<CCompiledFileInfo> &acfi = Infos();
  for (INDEX i = 0; i < acfi.Count(); i++) {
    if (acfi[i].cfi_strFileName == strFileName) return &acfi[i];
  }
  return nullptr;
}

void scrRemoveCompiledFiles(CScriptModule *pscm) {
  CStaticStackArray<CCompiledFileInfo> &acfi = Infos();
  // Going backwards means the record moved into a gap has already been tested. With modules A, B,
  // A and A removed, the last goes first, B is kept, then B moves to the front.
  for (INDEX i = acfi.Count() - 1; i >= 0; i--) {
    if (acfi[i].cfi_pscmModule != pscm) continue;
    const INDEX iLast = acfi.Count() - 1;
    if (i != iLast) acfi[i] = acfi[iLast];
    acfi[iLast] = CCompiledFileInfo();
    acfi.ssa_ctUsed--;
  }
}

INDEX scrGetCompiledFileCount(void) { return Infos().Count(); }
