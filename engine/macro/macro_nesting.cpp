#include "engine/macro/macro_nesting.h"

#include "core/errors/exception.h"
#include "core/format/translate.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/files/meta_loader_file.h"
#include "core/meta/types/meta_pointer.h"
#include "core/meta/types/type_derivation.h"
#include "engine/macro/macro_function.h"
#include "engine/macro/macro_parser.h"
#include "engine/macro/macro_program.h"
#include "engine/macro/macro_statement_block.h"

#include <cstring>
#include <unordered_set>
#include <vector>

namespace {
struct Node {
  CMetaPointer n_mp;
  INDEX n_iBlocks;  // blocks on the path down to the node, itself included
  INDEX n_iParts;   // nodes other than statements directly above it, itself included
};

// The members through which a node owns its children: pointers and
// containers. The link to the enclosing statement points up.
template <class F> void ForEachOwningMember(const CMetaPointer &mp, F f) {
  for (CDataType *pdt = mp.mp_pdtType; pdt != nullptr && pdt->dt_slKind == DTT_STRUCT; pdt = mdGetBaseClass(pdt)) {
    const CDataType_Struct &dts = *static_cast<CDataType_Struct *>(pdt);
    for (INDEX i = 0; i < dts.dts_asmMembers.Count(); i++) {
      const CDataType_StructMember &sm = dts.dts_asmMembers[i];
      if (strcmp(sm.GetName(), "ms_pmsParent") == 0) continue;
      CDataType *pdtMember = sm.sm_dtrType.Resolve();
      if (pdtMember == nullptr) continue;
      UBYTE *pub = static_cast<UBYTE *>(mp.mp_pvObject) + sm.sm_slOffset;
      if (pdtMember->dt_slKind == DTT_POINTER) {
        f(static_cast<CDataType_Indirect *>(pdtMember)->dti_dtrElement.Resolve(), reinterpret_cast<void **>(pub), 1,
          static_cast<CStaticStackArray<void *> *>(nullptr));
      } else if (pdtMember->dt_slKind == DTT_DYNAMICCONTAINER) {
        CStaticStackArray<void *> &ssa = *reinterpret_cast<CStaticStackArray<void *> *>(pub);
        f(static_cast<CDataType_Indirect *>(pdtMember)->dti_dtrElement.Resolve(), ssa.ssa_saStorage.sa_pArray,
          ssa.Count(), &ssa);
      }
    }
  }
}

// Nulls every owning link, so that no node deletes another.
void TakeApart(std::vector<CMetaPointer> &ampReached) {
  for (const CMetaPointer &mp : ampReached) {
    ForEachOwningMember(mp, [](CDataType *, void **ppv, INDEX ct, CStaticStackArray<void *> *pssa) {
      if (pssa != nullptr) {
        pssa->Clear();
      } else if (ct > 0) {
        *ppv = nullptr;
      }
    });
  }
}
}  // namespace

void macCheckLoadedProgram(CMacroProgram *pmp) {
  CDataType *pdtBlock = mdGetType<CMacroStatementBlock>();
  CDataType *pdtStatement = mdGetType<CMacroStatement>();
  std::vector<Node> anToVisit;
  std::vector<CMetaPointer> ampReached;
  std::unordered_set<void *> setReached;
  BOOL bShared = FALSE;
  INDEX iDeepest = 0;
  // Expression trees hang below statements: the run of other nodes down to
  // a node is the depth of the expression it lies in.
  INDEX iDeepestExpression = 0;
  anToVisit.push_back(Node{CMetaPointer(pmp->mdGetDataType(), static_cast<CObject *>(pmp)), 0, 0});
  while (!anToVisit.empty()) {
    const Node n = anToVisit.back();
    anToVisit.pop_back();
    ampReached.push_back(n.n_mp);
    ForEachOwningMember(n.n_mp, [&](CDataType *pdtTarget, void **apv, INDEX ct, CStaticStackArray<void *> *) {
      for (INDEX i = 0; i < ct; i++) {
        if (apv[i] == nullptr || pdtTarget == nullptr) continue;
        if (!setReached.insert(apv[i]).second) {
          bShared = TRUE;
          continue;
        }
        const CMetaPointer mpChild = mdGetDynamicPointer(pdtTarget, apv[i]);
        if (mpChild.mp_pdtType == nullptr || mpChild.mp_pdtType->dt_slKind != DTT_STRUCT) continue;
        const INDEX iBlocks = n.n_iBlocks + (CDataType::IsDerivedFrom(mpChild.mp_pdtType, pdtBlock) ? 1 : 0);
        if (iBlocks > iDeepest) iDeepest = iBlocks;
        const INDEX iParts = CDataType::IsDerivedFrom(mpChild.mp_pdtType, pdtStatement) ? 0 : n.n_iParts + 1;
        if (iParts > iDeepestExpression) iDeepestExpression = iParts;
        anToVisit.push_back(Node{mpChild, iBlocks, iParts});
      }
    });
  }
  // The parser's bound on expressions counts a little more than their
  // nodes: what it accepted is accepted here.
  if (!bShared && iDeepest <= MAC_MAX_BLOCK_NESTING && iDeepestExpression <= MAC_MAX_EXPRESSION_DEPTH) return;
  // Every node is reached, so no deletion recurses down a deep tree.
  TakeApart(ampReached);
  const CString strFile = mdGetCurrentReadStreamDescription();
  if (bShared) {
    excThrowF(strTranslate("ZODUMacro.SharedNode=Macro program %1 is damaged: a node has two owners."), strFile);
  }
  if (iDeepest > MAC_MAX_BLOCK_NESTING) {
    excThrowF(strTranslate("ZODUMacro.NestedTooDeeply=Macro program %1 nests statements deeper than %2 levels."),
              strFile, MAC_MAX_BLOCK_NESTING);
  }
  excThrowF(strTranslate("ZODUMacro.ExpressionTooDeep=Macro program %1 nests an expression deeper than %2 levels."),
            strFile, MAC_MAX_EXPRESSION_DEPTH);
}
