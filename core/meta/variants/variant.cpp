/*
 * Each CVariant owns one implementation object, and the class of that object is the kind of the
 * value. Constructors and SetImp replace a null implementation by a void one, and the factories
 * build a filled implementation and hand it over. Readers ask for one kind and fall back to a
 * neutral value, while arithmetic and comparison are passed to the implementation of the receiving
 * operand. A null pointer can still turn up in a variant read from a file, so the helpers here
 * check for it.
 */
#include "core/meta/variants/variant.h"

#include <typeinfo>

#include "core/errors/code_guard.h"
#include "core/handles/handles.h"
#include "core/meta/types/data_type.h"
#include "core/meta/variants/variant_imp.h"
#include "core/resources/resource.h"

namespace {
// A variant never holds null: no value is a void implementation.
CVariantImp *OrVoid(CVariantImp *pvi) { return pvi != nullptr ? pvi : vntNewImp<CVariantImpVoid>(); }

// The caller owns the clone. Null stands for a variant without implementation, which the callers
// turn into a void value through OrVoid.
CVariantImp *CloneOf(const CVariant &vnt) {
  return vnt.vnt_pviVariantImp != nullptr ? vnt.vnt_pviVariantImp->Clone() : nullptr;
}

// Null when the value is of another kind; the readers below rest on that to choose their neutral
// value.
template <class T> const T *KindOf(const CVariant &vnt) { return vntAsKind<T>(vnt.vnt_pviVariantImp); }

// Compares the dynamic class, so an implementation derived from T does not count. The null test
// must come first, since typeid of a dereferenced null pointer throws. A variant without
// implementation therefore fails every kind test, IsVoid included.
template <class T> BOOL IsExactly(const CVariant &vnt) {
  return vnt.vnt_pviVariantImp != nullptr && typeid(*vnt.vnt_pviVariantImp) == typeid(T);
}

// The object of a handle, when its type is an object class and it is alive.
CObject *ObjectOfHandle(const CMetaHandle &mh) {
  // The type is tested before the handle is resolved because the cast below checks nothing: it is
  // right only for an object whose type derives from CObject.
  if (!CDataType::IsDerivedFrom(mh.mh_pdtType, mdGetType<CObject>())) return nullptr;
  return static_cast<CObject *>(hdlHandleToPointer(mh.mh_ulHandle));
}
}  // namespace

CVariant::CVariant(void) : vnt_pviVariantImp(OrVoid(nullptr)) {}

CVariant::CVariant(const CVariant &vnt) : vnt_pviVariantImp(OrVoid(CloneOf(vnt))) {}

CVariant::CVariant(CVariantImp *pvi) : vnt_pviVariantImp(OrVoid(pvi)) {}

CVariant::~CVariant(void) { vntDeleteImp(vnt_pviVariantImp); }

CVariant &CVariant::operator=(const CVariant &vnt) {
  // Without this, self-assignment would replace the implementation by a clone and leave references
  // from GetString or pointers from GetVariantList dangling.
  if (this == &vnt) return *this;
  // Clone first: the other variant may live inside this one's value.
  SetImp(CloneOf(vnt));
  return *this;
}

// The new implementation is stored before the old one is deleted, so the variant does not point at
// a deleted object meanwhile. The argument must not be the implementation already held, which
// would be deleted while still in use.
void CVariant::SetImp(CVariantImp *pvi) {
  CVariantImp *pviOld = vnt_pviVariantImp;
  vnt_pviVariantImp = OrVoid(pvi);
  vntDeleteImp(pviOld);
}

// ---- factories

CVariant CVariant::FromIndex(INDEX i) { return CVariant(vntNewHolding(&CVariantImpINDEX::vi_iValue, i)); }

// The member pointer given to vntNewHolding selects both the implementation class to create and
// the field that receives the value; the other factories that use it work the same way.
CVariant CVariant::FromFloat(FLOAT f) { return CVariant(vntNewHolding(&CVariantImpFLOAT::vi_fValue, f)); }

CVariant CVariant::FromString(const char *str) {
  return CVariant(vntNewHolding(&CVariantImpString::vi_strString, CString(str != nullptr ? str : "")));
}

CVariant CVariant::FromHandle(const CMetaHandle &mh) { return CVariant(vntNewHolding(&CVariantImpHANDLE::vi_mh, mh)); }

CVariant CVariant::FromMetaPointer(const CMetaPointer &mp) {
  return CVariant(vntNewHolding(&CVariantImpMetaPointer::vi_mp, mp));
}

CVariant CVariant::FromResource(const Ptr<CResource> &prs) {
  return CVariant(vntNewHolding(&CVariantImpResourcePointer::vi_prs, prs));
}

CVariant CVariant::FromVariantList(void) { return CVariant(vntNewImp<CVariantImpVariantList>()); }

CVariant CVariant::FromVector(FLOAT fX, FLOAT fY, FLOAT fZ) {
  return CVariant(vntNewHolding(&CVariantImpV3f::vi_vValue, Vector3f{fX, fY, fZ}));
}

CVariant CVariant::FromQuaternion(FLOAT fX, FLOAT fY, FLOAT fZ, FLOAT fW) {
  return CVariant(vntNewHolding(&CVariantImpQ::vi_qValue, Quaternion4f{fX, fY, fZ, fW}));
}

CVariant CVariant::FromPlacement(const QuatVect &qv) { return CVariant(vntNewHolding(&CVariantImpQV::vi_qvValue, qv)); }

CVariant CVariant::FromObjects(const CStaticStackArray<CObject *> &apobj) {
  CStaticStackArray<CMetaHandle> amh;
  for (INDEX i = 0; i < apobj.Count(); i++) {
    CObject *pobj = apobj[i];
    // mdGetDataType is virtual, so the handle carries the object's own class, not CObject. A null
    // pointer still takes a place, so positions match the input: {A, null, B} gives three handles
    // with an empty one in the middle.
    amh.Push() = pobj != nullptr ? CMetaHandle(pobj, pobj->mdGetDataType()) : CMetaHandle();
  }
  return CVariant(vntNewHolding(&CVariantImpMetaHandleArray::vi_amh, amh));
}

// ---- readers

INDEX CVariant::GetIndex(void) const {
  // The readers do not convert between kinds: a variant made by FromFloat(2.5) gives 0 here, not
  // 2.
  const CVariantImpINDEX *pvi = KindOf<CVariantImpINDEX>(*this);
  return pvi != nullptr ? pvi->vi_iValue : 0;
}

FLOAT CVariant::GetFloat(void) const {
  const CVariantImpFLOAT *pvi = KindOf<CVariantImpFLOAT>(*this);
  return pvi != nullptr ? pvi->vi_fValue : 0.0f;
}

const CString &CVariant::GetString(void) const {
  // Static because the function returns a reference, which must outlive the call. For a string
  // variant the reference points into the implementation and ends with it, on assignment, SetImp
  // or destruction.
  static const CString strEmpty;
  const CVariantImpString *pvi = KindOf<CVariantImpString>(*this);
  return pvi != nullptr ? pvi->vi_strString : strEmpty;
}

CMetaHandle CVariant::GetHandle(void) const {
  const CVariantImpHANDLE *pvi = KindOf<CVariantImpHANDLE>(*this);
  return pvi != nullptr ? pvi->vi_mh : CMetaHandle();
}

CMetaPointer CVariant::GetMetaPointer(void) const {
  const CVariantImpMetaPointer *pvi = KindOf<CVariantImpMetaPointer>(*this);
  return pvi != nullptr ? pvi->vi_mp : CMetaPointer();
}

// The returned pointer holds a reference of its own, so the resource outlasts the variant for as
// long as the caller keeps it.
Ptr<CResource> CVariant::GetResource(void) const {
  const CVariantImpResourcePointer *pvi = KindOf<CVariantImpResourcePointer>(*this);
  return pvi != nullptr ? pvi->vi_prs : Ptr<CResource>();
}

// Gives a modifiable list even from a const variant, so changes made through it alter this variant
// in place. The pointer is good only until the implementation is replaced or deleted.
CVariantList *CVariant::GetVariantList(void) const {
  const CVariantImpVariantList *pvi = KindOf<CVariantImpVariantList>(*this);
  return pvi != nullptr ? const_cast<CVariantList *>(&pvi->vi_vlList) : nullptr;
}

Vector3f CVariant::GetVector(void) const {
  const CVariantImpV3f *pvi = KindOf<CVariantImpV3f>(*this);
  return pvi != nullptr ? pvi->vi_vValue : Vector3f{0.0f, 0.0f, 0.0f};
}

Quaternion4f CVariant::GetQuaternion(void) const {
  const CVariantImpQ *pvi = KindOf<CVariantImpQ>(*this);
  // The fallback is the identity rotation and not four zeros, so the result can be used as a
  // rotation without a check.
  return pvi != nullptr ? pvi->vi_qValue : MTH_IDENTITYQUAT;
}

QuatVect CVariant::GetPlacement(void) const {
  const CVariantImpQV *pvi = KindOf<CVariantImpQV>(*this);
  return pvi != nullptr ? pvi->vi_qvValue : QuatVect{MTH_IDENTITYQUAT, {0.0f, 0.0f, 0.0f}};
}

// Copies the whole array; a loop over the handles is cheaper with GetHandleCount and GetHandleAt.
CStaticStackArray<CMetaHandle> CVariant::GetHandleArray(void) const {
  const CVariantImpMetaHandleArray *pvi = KindOf<CVariantImpMetaHandleArray>(*this);
  return pvi != nullptr ? pvi->vi_amh : CStaticStackArray<CMetaHandle>();
}

INDEX CVariant::GetHandleCount(void) const {
  const CVariantImpMetaHandleArray *pvi = KindOf<CVariantImpMetaHandleArray>(*this);
  return pvi != nullptr ? pvi->vi_amh.Count() : 0;
}

CMetaHandle CVariant::GetHandleAt(INDEX i) const {
  const CVariantImpMetaHandleArray *pvi = KindOf<CVariantImpMetaHandleArray>(*this);
  if (pvi == nullptr) return CMetaHandle();
  // The kind was tested above, so another kind gives the empty handle without a report. With three
  // handles, 0 to 2 are accepted, and -1 or 3 report the code guard.
  if (CODEGUARD_FAILS(i >= 0 && i < pvi->vi_amh.Count())) return CMetaHandle();
  return pvi->vi_amh[i];
}

CStaticStackArray<CObject *> CVariant::GetObjects(void) const {
  CStaticStackArray<CObject *> apobj;
  if (const CVariantImpHANDLE *pviHandle = KindOf<CVariantImpHANDLE>(*this)) {
    // Pushed even when null, so a handle variant gives exactly one entry. In the array branch,
    // too, entry i belongs to handle i, and an object that has died leaves a null in its place.
    apobj.Push() = ObjectOfHandle(pviHandle->vi_mh);
  } else if (const CVariantImpMetaHandleArray *pviArray = KindOf<CVariantImpMetaHandleArray>(*this)) {
    for (INDEX i = 0; i < pviArray->vi_amh.Count(); i++) apobj.Push() = ObjectOfHandle(pviArray->vi_amh[i]);
  }
  return apobj;
}

// ---- kind tests

BOOL CVariant::IsVoid(void) const { return IsExactly<CVariantImpVoid>(*this); }
BOOL CVariant::IsIndex(void) const { return IsExactly<CVariantImpINDEX>(*this); }
BOOL CVariant::IsFloat(void) const { return IsExactly<CVariantImpFLOAT>(*this); }
BOOL CVariant::IsString(void) const { return IsExactly<CVariantImpString>(*this); }
BOOL CVariant::IsHandle(void) const { return IsExactly<CVariantImpHANDLE>(*this); }
BOOL CVariant::IsMetaPointer(void) const { return IsExactly<CVariantImpMetaPointer>(*this); }
BOOL CVariant::IsResource(void) const { return IsExactly<CVariantImpResourcePointer>(*this); }
BOOL CVariant::IsHandleArray(void) const { return IsExactly<CVariantImpMetaHandleArray>(*this); }

BOOL CVariant::IsValid(void) const { return vnt_pviVariantImp != nullptr && vnt_pviVariantImp->IsValid(); }

// ---- arithmetic and comparison
// A variant read from a file may come without implementation; it then acts as
// a void value.

namespace {
// The operation returns a new implementation that the result takes over; null becomes a void value
// in the constructor. Only the receiver is checked here: the second operand's pointer is passed on
// as it is, so implementations may be given null.
template <class F> CVariant Compute(const CVariant &a, F fOperation) {
  if (a.vnt_pviVariantImp == nullptr) return CVariant();
  return CVariant(fOperation(*a.vnt_pviVariantImp));
}
// A receiver without implementation is equal to nothing, itself included, so != gives TRUE for it.
BOOL Equal(const CVariant &a, const CVariant &b) {
  return a.vnt_pviVariantImp != nullptr && a.vnt_pviVariantImp->IsEqual(b.vnt_pviVariantImp);
}
BOOL Greater(const CVariant &a, const CVariant &b) {
  return a.vnt_pviVariantImp != nullptr && a.vnt_pviVariantImp->IsGreater(b.vnt_pviVariantImp);
}
}  // namespace

CVariant CVariant::Add(const CVariant &a, const CVariant &b) {
  return Compute(a, [&](const CVariantImp &vi) { return vi.Add(b.vnt_pviVariantImp); });
}
CVariant CVariant::Sub(const CVariant &a, const CVariant &b) {
  return Compute(a, [&](const CVariantImp &vi) { return vi.Sub(b.vnt_pviVariantImp); });
}
CVariant CVariant::Mul(const CVariant &a, const CVariant &b) {
  return Compute(a, [&](const CVariantImp &vi) { return vi.Mul(b.vnt_pviVariantImp); });
}
CVariant CVariant::Div(const CVariant &a, const CVariant &b) {
  return Compute(a, [&](const CVariantImp &vi) { return vi.Div(b.vnt_pviVariantImp); });
}
CVariant CVariant::Negate(const CVariant &a) {
  return Compute(a, [](const CVariantImp &vi) { return vi.Negate(); });
}

bool operator==(const CVariant &a, const CVariant &b) { return Equal(a, b); }
bool operator!=(const CVariant &a, const CVariant &b) { return !Equal(a, b); }
bool operator>(const CVariant &a, const CVariant &b) { return Greater(a, b); }
// Swapping the operands makes b the receiver, so b's implementation decides the result.
bool operator<(const CVariant &a, const CVariant &b) { return Greater(b, a); }
// Defined by negation, so when neither value is greater than the other because their kinds have no
// order, both >= and <= are TRUE while > and < are FALSE. Test the kinds first where that matters,
// as in sorting mixed values.
bool operator>=(const CVariant &a, const CVariant &b) { return !Greater(b, a); }
bool operator<=(const CVariant &a, const CVariant &b) { return !Greater(a, b); }
