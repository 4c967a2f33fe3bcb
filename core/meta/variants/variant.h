#pragma once
// CVariant: one value of any of twelve kinds (void, INDEX, FLOAT, string,
// typed weak handle, typed object pointer, resource pointer, array of typed
// handles, list of variants, Vector3f, Quaternion4f, placement). The value is
// an implementation object whose class is the kind (core/meta/variants/variant_imp.h);
// the variant owns it and never holds null: no value is a void
// implementation. Copies are deep.
//
// Operations between kinds that have no meaning give a void value
// (arithmetic) or FALSE (comparison) instead of an error; IsValid of the
// result tells the caller. The receiver of an operation decides, so mixed
// comparisons need not be symmetric.
//
// Variants take no locks: one variant is not to be used by two threads at
// once.

#include "core/containers/element_type.h"
#include "core/containers/static_stack_array.h"
#include "core/math/quaternion.h"
#include "core/math/vector.h"
#include "core/meta/types/meta_pointer.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/ptr.h"
#include "core/strings/string.h"

class CObject;
class CResource;
class CVariantImp;
class CVariantList;

class CVariant {
public:
  CVariantImp *vnt_pviVariantImp;  // owned; never null once constructed

  // A void value.
  CVariant(void);
  // Holds a clone of the other's value.
  CVariant(const CVariant &vnt);
  // Takes ownership of the implementation; null gives a void value.
  explicit CVariant(CVariantImp *pvi);
  ~CVariant(void);
  // Releases the value and holds a clone of the other's; assigning a variant
  // to itself leaves it unchanged.
  CVariant &operator=(const CVariant &vnt);

  // Replaces the value by the implementation, taking ownership; null gives a
  // void value.
  void SetImp(CVariantImp *pvi);

  // ---- factories
  static CVariant FromIndex(INDEX i);
  static CVariant FromFloat(FLOAT f);
  // A copy of the text; null reads as the empty text.
  static CVariant FromString(const char *str);
  static CVariant FromHandle(const CMetaHandle &mh);
  static CVariant FromMetaPointer(const CMetaPointer &mp);
  // Holds one more reference to the resource.
  static CVariant FromResource(const Ptr<CResource> &prs);
  // An empty list, filled through GetVariantList.
  static CVariant FromVariantList(void);
  static CVariant FromVector(FLOAT fX, FLOAT fY, FLOAT fZ);
  static CVariant FromQuaternion(FLOAT fX, FLOAT fY, FLOAT fZ, FLOAT fW);
  static CVariant FromPlacement(const QuatVect &qv);
  // A handle array: per object, in order, a handle to it with its own data
  // type; the empty handle {0, null} for a null pointer.
  static CVariant FromObjects(const CStaticStackArray<CObject *> &apobj);

  // ---- readers: for another kind they give the neutral value
  INDEX GetIndex(void) const;                                 // 0
  FLOAT GetFloat(void) const;                                 // 0.0
  const CString &GetString(void) const;                       // ""
  CMetaHandle GetHandle(void) const;                          // {0, null}
  CMetaPointer GetMetaPointer(void) const;                    // {null, null}
  Ptr<CResource> GetResource(void) const;                     // null
  CVariantList *GetVariantList(void) const;                   // null; modifiable in place
  Vector3f GetVector(void) const;                             // (0, 0, 0)
  Quaternion4f GetQuaternion(void) const;                     // (0, 0, 0, 1)
  QuatVect GetPlacement(void) const;                          // identity placement
  CStaticStackArray<CMetaHandle> GetHandleArray(void) const;  // empty, grow step 16
  INDEX GetHandleCount(void) const;                           // 0
  // {0, null} also for an index outside the array, which reports the code
  // guard.
  CMetaHandle GetHandleAt(INDEX i) const;
  // The objects of a handle (one entry) or a handle array (one per entry):
  // each the handle's object when its type derives from CObject, else null
  // (also for a stale handle). Empty for other kinds.
  CStaticStackArray<CObject *> GetObjects(void) const;

  // ---- kind tests: exactly that kind
  BOOL IsVoid(void) const;
  BOOL IsIndex(void) const;
  BOOL IsFloat(void) const;
  BOOL IsString(void) const;
  BOOL IsHandle(void) const;
  BOOL IsMetaPointer(void) const;
  BOOL IsResource(void) const;
  BOOL IsHandleArray(void) const;

  BOOL IsValid(void) const;

  // ---- arithmetic: the receiver a decides; void when it cannot
  static CVariant Add(const CVariant &a, const CVariant &b);
  static CVariant Sub(const CVariant &a, const CVariant &b);
  static CVariant Mul(const CVariant &a, const CVariant &b);
  static CVariant Div(const CVariant &a, const CVariant &b);
  static CVariant Negate(const CVariant &a);
};

// Comparisons: a == b is a's IsEqual(b); a > b is a's IsGreater(b); a < b is
// b > a; a >= b is !(b > a); a <= b is !(a > b).
bool operator==(const CVariant &a, const CVariant &b);
bool operator!=(const CVariant &a, const CVariant &b);
bool operator>(const CVariant &a, const CVariant &b);
bool operator<(const CVariant &a, const CVariant &b);
bool operator>=(const CVariant &a, const CVariant &b);
bool operator<=(const CVariant &a, const CVariant &b);

// Arrays of variants are charged to the variant's data type.
template <> struct ContainerElementType<CVariant> {
  static CDataType *Get(void) { return md_pdtTypeOf<CVariant>; }
};
