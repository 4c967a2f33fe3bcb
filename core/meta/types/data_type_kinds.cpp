/*
 * Constructs the records of the different kinds of type, fixing the value size where the kind
 * alone decides it and otherwise taking it from the caller. Pointers, containers, handles and
 * aliases share one base that stores the type they are built on, as a reference that may still be
 * unresolved. Entries and members are appended after construction, while array dimensions are
 * copied during it. The lookup at the end goes from a type name through the registry to an
 * enumeration's entries.
 */
#include "core/meta/types/data_type_kinds.h"

#include "core/containers/dynamic_container.h"
#include "core/memory/memory.h"
#include "core/meta/types/data_type_functions.h"
#include "core/meta/types/type_registry.h"
#include "core/threads/mutex.h"

namespace {
// Sizes of values of the kinds that hold a pointer, a weak handle or a
// container header.
const SLONG _slPointerSize = SLONG(sizeof(void *));
const SLONG _slHandleSize = SLONG(sizeof(ULONG));
// The element type named here serves only to take the size. Each record of the kind gets this one
// value whatever its real element, so the header's size must not depend on the element type.
const SLONG _slStaticArraySize = SLONG(sizeof(CStaticArray<void *>));
const SLONG _slStackArraySize = SLONG(sizeof(CStaticStackArray<void *>));
const SLONG _slContainerSize = SLONG(sizeof(CDynamicContainer<CObject>));
}  // namespace

// A 4-byte type is swapped as one group of 4 bytes. A type made of smaller units needs
// dtsi_slEndianUnit changed after construction.
CDataType_Simple::CDataType_Simple(const char *strName, SLONG slVersion, CDataTypeFunctions *pdtf, ULONG ulFlags,
                                   SLONG slSize)
    : CDataType(DTT_SIMPLE, strName, slVersion, pdtf, ulFlags, slSize), dtsi_slEndianUnit(slSize) {}

CDataType_ValueField::CDataType_ValueField(const char *strName, SLONG slVersion, CDataTypeFunctions *pdtf,
                                           ULONG ulFlags, SLONG slSize, ULONG ulFlagSet)
    : CDataType(DTT_VALUEFIELD, strName, slVersion, pdtf, ulFlags, slSize), dtvf_ulFlagSet(ulFlagSet) {}

void CDataType_ValueField::AddEntry(SLONG slValue, const char *strName, const char *strDescription) {
  const INDEX ct = dtvf_avfeEntries.Count();
  // The new entry sits at the old count, so declaration order is kept. Equal values are not
  // rejected; mdGetValueFieldName then returns the earlier one.
  dtvf_avfeEntries.Resize(ct + 1);
  CDataType_ValueFieldEntry &vfe = dtvf_avfeEntries[ct];
  vfe.vfe_slValue = slValue;
  vfe.vfe_strName = strName;
  vfe.vfe_strDescription = strDescription;
}

CDataType_Indirect::CDataType_Indirect(SLONG slKind, const char *strName, SLONG slVersion, CDataTypeFunctions *pdtf,
                                       ULONG ulFlags, SLONG slSize, const CDataTypeRef &dtrElement)
    : CDataType(slKind, strName, slVersion, pdtf, ulFlags, slSize), dti_dtrElement(dtrElement) {}

CDataType_Pointer::CDataType_Pointer(const char *strName, SLONG slVersion, CDataTypeFunctions *pdtf, ULONG ulFlags,
                                     const CDataTypeRef &dtrPointee)
    : CDataType_Indirect(DTT_POINTER, strName, slVersion, pdtf, ulFlags, _slPointerSize, dtrPointee) {}

CDataType_Reference::CDataType_Reference(const char *strName, SLONG slVersion, CDataTypeFunctions *pdtf, ULONG ulFlags,
                                         const CDataTypeRef &dtrReferee)
    : CDataType_Indirect(DTT_REFERENCE, strName, slVersion, pdtf, ulFlags, _slPointerSize, dtrReferee) {}

CDataType_Array::CDataType_Array(const char *strName, SLONG slVersion, CDataTypeFunctions *pdtf, ULONG ulFlags,
                                 SLONG slSize, const CDataTypeRef &dtrElement, INDEX ctDimensions,
                                 const SLONG *aslDimensions)
    : CDataType_Indirect(DTT_ARRAY, strName, slVersion, pdtf, ulFlags, slSize, dtrElement) {
  // The field initialisers have already made the array pointer null, so the release step in
  // SetDimensions finds nothing to free. The size comes from the caller and is not checked against
  // these dimensions.
  SetDimensions(ctDimensions, aslDimensions);
}

// A count of 0 runs only the release part and returns before the null array could be read.
CDataType_Array::~CDataType_Array() { SetDimensions(0, nullptr); }

void CDataType_Array::SetDimensions(INDEX ctDimensions, const SLONG *aslDimensions) {
  // The old block goes before the new values are copied, so aslDimensions must not be this
  // record's own array.
  if (dta_aslDimensions != nullptr) {
    memAccountFreeArray(dta_aslDimensions, mdGetType<SLONG>());
    memFreeArray(dta_aslDimensions);
  }
  // Both fields are reset before the early return and the allocation, so neither path can leave a
  // pointer to the freed block or a stale count.
  dta_aslDimensions = nullptr;
  dta_ctDimensions = 0;
  if (ctDimensions <= 0) return;
  dta_aslDimensions =
      static_cast<SLONG *>(memAllocateArray(sizeof(SLONG) * size_t(ctDimensions), ctDimensions, mdGetType<SLONG>()));
  for (INDEX i = 0; i < ctDimensions; i++) dta_aslDimensions[i] = aslDimensions[i];
  dta_ctDimensions = ctDimensions;
}

CDataType_CStaticArray::CDataType_CStaticArray(const char *strName, SLONG slVersion, CDataTypeFunctions *pdtf,
                                               ULONG ulFlags, const CDataTypeRef &dtrElement)
    : CDataType_Indirect(DTT_STATICARRAY, strName, slVersion, pdtf, ulFlags, _slStaticArraySize, dtrElement) {}

CDataType_CStaticStackArray::CDataType_CStaticStackArray(const char *strName, SLONG slVersion, CDataTypeFunctions *pdtf,
                                                         ULONG ulFlags, const CDataTypeRef &dtrElement)
    : CDataType_Indirect(DTT_STATICSTACKARRAY, strName, slVersion, pdtf, ulFlags, _slStackArraySize, dtrElement) {}

CDataType_CDynamicContainer::CDataType_CDynamicContainer(const char *strName, SLONG slVersion, CDataTypeFunctions *pdtf,
                                                         ULONG ulFlags, const CDataTypeRef &dtrElement)
    : CDataType_Indirect(DTT_DYNAMICCONTAINER, strName, slVersion, pdtf, ulFlags, _slContainerSize, dtrElement) {}

CDataType_SmartPointer::CDataType_SmartPointer(const char *strName, SLONG slVersion, CDataTypeFunctions *pdtf,
                                               ULONG ulFlags, const CDataTypeRef &dtrTarget)
    : CDataType_Indirect(DTT_SMARTPOINTER, strName, slVersion, pdtf, ulFlags, _slPointerSize, dtrTarget) {}

CDataType_Handle::CDataType_Handle(const char *strName, SLONG slVersion, CDataTypeFunctions *pdtf, ULONG ulFlags,
                                   const CDataTypeRef &dtrTarget)
    : CDataType_Indirect(DTT_HANDLE, strName, slVersion, pdtf, ulFlags, _slHandleSize, dtrTarget) {}

CDataType_Typedef::CDataType_Typedef(const char *strName, SLONG slVersion, CDataTypeFunctions *pdtf, ULONG ulFlags,
                                     const CDataTypeRef &dtrAliased)
    : CDataType_Indirect(DTT_TYPEDEF, strName, slVersion, pdtf, ulFlags, 4, dtrAliased) {
  // The size is taken once, here: an alias of a known 16-byte type gets 16, while one made before
  // its target is registered keeps 4 even after the target appears. Resolving fills in the
  // caller's reference; dti_dtrElement was copied earlier, so if it was unresolved then it does
  // its own lookup later.
  const CDataType *pdtAliased = dtrAliased.Resolve();
  if (pdtAliased != nullptr) dt_slSize = pdtAliased->dt_slSize;
}

CDataType_Struct::CDataType_Struct(void) : CDataType(DTT_STRUCT) { dt_slVersion = 1; }

CDataType_Struct::CDataType_Struct(const char *strName, SLONG slVersion, CDataTypeFunctions *pdtf, ULONG ulFlags,
                                   SLONG slSize, const CDataTypeRef &dtrBase)
    : CDataType(DTT_STRUCT, strName, slVersion, nullptr, ulFlags, slSize), dts_dtrBase(dtrBase) {
  // The base constructor was given a null table so that the table enters through SetFunctions,
  // which sets dts_ulFunctionFlags along with it.
  SetFunctions(pdtf);
}

CString CDataType_Struct::GetHint(const char *strKey) const {
  // An empty key is turned away here so that it cannot match a hint stored with an empty key.
  if (strKey == nullptr || strKey[0] == 0) return CString();
  for (INDEX i = 0; i < dts_ahntHints.Count(); i++) {
    // With two hints of the same key, only the earlier is found. An empty result may also mean a
    // matching hint whose value is empty.
    if (dts_ahntHints[i].hnt_strKey.EqualsText(strKey)) return dts_ahntHints[i].hnt_strValue;
  }
  return CString();
}

CDataType_StructMember &CDataType_Struct::AddMember(const CDataTypeRef &dtrType, const char *strName, const char *strID,
                                                    SLONG slOffset, ULONG ulFlags, const char *strCaption) {
  const INDEX ct = dts_asmMembers.Count();
  dts_asmMembers.Resize(ct + 1);
  CDataType_StructMember &sm = dts_asmMembers[ct];
  sm.sm_dtrType = dtrType;
  sm.sm_idName = IDENT::FromText(strName);
  sm.sm_idID = IDENT::FromText(strID);
  sm.sm_idCaption = IDENT::FromText(strCaption);
  sm.sm_slOffset = slOffset;
  sm.sm_ulFlags = ulFlags;
  // The reference points into the member array, so finish setting the remaining fields before
  // adding another member, which resizes that array.
  return sm;
}

void CDataType_Struct::SetFunctions(CDataTypeFunctions *pdtf) {
  dt_pdtfFunctions = pdtf;
  // The flags are a snapshot. A slot filled in the table afterwards does not show in them until
  // this is called again.
  dts_ulFunctionFlags = pdtf != nullptr ? pdtf->GetFlags() : 0;
}

CDataType_Function::CDataType_Function(const char *strName, SLONG slVersion, CDataTypeFunctions *pdtf, ULONG ulFlags,
                                       const CDataTypeRef &dtrOwner, const CDataTypeRef &dtrReturn)
    : CDataType(DTT_FUNCTION, strName, slVersion, pdtf, ulFlags, 0),
      dtfn_dtrOwner(dtrOwner),
      dtfn_dtrReturn(dtrReturn) {}

CDataType_Void::CDataType_Void(const char *strName) : CDataType(DTT_VOID, strName, 1, nullptr, 0, 0) {}

CDataType_Unknown::CDataType_Unknown(const char *strName) : CDataType(DTT_UNKNOWN, strName, 1, nullptr, 0, 0) {}

CString mdGetValueFieldName(IDENT idType, SLONG slValue) {
  const CDataType *pdt;
  {
    // The lock covers only the registry search and is released at the end of this block. The scan
    // below runs without it, so the record must stay alive and its entries unchanged meanwhile.
    CMutexLocker ml(&mdGetTypeRegistryMutex(), TRUE);
    pdt = mdFindDataType(idType);
  }
  // The kind is checked before the cast because only an enumeration record has entries. Aliases
  // are not followed, so the name of an alias to an enumeration gives the empty text.
  if (pdt == nullptr || pdt->dt_slKind != DTT_VALUEFIELD) return CString();
  const CDataType_ValueField &dtvf = static_cast<const CDataType_ValueField &>(*pdt);
  for (INDEX i = 0; i < dtvf.dtvf_avfeEntries.Count(); i++) {
    // Values are compared whole, also for bit flags: 3 is not split into 1 and 2 but needs an
    // entry of exactly 3.
    if (dtvf.dtvf_avfeEntries[i].vfe_slValue == slValue) return dtvf.dtvf_avfeEntries[i].vfe_strName;
  }
  return CString();
}
