// Creating a statement from the token that begins it.

#include "core/errors/exception.h"
#include "core/lexer/lexer.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/type_registry.h"
#include "core/meta/types/type_derivation.h"
#include "engine/macro/macro_markers.h"
#include "engine/macro/macro_parser.h"
#include "engine/macro/macro_simple_statements.h"
#include "engine/macro/macro_statement_block.h"
#include "engine/macro/macro_tokens.h"

#include <cstring>

using QuorvelEngine::CException;

namespace {
// A statement of the named class; null when the class is not registered or
// cannot be created.
CMacroStatement *NewStatement(const char *strClass) {
  CDataType *pdt = mdFindDataTypeByName(strClass);
  // These tests make the cast below valid: an abstract class has no instances to create, and an
  // object of a class outside CMacroStatement must not be treated as one.
  if (pdt == nullptr || pdt->IsAbstract() || !CDataType::IsDerivedFrom(pdt, mdGetType<CMacroStatement>())) {
    return nullptr;
  }
  try {
    const CMetaPointer mp = mdCreateObject(pdt);
    return static_cast<CMacroStatement *>(static_cast<CObject *>(mp.mp_pvObject));
  } catch (const CException &) {
    // A CException during creation becomes null, which the caller reports as an unknown statement
    // type; exceptions of other kinds pass through.
    return nullptr;
  }
}

// Writes a member that the statement's class registers under the name and
// the type's name; statements of every class are made by name, so their
// first-token members are set by name too.
template <class T>
void SetMemberByName(CMacroStatement *pms, const char *strMember, const char *strType, const T &tValue) {
  // The walk goes from the object's own class up through its bases, so the most derived member of
  // that name wins. When none matches, nothing is written and no error is raised.
  for (CDataType *pdt = pms->mdGetDataType(); pdt != nullptr && pdt->dt_slKind == DTT_STRUCT;
       pdt = mdGetBaseClass(pdt)) {
    const CDataType_Struct &dts = *static_cast<CDataType_Struct *>(pdt);
    for (INDEX i = 0; i < dts.dts_asmMembers.Count(); i++) {
      const CDataType_StructMember &sm = dts.dts_asmMembers[i];
      if (strcmp(sm.GetName(), strMember) != 0) continue;
      // This name comparison is the only type check before the raw write below, so strType and T
      // must agree in every call. A mismatch ends the search without writing.
      if (strcmp(sm.sm_dtrType.GetName().GetText(), strType) != 0) return;
      *reinterpret_cast<T *>(reinterpret_cast<UBYTE *>(pms) + sm.sm_slOffset) = tValue;
      return;
    }
  }
}

const char *StatementClass(SLONG slID) {
  switch (slID) {
    case TID_MOP_QUESTION:
    case TID_IDENTIFIER: return "CVarAssignmentStatement";
    case TID_MKWD_VAR:
    case TID_MKWD_GLOBAL: return "CVarTypeHintStatement";
    case TID_MKWD_ACTION: return "CObjectActionStatement";
    case TID_MKWD_ACTION_ASYNC: return "CObjectActionAsyncStatement";
    case TID_MKWD_RUN: return "CMacroStatementRunMacro";
    case TID_MKWD_RUN_ASYNC: return "CMacroStatementRunAsyncMacro";
    case TID_MKWD_WAIT: return "CMacroStatementWait";
    case TID_MKWD_SEND: return "CMacroStatementNotify";
    case TID_MKWD_PRINT: return "CMacroStatementPrint";
    case TID_MKWD_IF: return "CMacroStatementIf";
    case TID_MKWD_FOREACH: return "CMacroStatementForeach";
    case TID_MKWD_FOR: return "CMacroStatementFor";
    case TID_MKWD_BREAK: return "CMacroStatementBreak";
    case TID_MKWD_EXIT_THREAD: return "CMacroStatementExitThread";
    case TID_MKWD_EXIT_ALL_THREADS: return "CMacroStatementExitAllThreads";
    case TID_NEWLINE: return "CMacroStatementNewLine";
    case TID_COMMENT: return "CMacroStatementComment";
    case TID_MOP_BR_CURLY_OPEN: return "CMacroStatementBlock";
    default: return nullptr;
  }
}

// The reading that some first tokens need beyond themselves.
void ReadAfterFirstToken(CMacroStatement *pms, const CLexToken *plt) {
  switch (plt->lt_slID) {
    case TID_MOP_QUESTION:
    case TID_IDENTIFIER: {
      // A question mark stands where a name would be, so the member is set to an empty name and no
      // variable is noted.
      const IDENT idName = plt->lt_slID == TID_IDENTIFIER ? IDENT::FromText(plt->lt_strText) : IDENT();
      SetMemberByName(pms, "ms_idVar", "IDENT", idName);
      if (plt->lt_slID == TID_IDENTIFIER) macNoteVariable(idName);
      if (!macExpectToken(TID_MOP_ASSIGN)) {
        // The marker is added before the error is raised, because the throw leaves this function
        // and nothing after it would run.
        CStatementSourceMarker *pmsm = macNewMarker<CStatementSourceMarker>();
        macMarkerAt(pmsm, macCurrentToken());
        macAddSourceMarker(pmsm);
        macThrowParseError("'=' expected after variable name.", macCurrentLine());
      }
      return;
    }
    case TID_MKWD_RUN:
      if (macNextToken()->lt_slID == TID_MKWD_EACH) {
        // BOOL(TRUE) fixes T as BOOL, so the write has the width of the member whatever type the
        // constant itself has.
        SetMemberByName(pms, "ms_bRunOnEach", "BOOL", BOOL(TRUE));
      } else {
        macUngetTokens(1);
      }
      return;
    case TID_MKWD_SEND:
      if (!macExpectToken(TID_MKWD_EVENT)) macThrowParseError("'event' expected after 'Send'.", macCurrentLine());
      return;
    // The cast relies on StatementClass naming CMacroStatementComment for this token; the two must
    // be changed together.
    case TID_COMMENT: static_cast<CMacroStatementComment *>(pms)->ms_strCommentText = plt->lt_strText; return;
    default: return;
  }
}

CMacroSourceMarker *NewStatementMarker(const CLexToken *plt) {
  switch (plt->lt_slID) {
    case TID_COMMENT: return macNewMarker<CCommentSourceMarker>();
    case TID_IDENTIFIER: return macNewVariableMarker(IDENT::FromText(plt->lt_strText));
    case TID_MOP_QUESTION: {
      CVarSourceMarker *pvsm = macNewMarker<CVarSourceMarker>();
      // The marker carries a visible question mark as its name, whereas the statement's own
      // ms_idVar stays empty.
      pvsm->vsm_idVar = IDENT::FromStaticText("?");
      return pvsm;
    }
    default: return macNewMarker<CStatementSourceMarker>();
  }
}
}  // namespace

CMacroStatement *macParseStatementStart(CLexToken *plt) {
  const char *strClass = StatementClass(plt->lt_slID);
  CMacroStatement *pms = strClass != nullptr ? NewStatement(strClass) : nullptr;
  if (pms == nullptr) macThrowParseError("unknown statement type.", macCurrentLine());
  // A block has no marker and reads nothing more.
  if (plt->lt_slID == TID_MOP_BR_CURLY_OPEN) return pms;
  // Until it is returned, the statement belongs to this function, so an exception while reading
  // must delete it. The marker is made only afterwards, so a failed read leaves none to release.
  try {
    ReadAfterFirstToken(pms, plt);
  } catch (...) {
    macDeleteNode(pms);
    throw;
  }
  CMacroSourceMarker *pmsm = NewStatementMarker(plt);
  macMarkerStartAt(pmsm, plt);
  // The end is taken after the extra reading, so "run each" gets one marker over both words, while
  // a plain "run" has its lookahead put back and is covered alone. The first token is used again
  // here, so it must stay valid while later tokens are read.
  macMarkerEndAt(pmsm, macCurrentToken());
  macAddSourceMarker(pmsm);
  return pms;
}
