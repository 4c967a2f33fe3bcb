// The variant kinds that refer to objects: weak handles, typed pointers,
// resources, handle arrays, and lists of variants.

#include "core/format/print.h"
#include "core/handles/handles.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/type_derivation.h"
#include "core/meta/variants/variant_imp.h"
#include "core/resources/resource.h"

namespace {
// "Type: 0X...", the way handles and pointers show which object they name.
CString ObjectText(CDataType *pdt, const void *pvObject) {
  // The CString on the right makes this a string concatenation, since two raw character pointers
  // could not be added. A null type gets a label of its own instead of being asked for its name.
  CString str = pdt != nullptr ? pdt->GetName().GetText() + CString(": ") : CString("NULL data type: ");
  return str + strPrintF("%1", strFmt(UQUAD(uintptr_t(pvObject)), "#08X"));
}

// Both parts must hold: an entry without a type is not live even if its handle resolves, nor is a
// typed one whose handle resolves to null.
BOOL IsLive(const CMetaHandle &mh) { return mh.mh_pdtType != nullptr && hdlHandleToPointer(mh.mh_ulHandle) != nullptr; }

// The resource that a held pointer stands for: a proxy is replaced in place
// by what it resolves to, the new object gaining a reference and the proxy
// losing one.
CResource *ResolveResource(Ptr<CResource> &prs) {
  // A resource without the flag is returned as it stands. Only one step is resolved in a call, so
  // a result that is itself flagged waits for the next call.
  if (prs != nullptr && (prs->so_ulFlags & RSF_RESOLVE)) {
    CSmartObject *pso = prs->Resolve();
    // When Resolve gives null or an object that is not a CResource, the cast yields null and the
    // held pointer becomes null too; the proxy is then no longer held here.
    prs = dynamic_cast<CResource *>(pso);
  }
  return prs.Get();
}
}  // namespace

// ---- handle

void CVariantImpHANDLE::CopyFrom(const CVariantImp &viOther) {
  // The cast is unchecked, so the caller must pass a variant of this same kind. The same holds for
  // the other CopyFrom methods here.
  vi_mh = static_cast<const CVariantImpHANDLE &>(viOther).vi_mh;
}
CVariantImp *CVariantImpHANDLE::Clone(void) const { return vntCloneAs(*this); }

BOOL CVariantImpHANDLE::IsEqual(const CVariantImp *pviOperand) const {
  const CVariantImpHANDLE *pvi = vntAsKind<CVariantImpHANDLE>(pviOperand);
  // The objects are compared, not the handle numbers or types. Two handles that both resolve to
  // null are therefore equal even when their numbers differ.
  return pvi != nullptr && hdlHandleToPointer(vi_mh.mh_ulHandle) == hdlHandleToPointer(pvi->vi_mh.mh_ulHandle);
}

BOOL CVariantImpHANDLE::IsValid(void) const { return IsLive(vi_mh); }
// The stored type is returned without looking at the handle, so it remains known after the object
// is gone.
CDataType *CVariantImpHANDLE::GetValueType(void) const { return vi_mh.mh_pdtType; }

CString CVariantImpHANDLE::ToString(void) const {
  return ObjectText(vi_mh.mh_pdtType, hdlHandleToPointer(vi_mh.mh_ulHandle));
}

// ---- meta pointer

void CVariantImpMetaPointer::CopyFrom(const CVariantImp &viOther) {
  vi_mp = static_cast<const CVariantImpMetaPointer &>(viOther).vi_mp;
}
CVariantImp *CVariantImpMetaPointer::Clone(void) const { return vntCloneAs(*this); }

BOOL CVariantImpMetaPointer::IsEqual(const CVariantImp *pviOperand) const {
  const CVariantImpMetaPointer *pvi = vntAsKind<CVariantImpMetaPointer>(pviOperand);
  // The address alone is not enough, because an object and its base part or first member can share
  // one address under different types.
  return pvi != nullptr && vi_mp.mp_pdtType == pvi->vi_mp.mp_pdtType && vi_mp.mp_pvObject == pvi->vi_mp.mp_pvObject;
}

BOOL CVariantImpMetaPointer::IsValid(void) const { return vi_mp.IsValid(); }
CDataType *CVariantImpMetaPointer::GetValueType(void) const { return vi_mp.mp_pdtType; }
CString CVariantImpMetaPointer::ToString(void) const { return ObjectText(vi_mp.mp_pdtType, vi_mp.mp_pvObject); }

// ---- resource

void CVariantImpResourcePointer::CopyFrom(const CVariantImp &viOther) {
  // No resolving happens here: a proxy is copied as a proxy, and each variant resolves its own
  // pointer when first asked.
  vi_prs = static_cast<const CVariantImpResourcePointer &>(viOther).vi_prs;
}
CVariantImp *CVariantImpResourcePointer::Clone(void) const { return vntCloneAs(*this); }

// Though const to callers, this may replace what vi_prs holds. The queries below go through it, so
// even a validity test or a comparison can trigger the resolving.
CResource *CVariantImpResourcePointer::GetResolved(void) const { return ResolveResource(vi_prs); }

BOOL CVariantImpResourcePointer::IsEqual(const CVariantImp *pviOperand) const {
  const CVariantImpResourcePointer *pvi = vntAsKind<CVariantImpResourcePointer>(pviOperand);
  // Resolving both sides makes a proxy equal to the resource it stands for. Two pointers that end
  // up null are equal as well.
  return pvi != nullptr && GetResolved() == pvi->GetResolved();
}

BOOL CVariantImpResourcePointer::IsValid(void) const { return GetResolved() != nullptr; }

CDataType *CVariantImpResourcePointer::GetValueType(void) const {
  CResource *prs = GetResolved();
  // The type comes from the resolved object, so a proxy reports the type of its resource rather
  // than its own.
  return prs != nullptr ? prs->mdGetDataType() : nullptr;
}

CString CVariantImpResourcePointer::ToString(void) const {
  CResource *prs = GetResolved();
  return prs != nullptr ? prs->GetFileName() : CString("NULL resource.");
}

// ---- handle array

void CVariantImpMetaHandleArray::CopyFrom(const CVariantImp &viOther) {
  vi_amh = static_cast<const CVariantImpMetaHandleArray &>(viOther).vi_amh;
}
CVariantImp *CVariantImpMetaHandleArray::Clone(void) const { return vntCloneAs(*this); }

BOOL CVariantImpMetaHandleArray::IsEqual(const CVariantImp *pviOperand) const {
  const CVariantImpMetaHandleArray *pvi = vntAsKind<CVariantImpMetaHandleArray>(pviOperand);
  // Equal counts are required before the loop, which uses one index for both arrays.
  if (pvi == nullptr || pvi->vi_amh.Count() != vi_amh.Count()) return FALSE;
  for (INDEX i = 0; i < vi_amh.Count(); i++) {
    const CMetaHandle &mhA = vi_amh[i], &mhB = pvi->vi_amh[i];
    // Unlike the single handle, entries are compared by raw number and type, in order. Two dead
    // handles with different numbers make the arrays unequal.
    if (mhA.mh_ulHandle != mhB.mh_ulHandle || mhA.mh_pdtType != mhB.mh_pdtType) return FALSE;
  }
  return TRUE;
}

// Any entry is enough, live or not: an array of two dead handles is valid, while ToString reports
// 2 members of which 0 are valid.
BOOL CVariantImpMetaHandleArray::IsValid(void) const { return vi_amh.Count() > 0; }

// The nearest class that every typed entry derives from; null when an entry's
// type is not a class, or when no entry has a type.
CDataType *CVariantImpMetaHandleArray::GetValueType(void) const {
  INDEX i = 0;
  while (i < vi_amh.Count() && vi_amh[i].mh_pdtType == nullptr) i++;
  // Reached both for an empty array and for one whose entries all lack a type.
  if (i == vi_amh.Count()) return nullptr;
  CDataType *pdtCommon = vi_amh[i].mh_pdtType;
  // Null now means that no common class exists, so the loop must stop there. With types B, null,
  // C, where B and C derive directly from A, the result goes from B, past the untyped entry, to A.
  for (i++; i < vi_amh.Count() && pdtCommon != nullptr; i++) {
    CDataType *pdt = vi_amh[i].mh_pdtType;
    if (pdt != nullptr) pdtCommon = mdFindCommonBase(pdtCommon, pdt);
  }
  return pdtCommon;
}

BOOL CVariantImpMetaHandleArray::IsArray(void) const { return TRUE; }

CString CVariantImpMetaHandleArray::ToString(void) const {
  INDEX ctValid = 0;
  for (INDEX i = 0; i < vi_amh.Count(); i++) ctValid += IsLive(vi_amh[i]) ? 1 : 0;
  return strPrintF("Meta handle array: %1 members, %2 are valid", vi_amh.Count(), ctValid);
}

// ---- list

void CVariantImpVariantList::CopyFrom(const CVariantImp &viOther) {
  vi_vlList = static_cast<const CVariantImpVariantList &>(viOther).vi_vlList;
}
CVariantImp *CVariantImpVariantList::Clone(void) const { return vntCloneAs(*this); }

BOOL CVariantImpVariantList::IsEqual(const CVariantImp *pviOperand) const {
  const CVariantImpVariantList *pvi = vntAsKind<CVariantImpVariantList>(pviOperand);
  return pvi != nullptr && vi_vlList.IsEqual(pvi->vi_vlList);
}

// This is the type of the list itself, whatever its elements hold.
CDataType *CVariantImpVariantList::GetValueType(void) const { return mdGetType<CVariantList>(); }
