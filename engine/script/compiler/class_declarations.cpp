#include "engine/script/compiler/class_declarations.h"

#include <cstring>

#include "core/lexer/lex_token.h"
#include "core/meta/types/data_type_kinds.h"
#include "engine/script/compiler/compiler_state.h"
#include "engine/script/compiler/script_tokens.h"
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

ULONG sccReadFunctionQualifiers(CParseNode *ppnQualifiers) {
  ULONG ulFlags = DTF_SCRIPTDEFINED;
  if (ppnQualifiers == nullptr) return ulFlags;
  for (CParseNode *ppn = ppnQualifiers->FirstChild(); ppn != nullptr; ppn = ppn->NextSibling()) {
    switch (ppn->pn_ptokToken != nullptr ? ppn->pn_ptokToken->lt_slID : -1) {
      case TID_KWD_NATIVE:
        ulFlags |= 0x2000;
        sccGetState().cs_bNative = TRUE;
        break;
      case TID_KWD_RELIABLE: ulFlags |= DTF_RPC | DTF_RELIABLE; break;
      case TID_KWD_UNRELIABLE: ulFlags = (ulFlags | DTF_RPC) & ~ULONG(DTF_RELIABLE); break;
      case TID_KWD_COMPACTED: ulFlags |= 0x40000; break;
      case TID_KWD_SERVER: ulFlags |= DTF_SERVER; break;
      case TID_KWD_CLIENT: ulFlags &= ~ULONG(DTF_SERVER); break;
      case TID_KWD_MACRO: ulFlags |= 0x4000; break;
      case TID_KWD_MACRO_LATENT: ulFlags |= 0x8000; break;
      default: sccReportError("invalid function type.");
    }
  }
  return ulFlags;
}

INDEX sccReadMetaContext(CParseNode *ppnContext) {
  static const char *const _astrContexts[] = {
      "CTX_NONE",         "CTX_ANGLE",     "CTX_EULER",       "CTX_ABS_POSITION",     "CTX_REL_POSITION",
      "CTX_DIRECTION",    "CTX_VELOCITY",  "CTX_ANGULAR_VELOCITY", "CTX_ABS_PLACEMENT", "CTX_REL_PLACEMENT",
  };
  const CHAR *strName =
      ppnContext != nullptr && ppnContext->pn_ptokToken != nullptr ? ppnContext->pn_ptokToken->lt_strText.Text() : "";
  for (INDEX i = 0; i < INDEX(sizeof(_astrContexts) / sizeof(_astrContexts[0])); i++) {
    if (strcmp(_astrContexts[i], strName) == 0) return i;
  }
  sccError("ERROR: invalid meta context (%1) in 'context()'.\n", strName);
}
