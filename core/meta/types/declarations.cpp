/*
 * Turns a block of machine words into data type records and meta globals. A single cursor walks
 * the words; each reader consumes exactly the fields of its part of the format, so the order of
 * the reads is the format itself. Anonymous types go into a table shared by all blocks, where
 * later references of the same block find them by index, while enumerations, classes and aliases
 * go to the type registry. Damage raises a stop flag on the cursor, and the record being read is
 * then freed instead of registered. What a module registered is noted under the registry mutex, so
 * that unregistering can find it and retire it.
 */
#include "core/meta/types/declarations.h"

#include <new>

#include "core/containers/static_stack_array.h"
#include "core/errors/code_guard.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/data_type_functions.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/lasting_object.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/types/type_registry.h"
#include "core/threads/mutex.h"

namespace {
const INDEX _ctTableStep = 16;
const INDEX _ctTableReserve = 128;
// Counts and indices beyond this are not generated declarations but damage.
const SLONG _slMaxCount = 1 << 20;

// The anonymous types of the block being read, by index. One table for all
// blocks, empty between blocks; it keeps its allocation.
struct DeclarationTypeTable {
  CStaticStackArray<CDataType *> dtt_apdtTypes;
  DeclarationTypeTable(void) { dtt_apdtTypes.SetGrowStep(_ctTableStep); }
};
CStaticStackArray<CDataType *> &TypeTable(void) { return mdLastingObject<DeclarationTypeTable>().dtt_apdtTypes; }

// Rounds up to a multiple of the step: 17 gives (17 + 15) / 16 * 16 = 32, while 16 stays 16.
INDEX RoundUpToStep(INDEX ct) { return (ct + _ctTableStep - 1) / _ctTableStep * _ctTableStep; }

// FALSE for a slot out of range: the table did not take the record.
BOOL StoreInTypeTable(SLONG slIndex, CDataType *pdt) {
  // Refusing a negative or huge index here also bounds the memory that one damaged word can make
  // the table reserve.
  if (CODEGUARD_FAILS(slIndex >= 0 && slIndex < _slMaxCount)) return FALSE;
  CStaticStackArray<CDataType *> &tt = TypeTable();
  if (slIndex >= tt.Count()) {
    if (slIndex >= tt.ssa_saStorage.Count()) tt.Reserve(RoundUpToStep(slIndex + 1));
    // Slots skipped over are set to null, since the table keeps its allocation and may still hold
    // pointers of an earlier block there. With 3 slots used and index 5, slots 3 and 4 become null
    // and the count becomes 6.
    for (INDEX i = tt.Count(); i < slIndex; i++) tt[i] = nullptr;
    tt.ssa_ctUsed = slIndex + 1;
  }
  tt[slIndex] = pdt;
  return TRUE;
}

// A cursor over the words of one block. It has no end pointer: only the end entry or br_bStopped
// finishes the reading, so a reader that takes one word too many or too few shifts everything
// after it.
class CBlockReader {
public:
  const MetaWord *br_pw;
  BOOL br_bStopped = FALSE;

  explicit CBlockReader(const MetaWord *pw) : br_pw(pw) {}

  MetaWord Word(void) { return *br_pw++; }
  // Signed values are the word's low 32 bits.
  SLONG Int(void) { return SLONG(ULONG(Word())); }
  ULONG Unsigned(void) { return ULONG(Word()); }
  const char *Text(void) {
    const char *str = reinterpret_cast<const char *>(Word());
    // A null address reads as the empty text, so callers can look at the first character without a
    // test.
    return str != nullptr ? str : "";
  }
  IDENT Ident(void) { return IDENT::FromStaticText(Text()); }
  template <class T> T *Address(void) { return reinterpret_cast<T *>(Word()); }
  // A count of entries; damage stops the block.
  INDEX Count(void) {
    const SLONG slCount = Int();
    if (CODEGUARD_FAILS(slCount >= 0 && slCount < _slMaxCount)) {
      br_bStopped = TRUE;
      // With 0 the caller sizes its array to nothing and its loop does not run.
      return 0;
    }
    return slCount;
  }
  // Both known modes take two words. An index outside the table therefore gives an empty reference
  // and reading goes on, since the cursor is still in step; an unknown mode stops the block,
  // because the length of what follows is not known.
  CDataTypeRef TypeRef(void) {
    const SLONG slMode = Int();
    if (slMode == MDR_BYNAME) {
      const char *strName = Text();
      return strName[0] == 0 ? CDataTypeRef() : CDataTypeRef(IDENT::FromStaticText(strName));
    }
    if (slMode == MDR_BYINDEX) {
      const SLONG slIndex = Int();
      CStaticStackArray<CDataType *> &tt = TypeTable();
      if (CODEGUARD_FAILS(slIndex >= 0 && slIndex < tt.Count())) return CDataTypeRef();
      return CDataTypeRef(tt[slIndex]);
    }
    CODEGUARD_FAILS(FALSE);
    br_bStopped = TRUE;
    return CDataTypeRef();
  }
  void Hints(CStaticArray<CDataType_Hint> &ahnt) {
    const INDEX ct = Count();
    ahnt.New(ct);
    for (INDEX i = 0; i < ct; i++) {
      ahnt[i].hnt_strKey = Text();
      ahnt[i].hnt_strValue = Text();
    }
  }
};

// The allocation is made against the record class's own data type, so these records are released
// with memDeleteObject.
template <class T> T *NewRecord(void) { return new (mdGetType<T>()) T(); }

// Null means that the kind has no record to fill. ReadTypeDeclaration filters out the kinds that
// declare nothing beforehand, so there a null is an error.
CDataType *NewRecordOfKind(SLONG slKind) {
  switch (DataTypeKind(slKind)) {
    case DTT_VALUEFIELD: return NewRecord<CDataType_ValueField>();
    case DTT_POINTER: return NewRecord<CDataType_Pointer>();
    case DTT_REFERENCE: return NewRecord<CDataType_Reference>();
    case DTT_ARRAY: return NewRecord<CDataType_Array>();
    case DTT_STRUCT: return NewRecord<CDataType_Struct>();
    case DTT_STATICARRAY: return NewRecord<CDataType_CStaticArray>();
    case DTT_STATICSTACKARRAY: return NewRecord<CDataType_CStaticStackArray>();
    case DTT_DYNAMICCONTAINER: return NewRecord<CDataType_CDynamicContainer>();
    case DTT_FUNCTION: return NewRecord<CDataType_Function>();
    case DTT_SMARTPOINTER: return NewRecord<CDataType_SmartPointer>();
    case DTT_HANDLE: return NewRecord<CDataType_Handle>();
    case DTT_TYPEDEF: return NewRecord<CDataType_Typedef>();
    case DTT_NONE:
    case DTT_SIMPLE:
    case DTT_VOID:
    case DTT_SCRIPTSTATE:
    case DTT_SCRIPTLATENT:
    case DTT_UNKNOWN: return nullptr;
  }
  return nullptr;
}

void ReadEnumeration(CBlockReader &br, CDataType_ValueField &dtvf) {
  dtvf.dtvf_ulFlagSet = br.Unsigned();
  const INDEX ct = br.Count();
  dtvf.dtvf_avfeEntries.New(ct);
  for (INDEX i = 0; i < ct; i++) {
    CDataType_ValueFieldEntry &vfe = dtvf.dtvf_avfeEntries[i];
    vfe.vfe_slValue = br.Int();
    vfe.vfe_strName = br.Text();
    vfe.vfe_strDescription = br.Text();
  }
}

// Takes 11 words: two for the type reference, four texts, offset, flags, two bytes and a last
// value. Each byte still occupies a whole word.
void ReadMember(CBlockReader &br, CDataType_StructMember &sm) {
  sm.sm_dtrType = br.TypeRef();
  sm.sm_idCaption = br.Ident();
  sm.sm_idName = br.Ident();
  sm.sm_idID = br.Ident();
  sm.sm_idFourth = br.Ident();
  sm.sm_slOffset = br.Int();
  sm.sm_ulFlags = br.Unsigned();
  sm.sm_ubFirst = UBYTE(br.Word());
  sm.sm_ubSecond = UBYTE(br.Word());
  sm.sm_ulSecond = br.Unsigned();
}

// The function list makes a table of its own when it is not empty; the
// function flags are the flags of the operations it holds.
void ReadFunctionList(CBlockReader &br, CDataType_Struct &dts) {
  const INDEX ct = br.Count();
  // An empty list leaves the functions table address from the declaration's header as it is.
  if (ct == 0) return;
  CDataTypeFunctions *pdtf = mdNewFunctions();
  for (INDEX i = 0; i < ct; i++) {
    const ULONG ulFlag = br.Unsigned();
    // A flag without a slot has no code word after it, so only the flag is consumed. Reading a
    // code here would swallow the next entry's flag.
    if (mdSlotOfFunctionFlag(ulFlag) < 0) continue;
    pdtf->SetByFlag(ulFlag, reinterpret_cast<MetaCode>(br.Word()));
  }
  dts.SetFunctions(pdtf);
}

void ReadClass(CBlockReader &br, CDataType_Struct &dts) {
  dts.dts_dtrBase = br.TypeRef();
  dts.dts_idCaption = br.Ident();
  dts.dts_idFormerName = br.Ident();
  const INDEX ctMembers = br.Count();
  dts.dts_asmMembers.New(ctMembers);
  // The loops over type references test the stop flag on each pass, because a bad reference mode
  // can stop the block in the middle of a list.
  for (INDEX i = 0; i < ctMembers && !br.br_bStopped; i++) ReadMember(br, dts.dts_asmMembers[i]);
  const INDEX ctFunctions = br.Count();
  dts.dts_adtrMemberFunctions.New(ctFunctions);
  for (INDEX i = 0; i < ctFunctions && !br.br_bStopped; i++) dts.dts_adtrMemberFunctions[i] = br.TypeRef();
  br.Hints(dts.dts_ahntHints);
  ReadFunctionList(br, dts);
}

void ReadSignature(CBlockReader &br, CDataType_Function &dtfn) {
  dtfn.dtfn_dtrOwner = br.TypeRef();
  dtfn.dtfn_dtrReturn = br.TypeRef();
  const INDEX ct = br.Count();
  dtfn.dtfn_aargArguments.New(ct);
  // The block lists the last source argument first and the order is kept, so for f(a, b) element 0
  // describes b.
  for (INDEX i = 0; i < ct && !br.br_bStopped; i++) {
    CDataType_FunctionArgument &arg = dtfn.dtfn_aargArguments[i];
    arg.arg_dtrType = br.TypeRef();
    arg.arg_strName = br.Text();
    arg.arg_ubFlag = UBYTE(br.Word());
  }
}

void ReadDimensions(CBlockReader &br, CDataType_Array &dta) {
  const INDEX ct = br.Count();
  CStaticArray<SLONG> aslDimensions;
  aslDimensions.New(ct);
  for (INDEX i = 0; i < ct; i++) aslDimensions[i] = br.Int();
  // Without dimensions there is no element 0 to take the address of, so null is passed.
  dta.SetDimensions(ct, ct > 0 ? &aslDimensions[0] : nullptr);
}

// The named types and the globals each module's blocks registered, so that
// they leave with the module; and the records of modules gone, kept to the end
// of the process for the objects that may still be freed against them and the
// type records that may still name them. Under the type registry mutex.
struct ModuleType {
  CModule *mt_pmod;
  CDataType *mt_pdt;
};

struct ModuleGlobal {
  CModule *mg_pmod;
  CMetaGlobal *mg_pmg;
};

struct ModuleRecords {
  // Entries are appended as types are registered; mdUnregisterModuleTypes relies on that order
  // when it walks backwards.
  CStaticStackArray<ModuleType> mr_amtTypes;
  CStaticStackArray<ModuleGlobal> mr_amgGlobals;
  CStaticStackArray<CDataType *> mr_apdtRetiredTypes;
  CStaticStackArray<CMetaGlobal *> mr_apmgRetiredGlobals;
};

ModuleRecords &Records(void) { return mdLastingObject<ModuleRecords>(); }
CStaticStackArray<ModuleType> &ModuleTypes(void) { return Records().mr_amtTypes; }
CStaticStackArray<CDataType *> &RetiredTypes(void) { return Records().mr_apdtRetiredTypes; }

void NoteModuleType(CDataType *pdt) {
  CModule *pmod = mdGetRegistrationModule();
  // A type registered while no module is current is not noted, so no module's unregistering will
  // remove it.
  if (pmod == nullptr) return;
  CMutexLocker ml(&mdGetTypeRegistryMutex(), TRUE);
  ModuleTypes().PushGrowing(ModuleType{pmod, pdt});
}

void ReadTypeDeclaration(CBlockReader &br) {
  const SLONG slKind = br.Int();
  // These kinds consist of the kind word alone, so the cursor already stands at the next entry.
  if (slKind == DTT_SIMPLE || slKind == DTT_VOID || slKind == DTT_SCRIPTSTATE || slKind == DTT_SCRIPTLATENT ||
      slKind == DTT_UNKNOWN) {
    return;
  }
  CDataType *pdt = NewRecordOfKind(slKind);
  if (pdt == nullptr) {
    conError("Unknown data type type encountered in declaration data.\n");
    br.br_bStopped = TRUE;
    return;
  }
  const SLONG slIndex = br.Int();
  pdt->dt_idName = br.Ident();
  pdt->dt_slVersion = br.Int();
  pdt->dt_slSize = br.Int();
  pdt->dt_ulFlags = br.Unsigned();
  pdt->dt_pdtfFunctions = br.Address<CDataTypeFunctions>();

  // Stays null for the kinds whose declaration carries no type variable: aliases, arrays and the
  // other indirect types.
  CDataType **ppdtVariable = nullptr;
  switch (DataTypeKind(slKind)) {
    case DTT_VALUEFIELD:
      ReadEnumeration(br, static_cast<CDataType_ValueField &>(*pdt));
      ppdtVariable = br.Address<CDataType *>();
      break;
    case DTT_STRUCT:
      ReadClass(br, static_cast<CDataType_Struct &>(*pdt));
      ppdtVariable = br.Address<CDataType *>();
      break;
    case DTT_FUNCTION:
      ReadSignature(br, static_cast<CDataType_Function &>(*pdt));
      ppdtVariable = br.Address<CDataType *>();
      break;
    case DTT_ARRAY:
      static_cast<CDataType_Array &>(*pdt).dti_dtrElement = br.TypeRef();
      ReadDimensions(br, static_cast<CDataType_Array &>(*pdt));
      break;
    case DTT_NONE:
    case DTT_SIMPLE:
    case DTT_POINTER:
    case DTT_REFERENCE:
    case DTT_STATICARRAY:
    case DTT_STATICSTACKARRAY:
    case DTT_DYNAMICCONTAINER:
    case DTT_VOID:
    case DTT_SMARTPOINTER:
    case DTT_HANDLE:
    case DTT_TYPEDEF:
    case DTT_SCRIPTSTATE:
    case DTT_SCRIPTLATENT:
    case DTT_UNKNOWN: static_cast<CDataType_Indirect &>(*pdt).dti_dtrElement = br.TypeRef(); break;
  }
  // Tested before the record is registered, stored or written to its variable, so nothing refers
  // to it yet and it can be freed.
  if (br.br_bStopped) {
    memDeleteObject(pdt);
    return;
  }

  if (slKind == DTT_VALUEFIELD || slKind == DTT_STRUCT || slKind == DTT_TYPEDEF) {
    mdRegisterDataType(pdt);
    NoteModuleType(pdt);
  } else if (!StoreInTypeTable(slIndex, pdt) && ppdtVariable == nullptr) {
    // Neither the table nor a variable took it: nothing could name it.
    memDeleteObject(pdt);
    return;
  }
  if (ppdtVariable != nullptr) *ppdtVariable = pdt;
}

void ReadGlobalDeclaration(CBlockReader &br) {
  // Allocated with a null type, unlike the type records, so the failure path below releases it by
  // hand: accounting, destructor, then memory.
  CMetaGlobal *pmg = new (memAllocate(sizeof(CMetaGlobal), nullptr)) CMetaGlobal();
  pmg->mg_idName = br.Ident();
  pmg->mg_idAlias = br.Ident();
  pmg->mg_pvAddress = br.Address<void>();
  pmg->mg_dtrType = br.TypeRef();
  pmg->mg_ulFlags = br.Unsigned();
  pmg->mg_pmodModule = mdGetRegistrationModule();
  br.Hints(pmg->mg_ahntHints);
  if (br.br_bStopped) {
    memAccountFree(pmg, nullptr);
    pmg->~CMetaGlobal();
    memFree(pmg);
    return;
  }
  mdRegisterMetaGlobal(pmg);
  // A global read without a current module is registered all the same, but gets no entry in the
  // module records.
  if (pmg->mg_pmodModule != nullptr) {
    CMutexLocker ml(&mdGetTypeRegistryMutex(), TRUE);
    Records().mr_amgGlobals.PushGrowing(ModuleGlobal{pmg->mg_pmodModule, pmg});
  }
}
}  // namespace

void mdProcessDeclarations(const MetaWord *pwBlock) {
  if (CODEGUARD_FAILS(pwBlock != nullptr)) return;
  // The table is reached without a lock and emptied at the end, so one block must be read
  // completely before another begins.
  CStaticStackArray<CDataType *> &tt = TypeTable();
  tt.Reserve(RoundUpToStep(tt.Count() + _ctTableReserve));

  CBlockReader br(pwBlock);
  while (!br.br_bStopped) {
    // Int() keeps the low 32 bits, which is how the unsigned end word compares equal to MDE_END,
    // -1.
    const SLONG slEntry = br.Int();
    if (slEntry == MDE_END) break;
    if (slEntry == MDE_TYPE) {
      ReadTypeDeclaration(br);
    } else if (slEntry == MDE_GLOBAL) {
      ReadGlobalDeclaration(br);
    } else {
      // Entries carry no length, so an unknown one cannot be skipped and the rest of the block is
      // given up. Entries read before it stay registered.
      conError("Unknown declaration type encountered in declaration data.\n");
      break;
    }
  }
  // Emptied also when damage stopped the block, so that the next block never
  // sees this block's types.
  tt.ssa_ctUsed = 0;
}

void mdUnregisterModuleTypes(CModule *pmod) {
  if (CODEGUARD_FAILS(pmod != nullptr)) return;
  CMutexLocker ml(&mdGetTypeRegistryMutex(), TRUE);
  CStaticStackArray<ModuleType> &amt = ModuleTypes();
  // Newest first, so that a name shadowed by a later type of the module is
  // given back in the order it was taken.
  for (INDEX i = amt.Count() - 1; i >= 0; i--) {
    if (amt[i].mt_pmod != pmod) continue;
    mdUnregisterDataType(amt[i].mt_pdt);
    // The record moves to the retired list instead of being freed, since objects and other type
    // records may still point to it.
    RetiredTypes().Push(amt[i].mt_pdt);
    // Removing inside the loop works because it runs downwards: the indices still to be visited
    // all lie below i.
    amt.RemoveAt(i);
  }
  // The globals are out of the registry already (mdUnregisterModuleGlobals).
  CStaticStackArray<ModuleGlobal> &amg = Records().mr_amgGlobals;
  for (INDEX i = amg.Count() - 1; i >= 0; i--) {
    if (amg[i].mg_pmod != pmod) continue;
    Records().mr_apmgRetiredGlobals.Push(amg[i].mg_pmg);
    amg.RemoveAt(i);
  }
}
