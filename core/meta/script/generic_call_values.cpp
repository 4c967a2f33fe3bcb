// The generic call's conversions between variants and the typed values of
// the native call frame.

#include <climits>
#include <cmath>
#include <cstring>

#include "core/errors/exception.h"
#include "core/handles/handles.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/script/generic_call.h"
#include "core/meta/script/script_stack.h"
#include "core/meta/types/type_derivation.h"
#include "core/meta/variants/variant_imp.h"
#include "core/resources/resource.h"

using QuorvelEngine::CException;

namespace {
// How a declared type travels on the stack.
enum EStackValue {
  // No conversion exists for the type. StackSize then falls back on its registered size.
  SV_UNSUPPORTED,
  SV_VOID,
  SV_UBYTE,
  SV_SBYTE,
  SV_UWORD,
  SV_SWORD,
  SV_ULONG,
  SV_SLONG,
  // Travels as a 32-bit integer.
  SV_ENUM,
  SV_FLOAT,
  SV_DOUBLE,
  SV_IDENT,
  SV_STRING,   // a CString cell: the string itself
  SV_VARIANT,  // an object cell holding a CVariant
  SV_VECTOR,
  SV_QUATERNION,
  SV_PLACEMENT,
  SV_HANDLE,        // the 32-bit weak handle
  SV_POINTER,       // the object's address
  SV_SMARTPOINTER,  // the object's address, holding one reference
};

// One row of the table by which Classify recognizes simple types and value classes.
struct NamedValue {
  const char *nv_strName;
  EStackValue nv_sv;
};
// Simple types and value classes, by their registered names.
constexpr NamedValue gc_anvNamed[] = {
    {"UBYTE", SV_UBYTE},
    {"SBYTE", SV_SBYTE},
    {"UWORD", SV_UWORD},
    {"SWORD", SV_SWORD},
    {"ULONG", SV_ULONG},
    {"SLONG", SV_SLONG},
    {"FLOAT", SV_FLOAT},
    {"DOUBLE", SV_DOUBLE},
    {"IDENT", SV_IDENT},
    {"CString", SV_STRING},
    {"CVariant", SV_VARIANT},
    {"Vector3f", SV_VECTOR},
    {"Quaternion4f", SV_QUATERNION},
    {"QuatVect", SV_PLACEMENT},
};

// Compares letter case too; a null type has no name and matches nothing.
BOOL HasName(const CDataType *pdt, const char *strName) {
  return pdt != nullptr && strcmp(pdt->GetName().GetText(), strName) == 0;
}

// The type an alias names, alias after alias; null stays null.
CDataType *FollowTypedefs(CDataType *pdt) {
  // A chain longer than the registry is a loop.
  for (INDEX i = 0; pdt != nullptr && pdt->dt_slKind == DTT_TYPEDEF && i < 256; i++) {
    pdt = static_cast<CDataType_Indirect *>(pdt)->dti_dtrElement.Resolve();
  }
  // If the loop ran out of steps, this is still an alias, which Classify reports as unsupported.
  return pdt;
}

// Pushing, popping and sizing all start from this classification, so the two ends of a call agree
// on the layout. A new kind needs a case in each of the switches that handle it.
EStackValue Classify(CDataType *pdtDeclared) {
  CDataType *pdt = FollowTypedefs(pdtDeclared);
  if (pdt == nullptr) return SV_UNSUPPORTED;
  switch (pdt->dt_slKind) {
    case DTT_VOID: return SV_VOID;
    case DTT_VALUEFIELD: return SV_ENUM;
    case DTT_HANDLE: return SV_HANDLE;
    case DTT_POINTER: return SV_POINTER;
    case DTT_SMARTPOINTER: return SV_SMARTPOINTER;
    // Simple types and structs are told apart by name only; one that is not in the table cannot be
    // converted.
    case DTT_SIMPLE:
    case DTT_STRUCT:
      for (const NamedValue &nv : gc_anvNamed) {
        if (HasName(pdt, nv.nv_strName)) return nv.nv_sv;
      }
      return SV_UNSUPPORTED;
    // The remaining kinds are spelled out instead of using a default label, so that a compiler can
    // warn when a new kind is added to the enumeration.
    case DTT_NONE:
    case DTT_REFERENCE:
    case DTT_ARRAY:
    case DTT_STATICARRAY:
    case DTT_STATICSTACKARRAY:
    case DTT_DYNAMICCONTAINER:
    case DTT_FUNCTION:
    case DTT_TYPEDEF:
    case DTT_SCRIPTSTATE:
    case DTT_SCRIPTLATENT:
    case DTT_UNKNOWN: return SV_UNSUPPORTED;
  }
  return SV_UNSUPPORTED;
}

// Bytes of a value on the stack; types without a layout of their own take
// their registered size.
INDEX StackSize(EStackValue sv, CDataType *pdtDeclared) {
  // vmPopArgument removes plain values by these sizes, so each must equal what pushing that kind
  // laid down; otherwise every argument below it would be read from the wrong place.
  switch (sv) {
    case SV_VOID: return 0;
    case SV_UBYTE:
    case SV_SBYTE: return 1;
    case SV_UWORD:
    case SV_SWORD: return 2;
    case SV_ULONG:
    case SV_SLONG:
    case SV_ENUM:
    case SV_FLOAT:
    case SV_HANDLE: return 4;
    case SV_DOUBLE: return 8;
    case SV_IDENT: return INDEX(sizeof(IDENT));
    case SV_VECTOR: return INDEX(sizeof(Vector3f));
    case SV_QUATERNION: return INDEX(sizeof(Quaternion4f));
    case SV_PLACEMENT: return INDEX(sizeof(QuatVect));
    // Strings, variants and addresses take one slot each, whatever the size of the object behind
    // it.
    case SV_STRING:
    case SV_VARIANT:
    case SV_POINTER:
    case SV_SMARTPOINTER: return VM_SLOT_SIZE;
    case SV_UNSUPPORTED: break;
  }
  CDataType *pdt = FollowTypedefs(pdtDeclared);
  // A null type or one without a positive size takes no room.
  return pdt != nullptr && pdt->dt_slSize > 0 ? INDEX(pdt->dt_slSize) : 0;
}

const char *TypeName(const CDataType *pdt) { return pdt != nullptr ? pdt->GetName().GetText() : ""; }

// The attribute lets callers end a branch here without a return. The message must hold a %1 for
// the type's name.
[[noreturn]] void ThrowForType(const char *strMessage, CDataType *pdtDeclared) {
  excThrowF(strMessage, strFmt(TypeName(pdtDeclared), "q"));
}

// Truncation toward zero into an integer range. A value beyond the range
// gives its nearest end and a NaN gives 0, so that no conversion is left
// undefined.
SQUAD TruncateInto(FLOAT f, SQUAD sqMin, SQUAD sqMax) {
  // Must come first: a NaN fails both range tests below and would reach the cast.
  if (std::isnan(f)) return 0;
  // Into UBYTE, 300.7 gives 255 and -3.9 gives 0; into SBYTE, -3.9 gives -3.
  const DOUBLE d = std::trunc(DOUBLE(f));
  if (d <= DOUBLE(sqMin)) return sqMin;
  // Comparing with >= in double precision catches the FLOAT 2147483648, one past the SLONG range,
  // and gives 2147483647.
  if (d >= DOUBLE(sqMax)) return sqMax;
  return SQUAD(d);
}

// Pushes an integer as the declared integer type; FALSE for other types.
BOOL PushInteger(EStackValue sv, SQUAD sq) {
  // Integers keep their low bits and are not limited as floats are: 300 as UBYTE becomes 44, and
  // -1 as UWORD becomes 65535. Signed and unsigned types of one width share a case because their
  // bits are the same.
  switch (sv) {
    case SV_UBYTE:
    case SV_SBYTE: vmPushValue(UBYTE(sq)); return TRUE;
    case SV_UWORD:
    case SV_SWORD: vmPushValue(UWORD(sq)); return TRUE;
    case SV_ULONG:
    case SV_SLONG:
    case SV_ENUM: vmPushValue(ULONG(sq)); return TRUE;
    default: return FALSE;
  }
}

// The type that a pointer, handle or smart pointer names.
CDataType *InnerType(CDataType *pdtDeclared) {
  // The cast holds only for types that refer to another one, so callers must have classified the
  // type as a handle, pointer or smart pointer first.
  CDataType *pdt = FollowTypedefs(pdtDeclared);
  return pdt != nullptr ? static_cast<CDataType_Indirect *>(pdt)->dti_dtrElement.Resolve() : nullptr;
}

// pdtValue is the type that is tested, and pdtShown the one named in the message. The text starts
// in mid-sentence because vmPushArguments puts the argument's number and the function's name
// before it.
void CheckRelated(CDataType *pdtDeclared, CDataType *pdtValue, CDataType *pdtShown) {
  if (mdAreTypesRelated(InnerType(pdtDeclared), pdtValue)) return;
  excThrowF("is of type %1 and can't receive a %2 value - types are not related.", strFmt(TypeName(pdtDeclared), "q"),
            strFmt(TypeName(pdtShown), "q"));
}

// The object's most-derived type, as far as its type can tell.
CDataType *DynamicType(CDataType *pdt, void *pvObject) { return mdGetDynamicPointer(pdt, pvObject).mp_pdtType; }

// The declared type of a source argument (0 is the first).
CDataType *ArgumentType(CDataType_Function *pdtf, INDEX iSource) {
  // The declaration holds its arguments in reverse: of three, source argument 0 is at index 2.
  const INDEX ct = pdtf->dtfn_aargArguments.Count();
  return pdtf->dtfn_aargArguments[ct - 1 - iSource].arg_dtrType.ResolveOrThrow();
}

// The result type; null for a signature without one, which returns nothing.
CDataType *ResultType(CDataType_Function *pdtf) {
  // An empty reference means no result, but a named type that cannot be resolved throws.
  if (pdtf->dtfn_dtrReturn.IsEmpty()) return nullptr;
  return pdtf->dtfn_dtrReturn.ResolveOrThrow();
}
// Null has to be caught here, since Classify would call it unsupported rather than void.
EStackValue ClassifyResult(CDataType *pdtResult) { return pdtResult == nullptr ? SV_VOID : Classify(pdtResult); }
}  // namespace

// The relation works in both directions, so a value typed as the base is also accepted where a
// derived class is declared. A missing type is related to nothing.
BOOL mdAreTypesRelated(CDataType *pdtA, CDataType *pdtB) {
  if (pdtA == nullptr || pdtB == nullptr) return FALSE;
  return mdIsSameType(pdtA, pdtB) || CDataType::IsDerivedFrom(pdtA, pdtB) || CDataType::IsDerivedFrom(pdtB, pdtA);
}

// ---- pushing

void vmPushIndexAs(CDataType *pdtDeclared, INDEX i) {
  // Tests the declared name itself, before aliases are followed; an alias of IDENT gets the
  // general message at the end instead.
  if (HasName(pdtDeclared, "IDENT")) excThrowF("is an IDENT and can't receive an integer value.");
  const EStackValue sv = Classify(pdtDeclared);
  // On FALSE nothing has been pushed, so the other types can still be tried.
  if (PushInteger(sv, i)) return;
  // Beyond 2^24 a FLOAT cannot hold every integer: 16777217 arrives as 16777216.
  if (sv == SV_FLOAT) return vmPushValue(FLOAT(i));
  if (sv == SV_DOUBLE) return vmPushValue(DOUBLE(i));
  ThrowForType("is of type %1 and can't receive an integer value.", pdtDeclared);
}

// Fractions are cut off and the value is limited to the declared type's range. Unlike an integer,
// a float is not accepted for an enum.
void vmPushFloatAs(CDataType *pdtDeclared, FLOAT f) {
  switch (Classify(pdtDeclared)) {
    case SV_UBYTE: return vmPushValue(UBYTE(TruncateInto(f, 0, UCHAR_MAX)));
    case SV_SBYTE: return vmPushValue(SBYTE(TruncateInto(f, SCHAR_MIN, SCHAR_MAX)));
    case SV_UWORD: return vmPushValue(UWORD(TruncateInto(f, 0, USHRT_MAX)));
    case SV_SWORD: return vmPushValue(SWORD(TruncateInto(f, SHRT_MIN, SHRT_MAX)));
    case SV_ULONG: return vmPushValue(ULONG(TruncateInto(f, 0, UINT_MAX)));
    case SV_SLONG: return vmPushValue(SLONG(TruncateInto(f, INT_MIN, INT_MAX)));
    case SV_FLOAT: return vmPushValue(f);
    case SV_DOUBLE: return vmPushValue(DOUBLE(f));
    default: ThrowForType("is of type %1 and can't receive a float value.", pdtDeclared);
  }
}

// A raw pointer has no default and ends in the throw, while a handle or smart pointer gets null.
void vmPushDefaultValue(CDataType *pdtDeclared) {
  if (HasName(pdtDeclared, "IDENT")) return vmPushValue(IDENT());
  const EStackValue sv = Classify(pdtDeclared);
  switch (sv) {
    case SV_UBYTE:
    case SV_SBYTE:
    case SV_UWORD:
    case SV_SWORD:
    case SV_ULONG:
    case SV_SLONG:
    case SV_ENUM:
    case SV_FLOAT:
    case SV_DOUBLE:
    case SV_HANDLE:
    case SV_SMARTPOINTER:
      // Zero bits are 0, 0.0, the null handle and the null reference.
      return vmPushZeros(StackSize(sv, pdtDeclared));
    case SV_IDENT: return vmPushValue(IDENT());
    // A string cell must hold a constructed string even when empty, because vmPopArgument destroys
    // it.
    case SV_STRING: vmPushString(""); return;
    case SV_VECTOR: return vmPushValue(Vector3f{0.0f, 0.0f, 0.0f});
    // The default rotation is the identity; four zeros would not be a rotation.
    case SV_QUATERNION: return vmPushValue(MTH_IDENTITYQUAT);
    case SV_PLACEMENT: return vmPushValue(QuatVect{MTH_IDENTITYQUAT, {0.0f, 0.0f, 0.0f}});
    default: ThrowForType("is of type %1 and can't receive a default value.", pdtDeclared);
  }
}

void vmPushVariantAs(CDataType *pdtDeclared, const CVariant &vnt) {
  const EStackValue sv = Classify(pdtDeclared);
  // Comes before the validity test, so that a CVariant argument receives a void variant as it is
  // instead of a default.
  if (sv == SV_VARIANT) {
    vmPushNewObject<CVariant>(vnt);
    return;
  }
  // A void variant in the list counts as an argument that was not given.
  if (!vnt.IsValid()) return vmPushDefaultValue(pdtDeclared);
  const CVariantImp *pvi = vnt.vnt_pviVariantImp;
  // For integers, floats and strings the value's own kind selects the conversion, and the declared
  // type only decides whether it is possible.
  if (const CVariantImpINDEX *pviIndex = vntAsKind<CVariantImpINDEX>(pvi))
    return vmPushIndexAs(pdtDeclared, pviIndex->vi_iValue);
  if (const CVariantImpFLOAT *pviFloat = vntAsKind<CVariantImpFLOAT>(pvi))
    return vmPushFloatAs(pdtDeclared, pviFloat->vi_fValue);
  if (const CVariantImpString *pviString = vntAsKind<CVariantImpString>(pvi)) {
    if (sv == SV_STRING) {
      vmPushString(pviString->vi_strString.Text());
      return;
    }
    // A string is also accepted for an IDENT, which is made from its text.
    if (sv == SV_IDENT) return vmPushValue(IDENT::FromText(pviString->vi_strString));
    ThrowForType("is of type %1 and can't receive a string value.", pdtDeclared);
  }
  // From here the declared type decides for these three, and the variant's getter supplies the
  // value whatever kind it still has.
  if (sv == SV_VECTOR) return vmPushValue(vnt.GetVector());
  if (sv == SV_QUATERNION) return vmPushValue(vnt.GetQuaternion());
  if (sv == SV_PLACEMENT) return vmPushValue(vnt.GetPlacement());
  if (const CVariantImpHANDLE *pviHandle = vntAsKind<CVariantImpHANDLE>(pvi)) {
    if (sv != SV_HANDLE) ThrowForType("is of type %1 and can't receive a handle value.", pdtDeclared);
    const CMetaHandle &mh = pviHandle->vi_mh;
    // The handle is resolved so that the object's real class is tested, not just the type recorded
    // with the handle; the message names the recorded one.
    CheckRelated(pdtDeclared, DynamicType(mh.mh_pdtType, hdlHandleToPointer(mh.mh_ulHandle)), mh.mh_pdtType);
    // The handle itself travels, not the address found for the test.
    return vmPushValue(mh.mh_ulHandle);
  }
  if (const CVariantImpMetaPointer *pviPointer = vntAsKind<CVariantImpMetaPointer>(pvi)) {
    // Only the address is passed and vmPopArgument releases nothing for it, so the object has to
    // outlive the call.
    if (sv != SV_POINTER) ThrowForType("is of type %1 and can't receive a pointer value.", pdtDeclared);
    const CMetaPointer &mp = pviPointer->vi_mp;
    CheckRelated(pdtDeclared, DynamicType(mp.mp_pdtType, mp.mp_pvObject), mp.mp_pdtType);
    return vmPushPointer(mp.mp_pvObject);
  }
  if (const CVariantImpResourcePointer *pviResource = vntAsKind<CVariantImpResourcePointer>(pvi)) {
    if (sv != SV_SMARTPOINTER) ThrowForType("is of type %1 and can't receive a resource pointer.", pdtDeclared);
    CResource *prs = pviResource->GetResolved();
    // The null test keeps mdGetDataType from being called without an object.
    CDataType *pdtResource = prs != nullptr ? prs->mdGetDataType() : nullptr;
    CheckRelated(pdtDeclared, DynamicType(pdtResource, prs), pdtResource);
    // Check the room first: the reference goes with the pushed pointer.
    vmCheckRoom(VM_SLOT_SIZE);
    // This reference belongs to the stack cell and is given back by the Release in vmPopArgument.
    CSmartObject::AddRef(prs);
    // The cell must hold the CSmartObject address, since popping casts the untyped pointer back to
    // that class; the address of a derived class could differ.
    return vmPushPointer(static_cast<CSmartObject *>(prs));
  }
  ThrowForType("is of unknown type %1.", pdtDeclared);
}

// Works from the last source argument to the first, so that argument 0 ends nearest the top.
void vmPushArguments(CDataType_Function *pdtf, const CVariantList *pvlArguments) {
  const INDEX ctDeclared = pdtf->dtfn_aargArguments.Count();
  const char *strFunction = TypeName(pdtf);
  if (pvlArguments == nullptr) {
    // Without a list, only a function that declares no arguments can be called.
    if (ctDeclared == 0) return;
    excThrowF("Invalid argument array for generic function call on function %1.", strFmt(strFunction, "q"));
  }
  const INDEX ctGiven = pvlArguments->Count();
  // Too many values are an error, but too few are filled up with defaults.
  if (ctGiven > ctDeclared) {
    excThrowF("Function %1 takes %2 arguments, not %3.", strFmt(strFunction, "q"), ctDeclared, ctGiven);
  }
  // Raised only after a push has succeeded, so the argument that failed is not popped during
  // cleanup.
  INDEX ctPushed = 0;
  // Shared by both loops and still valid in the handler, where it names the failing argument,
  // counted from 0.
  INDEX iSource = ctDeclared - 1;
  try {
    // With three declared and one given, arguments 2 and 1 get defaults here, and the next loop
    // takes argument 0 from the list.
    for (; iSource >= ctGiven; iSource--, ctPushed++) vmPushDefaultValue(ArgumentType(pdtf, iSource));
    for (; iSource >= 0; iSource--, ctPushed++)
      vmPushVariantAs(ArgumentType(pdtf, iSource), pvlArguments->vl_avnt[iSource]);
  } catch (const CException &ex) {
    // The pushed arguments have to go before the throw below leaves the function.
    vmPopArguments(pdtf, ctPushed);
    excThrowF("Function argument %1 for function %2 %3", iSource, strFmt(strFunction, "q"), ex.GetMessage());
  } catch (...) {
    // Other exceptions get the same cleanup but pass on unchanged, without the argument's number.
    vmPopArguments(pdtf, ctPushed);
    throw;
  }
}

void vmPushResultSlot(CDataType_Function *pdtf) {
  CDataType *pdtResult = ResultType(pdtf);
  const EStackValue sv = ClassifyResult(pdtResult);
  // Variants and strings need a live object in the slot, because popping the result destroys it;
  // for other kinds zero bytes are enough.
  if (sv == SV_VARIANT) {
    vmPushNewObject<CVariant>();
  } else if (sv == SV_STRING) {
    vmPushString("");
  } else {
    // A void result pushes nothing, and an unsupported type still gets its registered size.
    vmPushZeros(StackSize(sv, pdtResult));
  }
}

// ---- popping

void vmPopArgument(CDataType *pdtDeclared) {
  const EStackValue sv = Classify(pdtDeclared);
  switch (sv) {
    // Strings, variants and smart pointers own something that must be given up; the other kinds
    // are just skipped by size.
    case SV_STRING: return vmPopDeleteString();
    case SV_VARIANT: return vmPopDeleteObject<CVariant>();
    case SV_SMARTPOINTER: CSmartObject::Release(static_cast<CSmartObject *>(vmPopPointer())); return;
    default: vmPop(StackSize(sv, pdtDeclared)); return;
  }
}

void vmPopArguments(CDataType_Function *pdtf, INDEX ctPushed) {
  const INDEX ctDeclared = pdtf->dtfn_aargArguments.Count();
  // Runs opposite to the pushing order: with two of three pushed, 2 and then 1, it pops 1 and then
  // 2.
  for (INDEX iSource = ctDeclared - ctPushed; iSource < ctDeclared; iSource++) {
    vmPopArgument(ArgumentType(pdtf, iSource));
  }
}

CVariant vmPopResultAsVariant(CDataType_Function *pdtf) {
  CDataType *pdtResult = ResultType(pdtf);
  switch (ClassifyResult(pdtResult)) {
    case SV_VOID: return CVariant();
    case SV_VARIANT: {
      // The result must be copied out before the pop destroys the object in the slot.
      CVariant vnt = vmObjectAt<CVariant>(_vm_slSP - VM_SLOT_SIZE);
      vmPopDeleteObject<CVariant>();
      return vnt;
    }
    case SV_STRING: {
      // As above, the text is taken while the string in the cell still exists.
      CVariant vnt = CVariant::FromString(CString(vmGetStringCellText(_vm_aubStack + _vm_slSP - VM_SLOT_SIZE)));
      vmPopDeleteString();
      return vnt;
    }
    // Bytes and words widen with their sign, also the unsigned ones.
    case SV_UBYTE:
    // A UBYTE of 200 therefore comes back as -56.
    case SV_SBYTE: return CVariant::FromIndex(vmPopValue<SBYTE>());
    case SV_UWORD:
    case SV_SWORD: return CVariant::FromIndex(vmPopValue<SWORD>());
    case SV_ULONG:
    case SV_SLONG:
    // A ULONG above 2147483647 comes back negative.
    case SV_ENUM: return CVariant::FromIndex(vmPopValue<SLONG>());
    case SV_FLOAT: return CVariant::FromFloat(vmPopValue<FLOAT>());
    // Variants carry single precision here, so a DOUBLE result is rounded.
    case SV_DOUBLE: return CVariant::FromFloat(FLOAT(vmPopValue<DOUBLE>()));
    case SV_VECTOR: {
      const Vector3f v = vmPopValue<Vector3f>();
      return CVariant::FromVector(v.x, v.y, v.z);
    }
    case SV_QUATERNION: {
      const Quaternion4f q = vmPopValue<Quaternion4f>();
      return CVariant::FromQuaternion(q.x, q.y, q.z, q.w);
    }
    case SV_PLACEMENT: return CVariant::FromPlacement(vmPopValue<QuatVect>());
    case SV_HANDLE: {
      CDataType *pdtTarget = InnerType(pdtResult);
      void *pvObject = hdlHandleToPointer(vmPopValue<ULONG>());
      // A null handle keeps the declared target type, so the variant still tells what it could
      // refer to.
      if (pvObject == nullptr) return CVariant::FromHandle(CMetaHandle(nullptr, pdtTarget));
      // A live object is recorded with its most-derived type instead of the declared one.
      return CVariant::FromHandle(CMetaHandle(pvObject, DynamicType(pdtTarget, pvObject)));
    }
    case SV_SMARTPOINTER: {
      CSmartObject *pso = static_cast<CSmartObject *>(vmPopPointer());
      // An object that is not a CResource becomes a null resource pointer through the
      // dynamic_cast.
      CVariant vnt = CVariant::FromResource(Ptr<CResource>(dynamic_cast<CResource *>(pso)));
      // Gives back the slot's reference, and only after the variant has been built from the
      // object.
      CSmartObject::Release(pso);
      return vnt;
    }
    default:
      // Raw pointers and unsupported types end here, after the function itself has already run.
      excThrowF("Function %1 returns the an unsupported result type (%2).", strFmt(TypeName(pdtf), "q"),
                strFmt(TypeName(pdtResult), "q"));
  }
}
