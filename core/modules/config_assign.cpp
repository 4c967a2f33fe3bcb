#include "core/modules/config_assign.h"

#include <cstring>

#include "core/errors/exception.h"
#include "core/files/stream.h"
#include "core/lexer/lexer.h"
#include "core/log/console.h"
#include "core/meta/types/meta_global.h"

using QuorvelEngine::CException;

namespace {
const LexTableEntry cfg_alteStatement[] = {
    {";", ';'}, {"=", '='}, {"+", '+'}, {"-", '-'}, {"", -1},
};

CMetaGlobal *FindVariable(const CString &strName) {
  CMetaGlobal *pmg = mdFindMetaGlobal(strName.Text());
  if (pmg != nullptr) return pmg;
  const IDENT idName = IDENT::FromText(strName.Text());
  CDynamicContainer<CMetaGlobal> &cmg = mdGetMetaGlobals();
  for (INDEX i = cmg.Count() - 1; i >= 0; i--) {
    if (cmg[i]->mg_idAlias == idName) return cmg[i];
  }
  return nullptr;
}

struct Constant {
  BOOL c_bText = FALSE;
  BOOL c_bFloat = FALSE;
  SQUAD c_sqInteger = 0;
  DOUBLE c_dFloat = 0.0;
  CString c_strText;
};

// Stores the constant in the variable as its type asks; false when the type
// cannot take it.
BOOL Store(const CMetaGlobal &mg, const Constant &c) {
  const char *strType = mg.mg_dtrType.GetName().GetText();
  void *pv = mg.mg_pvAddress;
  if (pv == nullptr) return FALSE;
  if (strcmp(strType, "CString") == 0) {
    if (!c.c_bText) return FALSE;
    *static_cast<CString *>(pv) = c.c_strText;
    return TRUE;
  }
  if (c.c_bText) return FALSE;
  const SQUAD sq = c.c_bFloat ? SQUAD(c.c_dFloat) : c.c_sqInteger;
  const DOUBLE d = c.c_bFloat ? c.c_dFloat : DOUBLE(c.c_sqInteger);
  if (strcmp(strType, "FLOAT") == 0)
    *static_cast<FLOAT *>(pv) = FLOAT(d);
  else if (strcmp(strType, "DOUBLE") == 0)
    *static_cast<DOUBLE *>(pv) = d;
  else if (strcmp(strType, "INDEX") == 0 || strcmp(strType, "SLONG") == 0 || strcmp(strType, "BOOL") == 0 ||
           strcmp(strType, "PIX") == 0)
    *static_cast<SLONG *>(pv) = SLONG(sq);
  else if (strcmp(strType, "ULONG") == 0)
    *static_cast<ULONG *>(pv) = ULONG(sq);
  else if (strcmp(strType, "SWORD") == 0)
    *static_cast<SWORD *>(pv) = SWORD(sq);
  else if (strcmp(strType, "UWORD") == 0)
    *static_cast<UWORD *>(pv) = UWORD(sq);
  else if (strcmp(strType, "SBYTE") == 0)
    *static_cast<SBYTE *>(pv) = SBYTE(sq);
  else if (strcmp(strType, "UBYTE") == 0)
    *static_cast<UBYTE *>(pv) = UBYTE(sq);
  else if (strcmp(strType, "SQUAD") == 0)
    *static_cast<SQUAD *>(pv) = sq;
  else if (strcmp(strType, "UQUAD") == 0)
    *static_cast<UQUAD *>(pv) = UQUAD(sq);
  else
    return FALSE;
  return TRUE;
}

// Reads one statement starting at the token; returns an error text or null.
const char *Statement(CLexer &lx, const CLexToken *plt, CString &strDetail) {
  if (plt->lt_slID != TID_IDENTIFIER) return "Expected console variable";
  const CString strName = plt->lt_strText;
  CMetaGlobal *pmg = FindVariable(strName);
  if (pmg == nullptr) {
    strDetail = strName;
    return "Unknown console variable";
  }
  if (lx.GetNextToken()->lt_slID != '=') return "Expected '='";
  plt = lx.GetNextToken();
  SLONG slSign = 1;
  if (plt->lt_slID == '-' || plt->lt_slID == '+') {
    slSign = plt->lt_slID == '-' ? -1 : 1;
    plt = lx.GetNextToken();
    if (plt->lt_slID != TID_CONST_INT && plt->lt_slID != TID_CONST_FLOAT) return "Expected number";
  }
  Constant c;
  if (plt->lt_slID == TID_CONST_INT || plt->lt_slID == TID_CONST_CHAR) {
    c.c_sqInteger = SQUAD(plt->lt_ulValue) * slSign;
  } else if (plt->lt_slID == TID_CONST_FLOAT) {
    c.c_bFloat = TRUE;
    c.c_dFloat = DOUBLE(plt->lt_fValue) * slSign;
  } else if (plt->lt_slID == TID_CONST_STRING) {
    c.c_bText = TRUE;
    c.c_strText = plt->lt_strText;
  } else {
    return "Expected constant";
  }
  if (lx.GetNextToken()->lt_slID != ';') return "Expected ';'";
  if (!Store(*pmg, c)) {
    strDetail = strName;
    return "Value does not fit the type of console variable";
  }
  return nullptr;
}
}  // namespace

void cfgAssignDirectly(const CString &strBody, const CString &strFile, SLONG slFirstLine) {
  CStream strm;
  strm.OpenMemory();
  strm.Write(strBody.Text(), SLONG(strBody.Length()));
  strm.SetPos(0);
  CLexer lx;
  lx.SetOperatorTable(cfg_alteStatement, nullptr);
  lx.SetOption(LXO_HISTORY_OFF);
  lx.OpenStream(strm);
  for (;;) {
    const CLexToken *plt = lx.GetNextToken();
    if (plt->lt_slID == TID_EOF) return;
    const SLONG slLine = slFirstLine + plt->lt_slLine - 1;
    CString strDetail;
    const char *strError = Statement(lx, plt, strDetail);
    if (strError == nullptr) continue;
    if (strDetail.Length() > 0) {
      conError("%1(%2): %3 '%4'.\n", strFile, slLine, strError, strDetail);
    } else {
      conError("%1(%2): %3.\n", strFile, slLine, strError);
    }
    // Go on after the statement's end.
    for (plt = lx.GetCurrentToken(); plt->lt_slID != ';' && plt->lt_slID != TID_EOF; plt = lx.GetNextToken()) {}
    if (plt->lt_slID == TID_EOF) return;
  }
}
