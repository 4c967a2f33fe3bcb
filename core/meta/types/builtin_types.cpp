/*
 * Builds the descriptions of the core's built-in types and enters them in the type registry.
 * mdRegisterBuiltInTypes drives it once, in a fixed order: later steps look up or point to records
 * that earlier ones made, as the point classes do with SLONG. The helpers create a record with
 * NewType, attach a table of operations from ValueFunctions where the type has some, and register
 * it. RegisterAs also ties the record to its C++ type, while aliases, "CString&", "void*" and
 * "Unknown" go to the registry by name alone.
 */
#include "core/meta/types/builtin_types.h"

#include "core/memory/memory.h"
#include "core/meta/types/builtin_records.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/generic_operations.h"
#include "core/meta/files/meta_binary_writer_file.h"
#include "core/meta/files/meta_loader_builtin.h"
#include "core/meta/types/target_platforms.h"
#include "core/meta/types/trans_string.h"
#include "core/meta/types/type_glue.h"
#include "core/meta/types/type_registry.h"
#include "core/objects/smart_object.h"
#include "core/resources/resource_types.h"

namespace {
using QuorvelEngine::MetaGlue;

// Both stay null until RegisterVoidAndUnknown has run, and so do the results of mdGetVoidType and
// mdGetUnknownType.
CDataType *md_pdtVoid = nullptr;
CDataType *md_pdtUnknown = nullptr;

template <class R, class... Args> R *NewType(const Args &...args) { return new (mdGetType<R>()) R(args...); }

// Registers the record as the type of the C++ type T.
template <class T> CDataType *RegisterAs(CDataType *pdt) {
  // This assignment is what links T to its record; a second RegisterAs for the same T would
  // replace the link.
  md_pdtTypeOf<T> = pdt;
  mdRegisterDataType(pdt);
  return pdt;
}

// The operations of a value type that the mask asks for, charged to the type
// or to none.
template <class T, bool CHARGED = true> CDataTypeFunctions *ValueFunctions(ULONG ulMask) {
  typedef MetaGlue<T, CHARGED> Glue;
  // The mask can select five operations at most, so a zeroed entry is left at the end to close the
  // list, like the {0, nullptr} row in RegisterObjectClasses. For MDF_NEW | MDF_DELETE, entries 0
  // and 1 are filled and 2 to 5 stay zero. A sixth operation here needs a larger array.
  MetaFunctionEntry amfe[6] = {};
  INDEX ct = 0;
  if (ulMask & MDF_NEW) amfe[ct++] = mdOperation<MDF_NEW>(&Glue::New);
  if (ulMask & MDF_DELETE) amfe[ct++] = mdOperation<MDF_DELETE>(&Glue::Delete);
  // Decided at compile time, so that Glue::Assign is not named for a T that cannot be assigned.
  // For such a type MDF_ASSIGN in the mask is passed over without an error.
  if constexpr (std::is_copy_assignable_v<T>) {
    if (ulMask & MDF_ASSIGN) amfe[ct++] = mdOperation<MDF_ASSIGN>(&Glue::Assign);
  }
  if (ulMask & MDF_CONSTRUCT) amfe[ct++] = mdOperation<MDF_CONSTRUCT>(&Glue::Construct);
  if (ulMask & MDF_DESTRUCT) amfe[ct++] = mdOperation<MDF_DESTRUCT>(&Glue::Destruct);
  return mdMakeFunctions(amfe);
}

template <class T> void ClearValue(CDataType *, void *pv) { static_cast<T *>(pv)->Clear(); }

// The descriptions of the type system's own records: opaque simple types.
template <class T> void RegisterRecordType(const char *strName) {
  // Only the name and the size are described; with a null function table the record carries no
  // operations.
  RegisterAs<T>(
      NewType<CDataType_Simple>(strName, 1, static_cast<CDataTypeFunctions *>(nullptr), 0UL, SLONG(sizeof(T))));
}

template <class T, bool CHARGED = true> void RegisterNumber(const char *strName, ULONG ulOps) {
  RegisterAs<T>(
      NewType<CDataType_Simple>(strName, 1, ValueFunctions<T, CHARGED>(ulOps), ULONG(DTF_PLAIN), SLONG(sizeof(T))));
}

void RegisterAlias(const char *strName, CDataType *pdtAliased) {
  // An alias gets a record of its own that refers to the target, so "INDEX" leads to the SLONG
  // record. The target must already be registered, because its pointer is taken now.
  mdRegisterDataType(NewType<CDataType_Typedef>(strName, 1, static_cast<CDataTypeFunctions *>(nullptr), 0UL,
                                                CDataTypeRef(pdtAliased)));
}

// Classes built here carry function flags 0 unless their row says otherwise.
CDataType_Struct *NewClass(const char *strName, CDataTypeFunctions *pdtf, SLONG slSize, CDataType *pdtBase,
                           ULONG ulFunctionFlags) {
  CDataType_Struct *pdts = NewType<CDataType_Struct>(strName, 1, pdtf, 0UL, slSize, CDataTypeRef(pdtBase));
  // These flags are independent of the operations in pdtf: CTransString has a full table and still
  // passes 0. A null pdtBase means the class has no base.
  pdts->dts_ulFunctionFlags = ulFunctionFlags;
  return pdts;
}

void RegisterRecordTypes(void) {
  RegisterRecordType<CDataType>("CDataType");
  RegisterRecordType<CDataType_Simple>("CDataType_Simple");
  RegisterRecordType<CDataType_ValueField>("CDataType_ValueField");
  RegisterRecordType<CDataType_Pointer>("CDataType_Pointer");
  RegisterRecordType<CDataType_Reference>("CDataType_Reference");
  RegisterRecordType<CDataType_Array>("CDataType_Array");
  RegisterRecordType<CDataType_Function>("CDataType_Function");
  RegisterRecordType<CDataType_Struct>("CDataType_Struct");
  RegisterRecordType<CDataType_CStaticArray>("CDataType_CStaticArray");
  RegisterRecordType<CDataType_CStaticStackArray>("CDataType_CStaticStackArray");
  RegisterRecordType<CDataType_CDynamicContainer>("CDataType_CDynamicContainer");
  RegisterRecordType<CDataType_Void>("CDataType_Void");
  RegisterRecordType<CDataType_Unknown>("CDataType_Unknown");
  RegisterRecordType<CDataType_SmartPointer>("CDataType_SmartPointer");
  RegisterRecordType<CDataType_Handle>("CDataType_Handle");
  RegisterRecordType<CDataType_Typedef>("CDataType_Typedef");
  RegisterRecordType<CDataType_ScriptState>("CDataType_ScriptState");
  RegisterRecordType<CDataType_ScriptLatent>("CDataType_ScriptLatent");
  RegisterRecordType<CDataTypeFunctions>("CDataTypeFunctions");
  RegisterRecordType<CDataType_ValueFieldEntry>("CDataType_ValueFieldEntry");
  RegisterRecordType<CDataType_FunctionArgument>("CDataType_FunctionArgument");
  RegisterRecordType<CDataType_Hint>("CDataType_Hint");
  RegisterRecordType<CDataType_StructMember>("CDataType_StructMember");
}

void RegisterStringTypes(void) {
  CDataTypeFunctions *pdtfString =
      ValueFunctions<CString>(MDF_NEW | MDF_DELETE | MDF_ASSIGN | MDF_CONSTRUCT | MDF_DESTRUCT);
  // Clear is not one of the operations that ValueFunctions can be asked for, so it is set on the
  // finished table.
  pdtfString->Set<MDS_CLEAR>(&ClearValue<CString>);
  CDataType *pdtString =
      RegisterAs<CString>(NewType<CDataType_Simple>("CString", 1, pdtfString, 0UL, SLONG(sizeof(CString))));
  // String buffers are charged to the string type from now on.
  strSetStringDataType(pdtString);
  mdRegisterDataType(NewType<CDataType_Reference>("CString&", 1, static_cast<CDataTypeFunctions *>(nullptr), 0UL,
                                                  CDataTypeRef(pdtString)));

  CDataTypeFunctions *pdtfTrans =
      ValueFunctions<CTransString>(MDF_NEW | MDF_DELETE | MDF_ASSIGN | MDF_CONSTRUCT | MDF_DESTRUCT);
  pdtfTrans->Set<MDS_CLEAR>(&ClearValue<CTransString>);
  CDataType_Struct *pdtsTrans = NewClass("CTransString", pdtfTrans, SLONG(sizeof(CTransString)), nullptr, 0);
  // Both members refer to the CString record made above, which is why the two string types are
  // registered together and in this order.
  pdtsTrans->AddMember(CDataTypeRef(pdtString), "ts_strHeader", "1", SLONG(offsetof(CTransString, ts_strHeader)), 0);
  pdtsTrans->AddMember(CDataTypeRef(pdtString), "ts_strValue", "2", SLONG(offsetof(CTransString, ts_strValue)),
                       SMF_SHOWOWNERNAME, "String");
  RegisterAs<CTransString>(pdtsTrans);
}

void RegisterNumbers(void) {
  // The second template argument decides whether the operations are charged to the type; CHAR,
  // UQUAD and SQUAD pass false and are charged to none.
  RegisterNumber<CHAR, false>("CHAR", MDF_NEW | MDF_DELETE);
  RegisterNumber<UBYTE>("UBYTE", MDF_NEW | MDF_DELETE);
  RegisterNumber<SBYTE>("SBYTE", MDF_NEW | MDF_DELETE);
  RegisterNumber<UWORD>("UWORD", MDF_NEW | MDF_DELETE);
  RegisterNumber<SWORD>("SWORD", MDF_NEW | MDF_DELETE);
  RegisterNumber<ULONG>("ULONG", MDF_NEW | MDF_DELETE);
  RegisterNumber<SLONG>("SLONG", MDF_NEW | MDF_DELETE);
  RegisterNumber<UQUAD, false>("UQUAD", MDF_NEW | MDF_DELETE);
  RegisterNumber<SQUAD, false>("SQUAD", MDF_NEW | MDF_DELETE);
  RegisterNumber<FLOAT>("FLOAT", MDF_NEW | MDF_DELETE);
  RegisterNumber<DOUBLE>("DOUBLE", MDF_NEW | MDF_DELETE);
  // The aliases must follow the numbers they name, since mdGetType is evaluated here and not when
  // the alias is used.
  RegisterAlias("INDEX", mdGetType<SLONG>());
  // Unlike the numbers, IDENT is registered without DTF_PLAIN and with construct and destruct
  // operations.
  RegisterAs<IDENT>(
      NewType<CDataType_Simple>("IDENT", 1, ValueFunctions<IDENT>(MDF_NEW | MDF_DELETE | MDF_CONSTRUCT | MDF_DESTRUCT),
                                0UL, SLONG(sizeof(IDENT))));
  RegisterAlias("PIX", mdGetType<SLONG>());
  RegisterAlias("BOOL", mdGetType<SLONG>());
  RegisterAlias("COLOR", mdGetType<ULONG>());
}

void RegisterVoidAndUnknown(void) {
  md_pdtVoid = RegisterAs<void>(NewType<CDataType_Void>("void"));
  mdRegisterDataType(NewType<CDataType_Pointer>("void*", 1, static_cast<CDataTypeFunctions *>(nullptr), 0UL,
                                                CDataTypeRef(md_pdtVoid)));
  // Unknown has no C++ type to stand for, so its pointer is kept in a variable instead of being
  // tied to a type by RegisterAs.
  md_pdtUnknown = NewType<CDataType_Unknown>("Unknown");
  mdRegisterDataType(md_pdtUnknown);
  // Untyped memory is charged to "Unknown" from now on.
  memSetUnknownType(md_pdtUnknown);
}

// T must consist of SLONG members only, named in astrMembers in their declared order, because
// offsets are computed from the index and not taken from the class. In ZVRect, rc_slRight has
// index 2 and so lands at 2 * sizeof(SLONG), after rc_slLeft and rc_slTop. ctMembers may not
// exceed 4, the length of astrIDs.
template <class T> void RegisterPointClass(const char *strName, const char *const *astrMembers, INDEX ctMembers) {
  CDataType_Struct *pdts = NewClass(strName, ValueFunctions<T>(MDF_NEW), SLONG(sizeof(T)), nullptr, 0);
  static const char *const astrIDs[] = {"1", "2", "3", "4"};
  for (INDEX i = 0; i < ctMembers; i++) {
    pdts->AddMember(CDataTypeRef(mdGetType<SLONG>()), astrMembers[i], astrIDs[i], SLONG(i * sizeof(SLONG)), 0);
  }
  RegisterAs<T>(pdts);
}

void RegisterObjectClasses(void) {
  static const MetaFunctionEntry amfeObject[] = {
      mdOperation<MDF_DELETE>(&mdDeleteObjectGeneric),
      mdOperation<MDF_DYNAMICPOINTER>(&mdGetObjectDynamicPointer),
      {0, nullptr},
  };
  // CObject and CSmartObject share this one table, so a change to it affects both. The flags
  // passed to NewClass name the same two operations as the rows above and have to be kept in step
  // with them.
  CDataTypeFunctions *pdtfObject = mdMakeFunctions(amfeObject);
  CDataType *pdtObject = RegisterAs<CObject>(
      NewClass("CObject", pdtfObject, SLONG(sizeof(CObject)), nullptr, MDF_DELETE | MDF_DYNAMICPOINTER));
  // The base is given as a record pointer, so CObject has to be registered first.
  RegisterAs<CSmartObject>(
      NewClass("CSmartObject", pdtfObject, SLONG(sizeof(CSmartObject)), pdtObject, MDF_DELETE | MDF_DYNAMICPOINTER));
}

void RegisterEPlatform(void) {
  CDataType_ValueField *pdtvf = NewType<CDataType_ValueField>(
      "EPlatform", 0, static_cast<CDataTypeFunctions *>(nullptr), 0UL, SLONG(sizeof(EPlatform)), 1UL);
  // The blank rows count as entries: they make PLA_PC the third and PLA_XBOX the fourth, and
  // removing one would shift those after it.
  pdtvf->AddEntry(0, "", "");
  pdtvf->AddEntry(0, "", "");
  pdtvf->AddEntry(PLA_PC, "PLA_PC", "PC");
  pdtvf->AddEntry(PLA_XBOX, "PLA_XBOX", "Xbox");
  pdtvf->AddEntry(0, "", "");
  RegisterAs<EPlatform>(pdtvf);
}
}  // namespace

CDataType *mdGetVoidType(void) { return md_pdtVoid; }
CDataType *mdGetUnknownType(void) { return md_pdtUnknown; }

void mdRegisterBuiltInTypes(void) {
  static BOOL bRegistered = FALSE;
  if (bRegistered) return;
  // Set before the work starts, so a call that comes back here during registration returns at once
  // instead of registering everything twice. Such a caller finds only the types registered so far.
  bRegistered = TRUE;

  RegisterRecordTypes();
  RegisterStringTypes();
  // Has to come before the point and rectangle classes, whose members take the SLONG record.
  RegisterNumbers();
  RegisterVoidAndUnknown();
  static const char *const astrPoint[] = {"pt_slX", "pt_slY"};
  RegisterPointClass<ZVPoint>("ZVPoint", astrPoint, 2);
  resRegisterResourceFileTypes();
  RegisterObjectClasses();
  resRegisterResourceType();
  static const char *const astrRect[] = {"rc_slLeft", "rc_slTop", "rc_slRight", "rc_slBottom"};
  RegisterPointClass<ZVRect>("ZVRect", astrRect, 4);
  // No destruct operation is asked for: the class holds one plain pointer and has nothing to run
  // on destruction.
  RegisterAs<CTypePtr>(NewClass("CTypePtr",
                                ValueFunctions<CTypePtr, false>(MDF_NEW | MDF_DELETE | MDF_CONSTRUCT | MDF_ASSIGN),
                                SLONG(sizeof(CTypePtr)), nullptr, 0));
  RegisterAs<CMetaHandle>(NewClass("CMetaHandle",
                                   ValueFunctions<CMetaHandle>(MDF_NEW | MDF_DELETE | MDF_ASSIGN | MDF_CONSTRUCT),
                                   SLONG(sizeof(CMetaHandle)), nullptr, 0));
  RegisterEPlatform();
  // Stored and measured the same from the start, not only after the first
  // write or read.
  mdInstallBuiltInWriteOperations();
  mdInstallBuiltInReadOperations();
}
