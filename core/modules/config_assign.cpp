#include "core/modules/config_assign.h"

#include <charconv>
#include <cmath>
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
  // An integer as its sign and magnitude, so that every 64-bit value of
  // either signedness is exact.
  BOOL c_bNegative = FALSE;
  UQUAD c_uqMagnitude = 0;
  DOUBLE c_dFloat = 0.0;
  CString c_strText;
};

// How an integer variable stores its value.
struct IntegerKind {
  const char *ik_strType;
  INDEX ik_ctBits;
  BOOL ik_bSigned;
};

// clang-format off
const IntegerKind cfg_aikIntegers[] = {
    {"INDEX", 32, TRUE},  {"SLONG", 32, TRUE},  {"BOOL", 32, TRUE},   {"PIX", 32, TRUE},
    {"ULONG", 32, FALSE}, {"SWORD", 16, TRUE},  {"UWORD", 16, FALSE}, {"SBYTE", 8, TRUE},
    {"UBYTE", 8, FALSE},  {"SQUAD", 64, TRUE},  {"UQUAD", 64, FALSE},
};
// clang-format on

// The constant as the integer's bits (two's complement), or FALSE when it
// lies outside the integer's range: a wrapped value would be a different
// setting than the one written, and a float beyond the range has no integer
// at all.
BOOL IntegerBits(const Constant &c, const IntegerKind &ik, UQUAD &uqBits) {
  const INDEX ctMagnitudeBits = ik.ik_bSigned ? ik.ik_ctBits - 1 : ik.ik_ctBits;
  if (c.c_bFloat) {
    // Truncation toward zero must land inside the range; NaN fails both tests.
    const DOUBLE dLimit = std::ldexp(1.0, int(ctMagnitudeBits));
    const DOUBLE dLow = ik.ik_bSigned ? -dLimit - 1.0 : -1.0;
    if (!(c.c_dFloat > dLow && c.c_dFloat < dLimit)) return FALSE;
    uqBits = c.c_dFloat < 0 ? UQUAD(0) - UQUAD(SQUAD(-c.c_dFloat)) : UQUAD(c.c_dFloat);
    return TRUE;
  }
  const UQUAD uqMax = ctMagnitudeBits >= 64 ? ~UQUAD(0) : (UQUAD(1) << ctMagnitudeBits) - 1;
  if (c.c_bNegative) {
    const UQUAD uqMaxNegative = ik.ik_bSigned ? uqMax + 1 : 0;
    if (c.c_uqMagnitude > uqMaxNegative) return FALSE;
    uqBits = UQUAD(0) - c.c_uqMagnitude;
    return TRUE;
  }
  if (c.c_uqMagnitude > uqMax) return FALSE;
  uqBits = c.c_uqMagnitude;
  return TRUE;
}

void StoreBits(void *pv, INDEX ctBits, UQUAD uqBits) {
  switch (ctBits) {
    case 8: *static_cast<UBYTE *>(pv) = UBYTE(uqBits); break;
    case 16: *static_cast<UWORD *>(pv) = UWORD(uqBits); break;
    case 32: *static_cast<ULONG *>(pv) = ULONG(uqBits); break;
    default: *static_cast<UQUAD *>(pv) = uqBits; break;
  }
}

DOUBLE AsDouble(const Constant &c) {
  if (c.c_bFloat) return c.c_dFloat;
  const DOUBLE d = DOUBLE(c.c_uqMagnitude);
  return c.c_bNegative ? -d : d;
}

enum StoreResult { SR_STORED, SR_WRONG_TYPE, SR_OUT_OF_RANGE };

// Stores the constant in the variable as its type asks.
StoreResult Store(const CMetaGlobal &mg, const Constant &c) {
  const char *strType = mg.mg_dtrType.GetName().GetText();
  void *pv = mg.mg_pvAddress;
  if (pv == nullptr) return SR_WRONG_TYPE;
  if (strcmp(strType, "CString") == 0) {
    if (!c.c_bText) return SR_WRONG_TYPE;
    *static_cast<CString *>(pv) = c.c_strText;
    return SR_STORED;
  }
  if (c.c_bText) return SR_WRONG_TYPE;
  if (strcmp(strType, "FLOAT") == 0 || strcmp(strType, "DOUBLE") == 0) {
    const DOUBLE d = AsDouble(c);
    if (!std::isfinite(d)) return SR_OUT_OF_RANGE;
    if (strcmp(strType, "DOUBLE") == 0) {
      *static_cast<DOUBLE *>(pv) = d;
      return SR_STORED;
    }
    if (!std::isfinite(FLOAT(d))) return SR_OUT_OF_RANGE;
    *static_cast<FLOAT *>(pv) = FLOAT(d);
    return SR_STORED;
  }
  for (const IntegerKind &ik : cfg_aikIntegers) {
    if (strcmp(strType, ik.ik_strType) != 0) continue;
    UQUAD uqBits = 0;
    if (!IntegerBits(c, ik, uqBits)) return SR_OUT_OF_RANGE;
    StoreBits(pv, ik.ik_ctBits, uqBits);
    return SR_STORED;
  }
  return SR_WRONG_TYPE;
}

// The token's own text, as it stands in the body.
CString TokenText(const CLexer &lx, const CLexToken &lt) { return lx.GetSubstring(lt.lt_slStart, lt.lt_slEnd + 1); }

// The integer a constant token writes, exact to 64 bits: the token's value
// stops at 32 bits. FALSE when it has more than 64.
BOOL ExactInteger(const CLexer &lx, const CLexToken &lt, UQUAD &uq) {
  if (lt.lt_slID == TID_CONST_CHAR) {
    uq = lt.lt_ulValue;
    return TRUE;
  }
  const CString strText = TokenText(lx, lt);
  const CHAR *pchBegin = strText.Text();
  const CHAR *pchEnd = pchBegin + strText.Length();
  while (pchEnd > pchBegin && std::strchr("uUlL", pchEnd[-1]) != nullptr) pchEnd--;
  int iBase = 10;
  if (pchEnd - pchBegin > 2 && pchBegin[0] == '0' && (pchBegin[1] == 'x' || pchBegin[1] == 'X')) {
    iBase = 16;
    pchBegin += 2;
  } else if (pchEnd - pchBegin > 2 && pchBegin[0] == '0' && (pchBegin[1] == 'b' || pchBegin[1] == 'B')) {
    iBase = 2;
    pchBegin += 2;
  } else if (pchEnd - pchBegin > 1 && pchBegin[0] == '0' &&
             std::strspn(pchBegin, "01234567") >= size_t(pchEnd - pchBegin)) {
    iBase = 8;
  }
  const std::from_chars_result res = std::from_chars(pchBegin, pchEnd, uq, iBase);
  if (res.ec == std::errc::result_out_of_range) return FALSE;
  // Whatever else the lexer accepted keeps the value it gave.
  if (res.ec != std::errc() || res.ptr != pchEnd) uq = lt.lt_ulValue;
  return TRUE;
}

// The floating constant in double precision: the token's value is single
// precision, and a DOUBLE variable may take more.
DOUBLE ExactFloat(const CLexer &lx, const CLexToken &lt) {
  const CString strText = TokenText(lx, lt);
  const CHAR *pchBegin = strText.Text();
  const CHAR *pchEnd = pchBegin + strText.Length();
  while (pchEnd > pchBegin && std::strchr("fFlL", pchEnd[-1]) != nullptr) pchEnd--;
  DOUBLE d = 0.0;
  const std::from_chars_result res = std::from_chars(pchBegin, pchEnd, d);
  // Beyond double range the lexer's own reading (infinite, or 0) stands.
  if (res.ec != std::errc() || res.ptr != pchEnd) d = DOUBLE(lt.lt_fValue);
  return d;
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
    c.c_bNegative = slSign < 0;
    if (!ExactInteger(lx, *plt, c.c_uqMagnitude)) {
      strDetail = strName;
      return "Value out of range of console variable";
    }
  } else if (plt->lt_slID == TID_CONST_FLOAT) {
    c.c_bFloat = TRUE;
    c.c_dFloat = ExactFloat(lx, *plt) * slSign;
  } else if (plt->lt_slID == TID_CONST_STRING) {
    c.c_bText = TRUE;
    c.c_strText = plt->lt_strText;
  } else {
    return "Expected constant";
  }
  if (lx.GetNextToken()->lt_slID != ';') return "Expected ';'";
  const StoreResult sr = Store(*pmg, c);
  strDetail = strName;
  switch (sr) {
    case SR_STORED: return nullptr;
    case SR_WRONG_TYPE: return "Value does not fit the type of console variable";
    case SR_OUT_OF_RANGE: return "Value out of range of console variable";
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
