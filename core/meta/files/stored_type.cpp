/*
 * Rebuilds the data types that a metadata file describes and ties them to the program's own types.
 * mdReadTypeRecord reads one record, links it by name and puts it in the loader's type table, with
 * the types it is built on still held as table indices. Once the records are in,
 * mdResolveStoredTypes turns those indices into pointers and refuses types built on themselves.
 * The size estimate and the walks over elements and aliases follow these pointers, so for stored
 * types they give useful answers only after that step. The reader and the table are those of the
 * current read, reached through global functions.
 */
#include "core/meta/files/stored_type.h"

#include "core/format/print.h"
#include "core/meta/types/builtin_records.h"
#include "core/meta/types/data_type_functions.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/files/file_settings.h"
#include "core/meta/files/meta_loader.h"
#include "core/meta/types/meta_pointer.h"
#include "core/meta/files/meta_reader.h"
#include "core/meta/types/trans_string.h"
#include "core/meta/types/type_registry.h"

namespace {
constexpr SLONG CT_MAX_MEMBERS = 64000;
// Deeper nesting than this is not followed when sizes are estimated.
constexpr INDEX CT_MAX_SIZE_DEPTH = 32;

template <class R> R *NewStored(void) {
  R *pdt = new (mdGetType<R>()) R();
  // Replaces whatever flags the constructor set. DTF_STORED is what makes mdGetCurrentType go to
  // the twin instead of returning the type itself.
  pdt->dt_ulFlags = DTF_STORED;
  return pdt;
}

// Makes an empty record of the class that fits the kind, or null for a kind that has none.
// mdReadTypeRecord tells the null kinds it accepts (reference, function, void) from those it
// refuses.
CDataType *NewStoredOfKind(SLONG slKind) {
  switch (DataTypeKind(slKind)) {
    case DTT_SIMPLE: return NewStored<CDataType_Simple>();
    case DTT_VALUEFIELD: return NewStored<CDataType_ValueField>();
    case DTT_POINTER: return NewStored<CDataType_Pointer>();
    case DTT_ARRAY: return NewStored<CDataType_Array>();
    case DTT_STRUCT: return NewStored<CDataType_Struct>();
    case DTT_STATICARRAY: return NewStored<CDataType_CStaticArray>();
    case DTT_STATICSTACKARRAY: return NewStored<CDataType_CStaticStackArray>();
    case DTT_DYNAMICCONTAINER: return NewStored<CDataType_CDynamicContainer>();
    case DTT_SMARTPOINTER: return NewStored<CDataType_SmartPointer>();
    case DTT_HANDLE: return NewStored<CDataType_Handle>();
    case DTT_TYPEDEF: return NewStored<CDataType_Typedef>();
    case DTT_NONE:
    case DTT_REFERENCE:
    case DTT_FUNCTION:
    case DTT_VOID:
    case DTT_SCRIPTSTATE:
    case DTT_SCRIPTLATENT:
    case DTT_UNKNOWN: return nullptr;
  }
  // Reached by a number from the file that matches no case above.
  return nullptr;
}

// TRUE for the kinds whose objects are cast to CDataType_Indirect here. mdGetElementType and
// mdResolveStoredTypes both rely on it before that cast, so a kind may be listed only if its class
// derives from that one.
BOOL IsIndirectKind(SLONG slKind) {
  switch (DataTypeKind(slKind)) {
    case DTT_POINTER:
    case DTT_REFERENCE:
    case DTT_ARRAY:
    case DTT_STATICARRAY:
    case DTT_STATICSTACKARRAY:
    case DTT_DYNAMICCONTAINER:
    case DTT_SMARTPOINTER:
    case DTT_HANDLE:
    case DTT_TYPEDEF: return TRUE;
    case DTT_NONE:
    case DTT_SIMPLE:
    case DTT_VALUEFIELD:
    case DTT_STRUCT:
    case DTT_FUNCTION:
    case DTT_VOID:
    case DTT_SCRIPTSTATE:
    case DTT_SCRIPTLATENT:
    case DTT_UNKNOWN: return FALSE;
  }
  return FALSE;
}

// Kinds whose values hold values of their element type, so that the element
// must be described by the file.
BOOL HoldsElementValues(SLONG slKind) {
  // Pointers, handles and dynamic containers are left out because they store object indices: their
  // values can be consumed without knowing the target's layout.
  return slKind == DTT_ARRAY || slKind == DTT_STATICARRAY || slKind == DTT_STATICSTACKARRAY || slKind == DTT_TYPEDEF;
}

CDataType *ResolveIndex(SLONG slIndex) { return mdGetLoaderType(slIndex); }

// A type whose values the file holds must be described by the file: only then
// is its stored layout known.
CDataType *ResolveValueType(SLONG slIndex, CDataType *pdtUser) {
  // Fails the read when the entry is empty or is the program's own type. Callers use the result
  // without a null check.
  CDataType *pdt = mdGetLoaderType(slIndex);
  if (pdt == nullptr || mdIsCurrentLoaderType(slIndex)) {
    mdGetCurrentMetaReader().ErrorF("Type '%1' is built on an undescribed type", pdtUser->dt_idName.GetText());
  }
  return pdt;
}

// The minimum stored sizes of the built-in types that read themselves.
SLONG BuiltInStoredSize(CDataType *pdtCurrent) {
  if (pdtCurrent == mdGetType<CTransString>()) return 12;
  if (pdtCurrent == mdGetType<CString>() || pdtCurrent == mdGetType<IDENT>() || pdtCurrent == mdGetType<SLONG>() ||
      pdtCurrent == mdGetType<ULONG>() || pdtCurrent == mdGetType<CTypePtr>() ||
      pdtCurrent == mdGetType<CMetaHandle>()) {
    return 4;
  }
  // Zero means that nothing is known. An estimate that is too low only weakens the count checks
  // made with it, while one too high would refuse a good file.
  return 0;
}

// Adds up a lower bound by walking elements, bases and members. The depth limit is needed even
// after types are resolved, because the ring check there follows only bases and aliases, not a
// structure that contains itself through a member.
SQUAD MinimumSize(CDataType *pdt, INDEX iDepth) {
  if (pdt == nullptr || iDepth > CT_MAX_SIZE_DEPTH) return 0;
  // A type with a read operation of its own decides what it consumes, so its described fields say
  // nothing about its size. The twin is asked because the built-in types are compared by the
  // program's own type objects.
  if (pdt->dt_pdtfFunctions != nullptr && pdt->dt_pdtfFunctions->Get<MDS_READ>() != nullptr) {
    return BuiltInStoredSize(pdt->dt_pdtTwin);
  }
  switch (pdt->dt_slKind) {
    case DTT_SIMPLE:
    case DTT_VALUEFIELD: return pdt->dt_slSize > 0 ? pdt->dt_slSize : 0;
    case DTT_POINTER:
    case DTT_HANDLE:
    case DTT_SMARTPOINTER: return 4;
    case DTT_STATICARRAY:
    case DTT_STATICSTACKARRAY:
    case DTT_DYNAMICCONTAINER: return 8;
    case DTT_TYPEDEF: return MinimumSize(mdGetElementType(pdt), iDepth + 1);
    case DTT_ARRAY: {
      // Only a single positive dimension counts: 1000 elements of at least 4 bytes give 4000. Any
      // other shape gives 0.
      const CDataType_Array *pdta = static_cast<const CDataType_Array *>(pdt);
      const SQUAD slCount =
          pdta->dta_ctDimensions == 1 && pdta->dta_aslDimensions[0] > 0 ? pdta->dta_aslDimensions[0] : 0;
      const SQUAD sl = slCount * MinimumSize(mdGetElementType(pdt), iDepth + 1);
      return sl < (SQUAD(1) << 40) ? sl : (SQUAD(1) << 40);
    }
    case DTT_STRUCT: {
      CDataType_Struct *pdts = static_cast<CDataType_Struct *>(pdt);
      SQUAD sl = MinimumSize(pdts->dts_dtrBase.dtr_pdtType, iDepth + 1);
      for (INDEX i = 0; i < pdts->dts_asmMembers.Count(); i++) {
        sl += MinimumSize(pdts->dts_asmMembers[i].sm_dtrType.dtr_pdtType, iDepth + 1);
        // Stopping early loses nothing, since mdGetMinimumStoredSize reports no more than
        // 0x40000000.
        if (sl >= (SQUAD(1) << 40)) return SQUAD(1) << 40;
      }
      return sl;
    }
    case DTT_NONE:
    case DTT_REFERENCE:
    case DTT_FUNCTION:
    case DTT_VOID:
    case DTT_SCRIPTSTATE:
    case DTT_SCRIPTLATENT:
    case DTT_UNKNOWN: return 0;
  }
  return 0;
}
}  // namespace

CDataType *mdGetElementType(CDataType *pdt) {
  // The kind is tested before the cast below, as only the indirect kinds have an element.
  // MinimumSize and mdGetAliasedType both accept the null this can return.
  if (pdt == nullptr || !IsIndirectKind(pdt->dt_slKind)) return nullptr;
  return static_cast<CDataType_Indirect *>(pdt)->dti_dtrElement.Resolve();
}

CDataType *mdGetAliasedType(CDataType *pdt) {
  for (INDEX i = 0; pdt != nullptr && pdt->dt_slKind == DTT_TYPEDEF; i++) {
    // The walk needs its own limit because mdLinkStoredType also calls it for the program's types,
    // which the ring check of mdResolveStoredTypes does not visit.
    if (i > 64) return nullptr;
    pdt = mdGetElementType(pdt);
  }
  return pdt;
}

SLONG mdGetMinimumStoredSize(CDataType *pdtStored) {
  const SQUAD sl = MinimumSize(pdtStored, 0);
  // Capped so that the 64-bit estimate fits an SLONG: 2000000000 elements of 4 bytes make
  // 8000000000, reported as 1073741824.
  return sl < 0x40000000 ? SLONG(sl) : 0x40000000;
}

namespace {
// A type record being read: freed when reading it fails before the loader's
// table takes it.
class CStoredTypeOwner {
public:
  explicit CStoredTypeOwner(CDataType *pdt) : sto_pdt(pdt) {}
  // A copy would free the same record a second time.
  CStoredTypeOwner(const CStoredTypeOwner &) = delete;
  CStoredTypeOwner &operator=(const CStoredTypeOwner &) = delete;
  ~CStoredTypeOwner() {
    // Null after Release, and also for the kinds that have no record object.
    if (sto_pdt != nullptr) memDeleteObject(sto_pdt);
  }
  CDataType *Get(void) const { return sto_pdt; }
  void Release(void) { sto_pdt = nullptr; }

private:
  CDataType *sto_pdt;
};

// A size must fit in what is left of the stream.
void CheckSize(CMetaReader &mr, SLONG slBytes, const CString &strName) {
  if (slBytes < 0 || slBytes > mr.GetBytesLeft()) mr.ErrorF("Invalid size %1 of type '%2'", slBytes, strName);
}

void ReadSimple(CMetaReader &mr, CDataType_Simple *pdtsi, const CString &strName) {
  SLONG slBytes = 0, slUnit = 0;
  mr.ReadInt("Bytes", slBytes);
  mr.ReadInt("LBE", slUnit);
  CheckSize(mr, slBytes, strName);
  pdtsi->dt_slSize = slBytes;
  pdtsi->dtsi_slEndianUnit = slUnit;
}

void ReadValueField(CMetaReader &mr, CDataType *pdt, const CString &strName) {
  SLONG slBytes = 0;
  mr.ReadInt("Bytes", slBytes);
  CheckSize(mr, slBytes, strName);
  pdt->dt_slSize = slBytes;
}

void ReadArray(CMetaReader &mr, CDataType_Array *pdta, SLONG &slLink) {
  mr.ReadInt("Of", slLink);
  SLONG ctDimensions = 0;
  mr.BeginList("Dimensions", "ADIM", ctDimensions);
  // With exactly one dimension required, the single number read below is the whole list.
  if (ctDimensions != 1) mr.Error("Multi-dimensional arrays are not currently supported");
  SLONG slCount = 0;
  mr.ReadInt("", slCount);
  if (slCount < 0) mr.ErrorF("Invalid array size %1", slCount);
  pdta->SetDimensions(1, &slCount);
  mr.EndList();
}

void ReadStruct(CMetaReader &mr, CDataType_Struct *pdts, SLONG &slLink) {
  mr.ReadInt("Base", slLink);
  SLONG ctMembers = 0;
  mr.BeginList("StructMembers", "STMB", ctMembers);
  if (ctMembers < 0 || ctMembers > CT_MAX_MEMBERS) mr.Error("Invalid number of members");
  // A member takes at least 8 bytes, 4 for its name and 4 for its type index, so 1000 members need
  // 8000. Checked before the array is allocated, so that a damaged count cannot ask for a huge
  // one.
  mr.CheckCount(ctMembers, 8);
  pdts->dts_asmMembers.New(ctMembers);
  for (INDEX i = 0; i < ctMembers; i++) {
    CDataType_StructMember &sm = pdts->dts_asmMembers[i];
    mr.BeginBlock("Member", "");
    SLONG slID = 0;
    // Up to version 4 an ID stands before the name and must be consumed to reach it. The member is
    // then named by that number, so ID 7 gives "7", and the name read after it goes unused.
    if (mr.GetVersion() <= 4) mr.ReadInt("ID", slID);
    CString strMember;
    mr.ReadString("Name", strMember);
    SLONG slType = -1;
    mr.ReadInt("Type", slType);
    mr.EndBlock();
    // Older files name their members by identifier only.
    sm.sm_idName = IDENT::FromText(mr.GetVersion() <= 4 ? strPrintF("%1", slID).Text() : strMember.Text());
    // The member's type index waits here until the types are resolved.
    sm.sm_slOffset = slType;
    sm.sm_ulFlags = 0;
    // Zero marks the member as unmatched until mdSetLinkedMember records a match.
    sm.sm_ulReserved0 = 0;
  }
  mr.EndList();
}

// The fields of the kind; slLink receives the index of the type the record
// is built on (-1 for none).
void ReadKindFields(CMetaReader &mr, SLONG slKind, CDataType *pdt, const CString &strName, SLONG &slLink) {
  // The record is null for reference, function and void, so their cases must not touch it.
  switch (DataTypeKind(slKind)) {
    case DTT_SIMPLE: ReadSimple(mr, static_cast<CDataType_Simple *>(pdt), strName); break;
    case DTT_VALUEFIELD: ReadValueField(mr, pdt, strName); break;
    case DTT_POINTER:
    case DTT_SMARTPOINTER:
    case DTT_HANDLE: mr.ReadInt("To", slLink); break;
    case DTT_ARRAY: ReadArray(mr, static_cast<CDataType_Array *>(pdt), slLink); break;
    case DTT_STRUCT: ReadStruct(mr, static_cast<CDataType_Struct *>(pdt), slLink); break;
    case DTT_STATICARRAY:
    case DTT_STATICSTACKARRAY:
    case DTT_DYNAMICCONTAINER: mr.ReadInt("Of", slLink); break;
    case DTT_TYPEDEF: mr.ReadInt("For", slLink); break;
    // Described by their name alone: nothing of them is stored.
    case DTT_REFERENCE:
    case DTT_FUNCTION:
    case DTT_VOID: break;
    // Never in a file: refused before their fields are read.
    case DTT_NONE:
    case DTT_SCRIPTSTATE:
    case DTT_SCRIPTLATENT:
    case DTT_UNKNOWN: break;
  }
}
}  // namespace

// Reads the fields that all records share, then those that the kind calls for. A failure before
// the table takes the record frees it through its owner object.
void mdReadTypeRecord(void) {
  CMetaReader &mr = mdGetCurrentMetaReader();
  mr.BeginBlock("DataType", "DTTY");
  SLONG slIndex = -1;
  mr.ReadInt("DataType", slIndex);
  CString strName;
  mr.ReadString("Name", strName);
  SLONG slFormat = 0;
  mr.ReadInt("Format", slFormat);
  SLONG slKind = -1;
  mr.ReadKind("Type", slKind);
  // The index must name a free entry before anything is built for it.
  if (mdGetLoaderType(slIndex) != nullptr) mr.ErrorF("Data type %1 is described twice", slIndex);

  CStoredTypeOwner sto(NewStoredOfKind(slKind));
  CDataType *pdt = sto.Get();
  // Without a record object, only these three kinds are accepted. Nothing is stored at their
  // index, so a pointer may lead there and gets a null target, while a value built on one is
  // refused later. The check must come before ReadKindFields, which casts the record by its kind.
  if (pdt == nullptr && slKind != DTT_REFERENCE && slKind != DTT_FUNCTION && slKind != DTT_VOID) {
    mr.ErrorF("Unknown type '%1'.", slKind);
  }
  SLONG slLink = -1;
  ReadKindFields(mr, slKind, pdt, strName, slLink);
  if (pdt != nullptr) {
    // Kind and name must be set before mdLinkStoredType, which looks the type up by name and
    // compares the kinds.
    pdt->dt_slKind = DataTypeKind(slKind);
    pdt->dt_idName = IDENT::FromText(strName);
    pdt->dt_slVersion = slFormat;
    mdLinkStoredType(pdt);
    mdSetLoaderType(slIndex, pdt);
    // From here on the loader's table owns the record and frees it with the
    // table when the read fails.
    sto.Release();
    mdMarkStoredLoaderType(pdt);
    // Kept as an index for now, as the type it names may be described by a later record.
    mdSetLoaderTypeLink(slIndex, slLink);
  }
  mr.EndBlock();
}

void mdLinkStoredType(CDataType *pdtStored) {
  CDataType *pdtCurrent = mdFindStoredDataType(pdtStored->dt_idName.GetText(), md_bLoadMiscasedTypes);
  // An unmatched type keeps the twin it was constructed with.
  if (pdtCurrent == nullptr || pdtCurrent->dt_slKind != pdtStored->dt_slKind) return;
  // The program's name replaces the stored one, which may be a former name or differ in case.
  pdtStored->dt_idName = pdtCurrent->dt_idName;
  pdtStored->dt_pdtfFunctions = pdtCurrent->dt_pdtfFunctions;
  pdtStored->dt_slSize = pdtCurrent->dt_slSize;
  // An alias without operations of its own borrows those of the type it finally stands for, so
  // that its values are read the same way.
  if (pdtCurrent->dt_slKind == DTT_TYPEDEF && pdtCurrent->dt_pdtfFunctions == nullptr) {
    CDataType *pdtAliased = mdGetAliasedType(pdtCurrent);
    if (pdtAliased != nullptr) {
      pdtStored->dt_pdtfFunctions = pdtAliased->dt_pdtfFunctions;
      pdtStored->dt_slSize = pdtAliased->dt_slSize;
    }
  }
  pdtStored->dt_pdtTwin = pdtCurrent;
  // The link goes both ways, so this changes the program's own type as well. That pointer is good
  // only as long as the loader's table keeps the stored type.
  pdtCurrent->dt_pdtTwin = pdtStored;
}

// Works in two passes over the table: the first fills in the pointers, the second follows them in
// search of rings. It can run only once per table, since the first pass overwrites the member
// indices it starts from.
void mdResolveStoredTypes(void) {
  CMetaReader &mr = mdGetCurrentMetaReader();
  const INDEX ctTypes = mdGetLoaderTypeCount();
  for (INDEX i = 0; i < ctTypes; i++) {
    // The program's own types can stand in the table too and must not be altered.
    if (mdIsCurrentLoaderType(i)) continue;
    CDataType *pdt = mdGetLoaderType(i);
    if (pdt == nullptr) continue;
    // The plain flag lets an array of such elements be read as one raw block when layouts agree.
    // Without it they are read one by one.
    if (md_bAllowRawLoading) pdt->dt_ulFlags |= pdt->dt_pdtTwin->dt_ulFlags & DTF_PLAIN;
    const SLONG slLink = mdGetLoaderTypeLink(i);
    if (pdt->dt_slKind == DTT_STRUCT) {
      CDataType_Struct *pdts = static_cast<CDataType_Struct *>(pdt);
      pdts->dts_dtrBase = CDataTypeRef();
      if (slLink != -1) {
        CDataType *pdtBase = ResolveValueType(slLink, pdt);
        // The walks over bases cast each level to a structure.
        if (pdtBase->dt_slKind != DTT_STRUCT) mr.ErrorF("Invalid base of type '%1'", pdt->dt_idName.GetText());
        pdts->dts_dtrBase.dtr_pdtType = pdtBase;
      }
      for (INDEX iMember = 0; iMember < pdts->dts_asmMembers.Count(); iMember++) {
        CDataType_StructMember &sm = pdts->dts_asmMembers[iMember];
        sm.sm_dtrType.dtr_pdtType = ResolveValueType(sm.sm_slOffset, pdt);
        // The type index that waited here has been used; a stored member has no offset of its own.
        sm.sm_slOffset = -1;
      }
    } else if (IsIndirectKind(pdt->dt_slKind)) {
      CDataType *pdtElement = HoldsElementValues(pdt->dt_slKind) ? ResolveValueType(slLink, pdt) : ResolveIndex(slLink);
      static_cast<CDataType_Indirect *>(pdt)->dti_dtrElement.dtr_pdtType = pdtElement;
    }
  }
  // A ring of bases or aliases would make every walk along it endless.
  for (INDEX i = 0; i < ctTypes; i++) {
    if (mdIsCurrentLoaderType(i)) continue;
    CDataType *pdt = mdGetLoaderType(i);
    if (pdt == nullptr) continue;
    INDEX ctSteps = 0;
    for (CDataType *pdtStep = pdt; pdtStep != nullptr; ctSteps++) {
      // A chain without repeats visits at most ctTypes types. With 3 types in the table and A
      // based on B based on A, the walk goes round until ctSteps is 4 and fails here.
      if (ctSteps > ctTypes) mr.ErrorF("Type '%1' is built on itself", pdt->dt_idName.GetText());
      if (pdtStep->dt_slKind == DTT_STRUCT) {
        pdtStep = static_cast<CDataType_Struct *>(pdtStep)->dts_dtrBase.dtr_pdtType;
      } else if (pdtStep->dt_slKind == DTT_TYPEDEF) {
        pdtStep = static_cast<CDataType_Indirect *>(pdtStep)->dti_dtrElement.dtr_pdtType;
      } else {
        // Other kinds end the walk, so a structure may hold a pointer to its own type without
        // being refused.
        break;
      }
    }
  }
}

// Both arguments must be valid: the type a structure and the index one of its members. The twin is
// cast unchecked, which holds because mdLinkStoredType links only types of the same kind.
CDataType_StructMember *mdGetLinkedMember(CDataType *pdtStored, INDEX iStoredMember) {
  CDataType_Struct *pdts = static_cast<CDataType_Struct *>(pdtStored);
  const ULONG ulLink = pdts->dts_asmMembers[iStoredMember].sm_ulReserved0;
  if (ulLink == 0) return nullptr;
  CDataType_Struct *pdtsCurrent = static_cast<CDataType_Struct *>(pdtStored->dt_pdtTwin);
  // Undoes the shift made when the link was set: a stored 3 means current member 2.
  return &pdtsCurrent->dts_asmMembers[INDEX(ulLink - 1)];
}

void mdSetLinkedMember(CDataType *pdtStored, INDEX iStoredMember, INDEX iCurrentMember) {
  CDataType_Struct *pdts = static_cast<CDataType_Struct *>(pdtStored);
  // Shifted by one so that current member 0 is kept as 1 and stays distinct from unmatched.
  pdts->dts_asmMembers[iStoredMember].sm_ulReserved0 = ULONG(iCurrentMember + 1);
}
