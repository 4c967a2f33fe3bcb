#pragma once
// The implementations behind CVariant: one class per kind of value. Every
// operation on a variant is a virtual operation of its implementation; a kind
// overrides what it supports and inherits the neutral answers of the base
// (void results, FALSE, empty text).
//
// Operations that make a value return a new implementation on the engine
// heap, owned by the caller (CVariant::SetImp takes it), or null. The operand
// of a two-operand operation may be null, which gives null or FALSE.
//
// The C++ class of an implementation is its kind, and its data type mirrors
// that class, so kind tests go by the class (exact class for the kind tests
// of CVariant, derivation for the readers and the operations).

#include "core/containers/static_stack_array.h"
#include "core/math/quaternion.h"
#include "core/math/vector.h"
#include "core/meta/types/meta_pointer.h"
#include "core/meta/types/type_variable.h"
#include "core/meta/variants/variant_list.h"
#include "core/objects/object.h"
#include "core/objects/ptr.h"
#include "core/strings/string.h"

class CResource;

class CVariantImp : public CObject {
public:
  MD_DECLARE_TYPE()

  // Copies the value of another implementation of the same kind; the kind is
  // not checked, only Clone calls it.
  virtual void CopyFrom(const CVariantImp &viOther) = 0;
  // A new implementation of the same class holding the same value.
  virtual CVariantImp *Clone(void) const = 0;
  virtual CVariantImp *Negate(void) const;
  virtual CVariantImp *Add(const CVariantImp *pviOperand) const;
  virtual CVariantImp *Sub(const CVariantImp *pviOperand) const;
  virtual CVariantImp *Mul(const CVariantImp *pviOperand) const;
  virtual CVariantImp *Div(const CVariantImp *pviOperand) const;
  virtual BOOL IsEqual(const CVariantImp *pviOperand) const;
  // Whether this value is greater than the operand.
  virtual BOOL IsGreater(const CVariantImp *pviOperand) const;
  virtual BOOL IsValid(void) const;
  // The data type of the held value (not of the implementation).
  virtual CDataType *GetValueType(void) const;
  virtual BOOL IsArray(void) const;
  virtual CString ToString(void) const;
};

class CVariantImpVoid : public CVariantImp {
public:
  MD_DECLARE_TYPE()
  void CopyFrom(const CVariantImp &viOther) override;
  CVariantImp *Clone(void) const override;
  BOOL IsValid(void) const override;
};

class CVariantImpINDEX : public CVariantImp {
public:
  MD_DECLARE_TYPE()
  INDEX vi_iValue = -1;

  void CopyFrom(const CVariantImp &viOther) override;
  CVariantImp *Clone(void) const override;
  CVariantImp *Negate(void) const override;
  CVariantImp *Add(const CVariantImp *pviOperand) const override;
  CVariantImp *Sub(const CVariantImp *pviOperand) const override;
  CVariantImp *Mul(const CVariantImp *pviOperand) const override;
  CVariantImp *Div(const CVariantImp *pviOperand) const override;
  BOOL IsEqual(const CVariantImp *pviOperand) const override;
  BOOL IsGreater(const CVariantImp *pviOperand) const override;
  CDataType *GetValueType(void) const override;
  CString ToString(void) const override;
};

class CVariantImpFLOAT : public CVariantImp {
public:
  MD_DECLARE_TYPE()
  FLOAT vi_fValue = 0.0f;

  void CopyFrom(const CVariantImp &viOther) override;
  CVariantImp *Clone(void) const override;
  CVariantImp *Negate(void) const override;
  CVariantImp *Add(const CVariantImp *pviOperand) const override;
  CVariantImp *Sub(const CVariantImp *pviOperand) const override;
  CVariantImp *Mul(const CVariantImp *pviOperand) const override;
  CVariantImp *Div(const CVariantImp *pviOperand) const override;
  BOOL IsEqual(const CVariantImp *pviOperand) const override;
  BOOL IsGreater(const CVariantImp *pviOperand) const override;
  CDataType *GetValueType(void) const override;
  CString ToString(void) const override;
};

class CVariantImpString : public CVariantImp {
public:
  MD_DECLARE_TYPE()
  CString vi_strString;

  void CopyFrom(const CVariantImp &viOther) override;
  CVariantImp *Clone(void) const override;
  CVariantImp *Add(const CVariantImp *pviOperand) const override;
  BOOL IsEqual(const CVariantImp *pviOperand) const override;
  BOOL IsGreater(const CVariantImp *pviOperand) const override;
  CDataType *GetValueType(void) const override;
  CString ToString(void) const override;
};

class CVariantImpHANDLE : public CVariantImp {
public:
  MD_DECLARE_TYPE()
  CMetaHandle vi_mh;

  void CopyFrom(const CVariantImp &viOther) override;
  CVariantImp *Clone(void) const override;
  BOOL IsEqual(const CVariantImp *pviOperand) const override;
  BOOL IsValid(void) const override;
  CDataType *GetValueType(void) const override;
  CString ToString(void) const override;
};

class CVariantImpMetaPointer : public CVariantImp {
public:
  MD_DECLARE_TYPE()
  CMetaPointer vi_mp;  // not registered: files keep no raw pointers

  void CopyFrom(const CVariantImp &viOther) override;
  CVariantImp *Clone(void) const override;
  BOOL IsEqual(const CVariantImp *pviOperand) const override;
  BOOL IsValid(void) const override;
  CDataType *GetValueType(void) const override;
  CString ToString(void) const override;
};

class CVariantImpResourcePointer : public CVariantImp {
public:
  MD_DECLARE_TYPE()
  // A proxy held here is replaced by its resource on first use, also from
  // the read-only operations, hence mutable.
  mutable Ptr<CResource> vi_prs;

  void CopyFrom(const CVariantImp &viOther) override;
  CVariantImp *Clone(void) const override;
  BOOL IsEqual(const CVariantImp *pviOperand) const override;
  BOOL IsValid(void) const override;
  CDataType *GetValueType(void) const override;
  CString ToString(void) const override;
  // The held resource after proxy resolution; null when none.
  CResource *GetResolved(void) const;
};

class CVariantImpMetaHandleArray : public CVariantImp {
public:
  MD_DECLARE_TYPE()
  CStaticStackArray<CMetaHandle> vi_amh;

  void CopyFrom(const CVariantImp &viOther) override;
  CVariantImp *Clone(void) const override;
  BOOL IsEqual(const CVariantImp *pviOperand) const override;
  BOOL IsValid(void) const override;
  CDataType *GetValueType(void) const override;
  BOOL IsArray(void) const override;
  CString ToString(void) const override;
};

class CVariantImpVariantList : public CVariantImp {
public:
  MD_DECLARE_TYPE()
  CVariantList vi_vlList;

  void CopyFrom(const CVariantImp &viOther) override;
  CVariantImp *Clone(void) const override;
  BOOL IsEqual(const CVariantImp *pviOperand) const override;
  CDataType *GetValueType(void) const override;
};

class CVariantImpV3f : public CVariantImp {
public:
  MD_DECLARE_TYPE()
  Vector3f vi_vValue = {0.0f, 0.0f, 0.0f};

  void CopyFrom(const CVariantImp &viOther) override;
  CVariantImp *Clone(void) const override;
  CVariantImp *Negate(void) const override;
  CVariantImp *Add(const CVariantImp *pviOperand) const override;
  CVariantImp *Sub(const CVariantImp *pviOperand) const override;
  CVariantImp *Mul(const CVariantImp *pviOperand) const override;
  CVariantImp *Div(const CVariantImp *pviOperand) const override;
  BOOL IsEqual(const CVariantImp *pviOperand) const override;
  BOOL IsGreater(const CVariantImp *pviOperand) const override;
  CDataType *GetValueType(void) const override;
  CString ToString(void) const override;
};

class CVariantImpQ : public CVariantImp {
public:
  MD_DECLARE_TYPE()
  Quaternion4f vi_qValue = MTH_IDENTITYQUAT;

  void CopyFrom(const CVariantImp &viOther) override;
  CVariantImp *Clone(void) const override;
  CVariantImp *Negate(void) const override;
  CVariantImp *Add(const CVariantImp *pviOperand) const override;
  CVariantImp *Sub(const CVariantImp *pviOperand) const override;
  CVariantImp *Mul(const CVariantImp *pviOperand) const override;
  CVariantImp *Div(const CVariantImp *pviOperand) const override;
  BOOL IsEqual(const CVariantImp *pviOperand) const override;
  BOOL IsGreater(const CVariantImp *pviOperand) const override;
  CDataType *GetValueType(void) const override;
  CString ToString(void) const override;
};

class CVariantImpQV : public CVariantImp {
public:
  MD_DECLARE_TYPE()
  QuatVect vi_qvValue = {MTH_IDENTITYQUAT, {0.0f, 0.0f, 0.0f}};

  void CopyFrom(const CVariantImp &viOther) override;
  CVariantImp *Clone(void) const override;
  CVariantImp *Negate(void) const override;
  CVariantImp *Add(const CVariantImp *pviOperand) const override;
  CVariantImp *Sub(const CVariantImp *pviOperand) const override;
  CVariantImp *Mul(const CVariantImp *pviOperand) const override;
  CVariantImp *Div(const CVariantImp *pviOperand) const override;
  BOOL IsEqual(const CVariantImp *pviOperand) const override;
  BOOL IsGreater(const CVariantImp *pviOperand) const override;
  CDataType *GetValueType(void) const override;
  CString ToString(void) const override;
};

// An implementation of class T on the engine heap, charged to T's type.
template <class T> T *vntNewImp(void) { return new (mdGetType<T>()) T; }
// A new implementation of class T whose value member holds the value; null
// when the allocation fails.
template <class T, class V> CVariantImp *vntNewHolding(V T::*pmValue, const V &value) {
  T *pvi = vntNewImp<T>();
  if (pvi != nullptr) pvi->*pmValue = value;
  return pvi;
}
// A new implementation of the same class as the source, holding its value.
template <class T> CVariantImp *vntCloneAs(const T &viSource) {
  T *pvi = vntNewImp<T>();
  if (pvi != nullptr) pvi->CopyFrom(viSource);
  return pvi;
}
// Whether the implementation is of kind T (T or a class derived from it).
template <class T> const T *vntAsKind(const CVariantImp *pvi) { return dynamic_cast<const T *>(pvi); }
// An INDEX or FLOAT operand read as FLOAT; FALSE for other kinds.
BOOL vntNumberAsFloat(const CVariantImp *pvi, FLOAT &f);
// Accounts and deletes an implementation; null is ignored.
void vntDeleteImp(CVariantImp *pvi);

// The heading, pitch and bank of a rotation in degrees, as variants show them.
Vector3f vntQuatToDegrees(const Quaternion4f &q);
// The Hamilton product p ⊗ q, not normalized.
Quaternion4f vntHamiltonProduct(const Quaternion4f &p, const Quaternion4f &q);
// The placement a followed by b: rotations multiplied and normalized, b's
// position turned by a's rotation (not normalized) and moved by a's position.
QuatVect vntComposePlacements(const QuatVect &qvA, const QuatVect &qvB);
