// The base of the variant implementations, the void kind and the kinds of
// numbers and text.

#include "core/meta/variants/variant_imp.h"

#include <climits>

#include "core/format/print.h"
#include "core/memory/memory.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/type_registry.h"
#include "core/text/compare.h"

void vntDeleteImp(CVariantImp *pvi) { memDeleteObject(pvi); }

namespace {
CVariantImp *NewIndex(INDEX i) { return vntNewHolding(&CVariantImpINDEX::vi_iValue, i); }
CVariantImp *NewFloat(FLOAT f) { return vntNewHolding(&CVariantImpFLOAT::vi_fValue, f); }
CVariantImp *NewString(const CString &str) { return vntNewHolding(&CVariantImpString::vi_strString, str); }

// The operand's string with the receiver's text removed from its beginning
// (ASCII case ignored) when it begins with it.
CVariantImp *NewStringWithoutPrefix(const CString &strOperand, const CString &strPrefix) {
  // strRemovePrefix edits in place, so it works on a copy and the operand keeps its text. Without
  // a match the whole operand text is the result.
  CString str = strOperand;
  strRemovePrefix(str, strPrefix);
  return NewString(str);
}

// The operand's text is the receiver's text, ASCII case ignored.
BOOL SameText(const CString &strText, const CVariantImp *pviOperand) {
  // For a null operand the dynamic_cast yields null as well, so callers may pass their operand
  // unchecked.
  const CVariantImpString *pviString = vntAsKind<CVariantImpString>(pviOperand);
  return pviString != nullptr && strText == pviString->vi_strString;
}

// A number scanned from the text; FALSE when the scanner refuses it.
template <class T> BOOL ScanNumber(const CString &str, T &tValue) {
  // A scan result of 0 is accepted too, so the value is zeroed first and stays defined even if the
  // scanner stored nothing.
  tValue = 0;
  return strScanF(str.Text(), "%1", &tValue) >= 0;
}

}  // namespace

// Callers declare f without a value and may read it only after TRUE, since it stays untouched
// otherwise. Large INDEX values are rounded: 16777217 becomes 16777216 as a FLOAT.
BOOL vntNumberAsFloat(const CVariantImp *pviOperand, FLOAT &f) {
  if (const CVariantImpFLOAT *pviFloat = vntAsKind<CVariantImpFLOAT>(pviOperand)) {
    f = pviFloat->vi_fValue;
    return TRUE;
  }
  if (const CVariantImpINDEX *pviIndex = vntAsKind<CVariantImpINDEX>(pviOperand)) {
    f = FLOAT(pviIndex->vi_iValue);
    return TRUE;
  }
  return FALSE;
}

// ---- the base: every operation has a neutral answer

CVariantImp *CVariantImp::Negate(void) const { return vntNewImp<CVariantImpVoid>(); }
// These answers are void objects, not the null that the number kinds return for an operand they
// can't use. The String kind inherits them for Sub, Mul, Div and Negate, so "a" - "b" is a new
// void value that the caller owns.
CVariantImp *CVariantImp::Add(const CVariantImp *) const { return vntNewImp<CVariantImpVoid>(); }
CVariantImp *CVariantImp::Sub(const CVariantImp *) const { return vntNewImp<CVariantImpVoid>(); }
CVariantImp *CVariantImp::Mul(const CVariantImp *) const { return vntNewImp<CVariantImpVoid>(); }
CVariantImp *CVariantImp::Div(const CVariantImp *) const { return vntNewImp<CVariantImpVoid>(); }
BOOL CVariantImp::IsEqual(const CVariantImp *) const { return FALSE; }
BOOL CVariantImp::IsGreater(const CVariantImp *) const { return FALSE; }
BOOL CVariantImp::IsValid(void) const { return TRUE; }
CDataType *CVariantImp::GetValueType(void) const { return nullptr; }
BOOL CVariantImp::IsArray(void) const { return FALSE; }
CString CVariantImp::ToString(void) const { return CString(); }

// ---- void

void CVariantImpVoid::CopyFrom(const CVariantImp &) {}
CVariantImp *CVariantImpVoid::Clone(void) const { return vntCloneAs(*this); }
BOOL CVariantImpVoid::IsValid(void) const { return FALSE; }

// ---- INDEX

void CVariantImpINDEX::CopyFrom(const CVariantImp &viOther) {
  vi_iValue = static_cast<const CVariantImpINDEX &>(viOther).vi_iValue;
}
CVariantImp *CVariantImpINDEX::Clone(void) const { return vntCloneAs(*this); }

CVariantImp *CVariantImpINDEX::Negate(void) const { return NewIndex(-vi_iValue); }

// The operand's kind picks the kind of the result: 2 + 3 is the INDEX 5, 2 + 0.5 is the FLOAT 2.5,
// and 2 + "x" is the String "2x". Other kinds and null give null.
CVariantImp *CVariantImpINDEX::Add(const CVariantImp *pviOperand) const {
  if (const CVariantImpINDEX *pvi = vntAsKind<CVariantImpINDEX>(pviOperand))
    return NewIndex(vi_iValue + pvi->vi_iValue);
  if (const CVariantImpFLOAT *pvi = vntAsKind<CVariantImpFLOAT>(pviOperand))
    return NewFloat(FLOAT(vi_iValue) + pvi->vi_fValue);
  if (const CVariantImpString *pvi = vntAsKind<CVariantImpString>(pviOperand))
    return NewString(ToString() + pvi->vi_strString);
  return nullptr;
}

CVariantImp *CVariantImpINDEX::Sub(const CVariantImp *pviOperand) const {
  if (const CVariantImpINDEX *pvi = vntAsKind<CVariantImpINDEX>(pviOperand))
    return NewIndex(vi_iValue - pvi->vi_iValue);
  if (const CVariantImpFLOAT *pvi = vntAsKind<CVariantImpFLOAT>(pviOperand))
    return NewFloat(FLOAT(vi_iValue) - pvi->vi_fValue);
  // Subtracting text works on the operand's text, not on the number: 12 - "12abc" takes "12" off
  // the front and gives "abc", while 12 - "abc" gives "abc" unchanged.
  if (const CVariantImpString *pvi = vntAsKind<CVariantImpString>(pviOperand)) {
    return NewStringWithoutPrefix(pvi->vi_strString, ToString());
  }
  return nullptr;
}

CVariantImp *CVariantImpINDEX::Mul(const CVariantImp *pviOperand) const {
  if (const CVariantImpINDEX *pvi = vntAsKind<CVariantImpINDEX>(pviOperand))
    return NewIndex(vi_iValue * pvi->vi_iValue);
  if (const CVariantImpFLOAT *pvi = vntAsKind<CVariantImpFLOAT>(pviOperand))
    return NewFloat(FLOAT(vi_iValue) * pvi->vi_fValue);
  return nullptr;
}

CVariantImp *CVariantImpINDEX::Div(const CVariantImp *pviOperand) const {
  if (const CVariantImpINDEX *pvi = vntAsKind<CVariantImpINDEX>(pviOperand)) {
    const INDEX iDivisor = pvi->vi_iValue;
    // A quotient by zero has no value: the result is void rather than a
    // trap. The one quotient that does not fit wraps, as sums do.
    if (iDivisor == 0) return nullptr;
    if (iDivisor == -1) return NewIndex(-vi_iValue);
    // The fraction is dropped toward zero: 7 / 2 is 3 and -7 / 2 is -3. A FLOAT operand, handled
    // below, keeps it: 7 / 2.0 is 3.5.
    return NewIndex(vi_iValue / iDivisor);
  }
  if (const CVariantImpFLOAT *pvi = vntAsKind<CVariantImpFLOAT>(pviOperand))
    return NewFloat(FLOAT(vi_iValue) / pvi->vi_fValue);
  return nullptr;
}

BOOL CVariantImpINDEX::IsEqual(const CVariantImp *pviOperand) const {
  if (const CVariantImpINDEX *pvi = vntAsKind<CVariantImpINDEX>(pviOperand)) return vi_iValue == pvi->vi_iValue;
  if (const CVariantImpFLOAT *pvi = vntAsKind<CVariantImpFLOAT>(pviOperand)) return FLOAT(vi_iValue) == pvi->vi_fValue;
  // Text is matched against the printed number and not scanned, so 7 equals "7" but not "07".
  return SameText(ToString(), pviOperand);
}

BOOL CVariantImpINDEX::IsGreater(const CVariantImp *pviOperand) const {
  if (const CVariantImpINDEX *pvi = vntAsKind<CVariantImpINDEX>(pviOperand)) return vi_iValue > pvi->vi_iValue;
  if (const CVariantImpFLOAT *pvi = vntAsKind<CVariantImpFLOAT>(pviOperand)) return FLOAT(vi_iValue) > pvi->vi_fValue;
  if (const CVariantImpString *pvi = vntAsKind<CVariantImpString>(pviOperand)) {
    INDEX iNumber;
    // The scan must stand first: it fills iNumber, and a refusal ends the test before the value is
    // used. Comparing as numbers makes 10 greater than "9".
    return ScanNumber(pvi->vi_strString, iNumber) && vi_iValue > iNumber;
  }
  return FALSE;
}

CDataType *CVariantImpINDEX::GetValueType(void) const { return mdFindDataTypeByName("INDEX"); }
CString CVariantImpINDEX::ToString(void) const { return strPrintF("%1", vi_iValue); }

// ---- FLOAT

void CVariantImpFLOAT::CopyFrom(const CVariantImp &viOther) {
  vi_fValue = static_cast<const CVariantImpFLOAT &>(viOther).vi_fValue;
}
CVariantImp *CVariantImpFLOAT::Clone(void) const { return vntCloneAs(*this); }

CVariantImp *CVariantImpFLOAT::Negate(void) const { return NewFloat(-vi_fValue); }

CVariantImp *CVariantImpFLOAT::Add(const CVariantImp *pviOperand) const {
  FLOAT f;
  // INDEX and FLOAT operands share this path, so both give a FLOAT: 1.5 + 2 is 3.5.
  if (vntNumberAsFloat(pviOperand, f)) return NewFloat(vi_fValue + f);
  if (const CVariantImpString *pvi = vntAsKind<CVariantImpString>(pviOperand))
    return NewString(ToString() + pvi->vi_strString);
  return nullptr;
}

CVariantImp *CVariantImpFLOAT::Sub(const CVariantImp *pviOperand) const {
  FLOAT f;
  if (vntNumberAsFloat(pviOperand, f)) return NewFloat(vi_fValue - f);
  if (const CVariantImpString *pvi = vntAsKind<CVariantImpString>(pviOperand)) {
    return NewStringWithoutPrefix(pvi->vi_strString, ToString());
  }
  return nullptr;
}

CVariantImp *CVariantImpFLOAT::Mul(const CVariantImp *pviOperand) const {
  FLOAT f;
  return vntNumberAsFloat(pviOperand, f) ? NewFloat(vi_fValue * f) : nullptr;
}

CVariantImp *CVariantImpFLOAT::Div(const CVariantImp *pviOperand) const {
  FLOAT f;
  // A zero divisor does not lead to null as it does between two INDEX values: under IEEE rules 1.0
  // / 0 is infinity.
  return vntNumberAsFloat(pviOperand, f) ? NewFloat(vi_fValue / f) : nullptr;
}

BOOL CVariantImpFLOAT::IsEqual(const CVariantImp *pviOperand) const {
  FLOAT f;
  // The comparison is exact, without a tolerance, so values that print alike may still differ. A
  // NaN equals no number.
  if (vntNumberAsFloat(pviOperand, f)) return vi_fValue == f;
  return SameText(ToString(), pviOperand);
}

BOOL CVariantImpFLOAT::IsGreater(const CVariantImp *pviOperand) const {
  FLOAT f;
  if (vntNumberAsFloat(pviOperand, f)) return vi_fValue > f;
  if (const CVariantImpString *pvi = vntAsKind<CVariantImpString>(pviOperand)) {
    return ScanNumber(pvi->vi_strString, f) && vi_fValue > f;
  }
  return FALSE;
}

CDataType *CVariantImpFLOAT::GetValueType(void) const { return mdGetType<FLOAT>(); }
// Joins, prefix removal and equality with a String all use this text, so a change of format
// changes their answers.
CString CVariantImpFLOAT::ToString(void) const { return strPrintF("%1", DOUBLE(vi_fValue)); }

// ---- String

void CVariantImpString::CopyFrom(const CVariantImp &viOther) {
  vi_strString = static_cast<const CVariantImpString &>(viOther).vi_strString;
}
CVariantImp *CVariantImpString::Clone(void) const { return vntCloneAs(*this); }

CVariantImp *CVariantImpString::Add(const CVariantImp *pviOperand) const {
  // The operand is called directly below, not through vntAsKind, so null must be turned away
  // first. Every kind joins by its text; one that keeps the base's empty text, such as void, adds
  // nothing.
  if (pviOperand == nullptr) return nullptr;
  return NewString(vi_strString + pviOperand->ToString());
}

BOOL CVariantImpString::IsEqual(const CVariantImp *pviOperand) const {
  if (SameText(vi_strString, pviOperand)) return TRUE;
  // This mirrors the number kinds, which compare their own text with a String, so 7 == "7" and "7"
  // == 7 agree. A cast that succeeds also proves the operand is not null before ToString is
  // called.
  if (vntAsKind<CVariantImpINDEX>(pviOperand) != nullptr || vntAsKind<CVariantImpFLOAT>(pviOperand) != nullptr) {
    return vi_strString == pviOperand->ToString();
  }
  return FALSE;
}

BOOL CVariantImpString::IsGreater(const CVariantImp *pviOperand) const {
  const CVariantImpString *pvi = vntAsKind<CVariantImpString>(pviOperand);
  // Only two strings are ordered. A number operand gives FALSE, so "9" > 5 is FALSE, although 9 >
  // "5" scans the text and is TRUE.
  return pvi != nullptr && strCompareNoCase(vi_strString, pvi->vi_strString) > 0;
}

CDataType *CVariantImpString::GetValueType(void) const { return mdGetType<CString>(); }
CString CVariantImpString::ToString(void) const { return vi_strString; }
