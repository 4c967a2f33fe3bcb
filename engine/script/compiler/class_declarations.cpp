#include "engine/script/compiler/class_declarations.h"

#include "core/meta/types/data_type_kinds.h"
#include "engine/script/compiler/compile_error.h"
#include "engine/script/compiler/parse_node.h"
#include "engine/script/compiler/type_resolution.h"

// Neutral until script class declarations exist.
void sccDeclareClass(CParseNode *ppnStruct) {
  if (ppnStruct == nullptr) return;
  sccError("a class declaration cannot be compiled yet.");
}

// Neutral until script class declarations exist: the members' types are
// resolved (so that nesting is checked), nothing else is built.
void sccCompleteClass(CDataType *pdtClass) {
  if (pdtClass == nullptr || pdtClass->dt_slKind != DTT_STRUCT) return;
  CDataType_Struct &dts = *static_cast<CDataType_Struct *>(pdtClass);
  if (!dts.dts_dtrBase.IsEmpty()) sccResolveDataType(sccResolveTypeRef(dts.dts_dtrBase));
  for (INDEX i = 0; i < dts.dts_asmMembers.Count(); i++) {
    sccResolveDataType(sccResolveTypeRef(dts.dts_asmMembers[i].sm_dtrType));
  }
}
