#include "core/meta/files/meta_loader_file.h"

#include <atomic>
#include <memory>
#include <vector>

#include "core/errors/exception.h"
#include "core/files/replace_history.h"
#include "core/files/stream.h"
#include "core/log/console.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/files/meta_loader.h"
#include "core/meta/files/meta_loader_entries.h"
#include "core/meta/files/meta_loader_builtin.h"
#include "core/meta/files/meta_loader_externals.h"
#include "core/meta/files/meta_reader.h"
#include "core/meta/files/meta_stream_header.h"
#include "core/meta/files/object_files.h"
#include "core/meta/files/stored_type.h"
#include "core/meta/files/stored_type_values.h"
#include "core/meta/types/type_linking.h"
#include "core/meta/files/type_matching.h"
#include "core/meta/types/type_operations.h"
#include "core/meta/types/type_registry.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/smart_object.h"
#include "core/threads/mutex.h"
#include "core/time/time.h"

namespace {
struct LoadRecord {
  SLONG lr_slSize;
  CString lr_strDescription;
};

// Guarded by the type registry mutex: other threads look at them.
std::vector<LoadRecord> _alrLoadStack;
CStream *_pstrmCurrent = nullptr;
std::atomic<bool> _bAbort{false};

constexpr SLONG RFF_PROXIED = 0x20000;

void SetCurrentStream(CStream *pstrm) {
  CMutexLocker ml(&mdGetTypeRegistryMutex(), TRUE);
  _pstrmCurrent = pstrm;
}

void CheckAbort(void) {
  if (_bAbort.load()) throw QuorvelEngine::CSimpleException("Loading aborted.");
}

// Only these kinds can be made without a current type: their layout does not
// depend on one. A pointer held as an object of its own is refused, since
// deleting it would delete what it points to, which another object may own.
BOOL IsCreatable(CDataType *pdt, INDEX iDepth) {
  if (pdt == nullptr || iDepth > 32) return FALSE;
  if (pdt->dt_slKind == DTT_POINTER) return FALSE;
  if (pdt->dt_pdtTwin != pdt) return TRUE;
  switch (pdt->dt_slKind) {
    case DTT_SMARTPOINTER:
    case DTT_HANDLE:
    case DTT_DYNAMICCONTAINER: return TRUE;
    case DTT_STATICARRAY:
    case DTT_STATICSTACKARRAY:
    case DTT_TYPEDEF: return IsCreatable(mdGetElementType(pdt), iDepth + 1);
    case DTT_NONE:
    case DTT_SIMPLE:
    case DTT_VALUEFIELD:
    case DTT_POINTER:
    case DTT_REFERENCE:
    case DTT_ARRAY:
    case DTT_STRUCT:
    case DTT_FUNCTION:
    case DTT_VOID:
    case DTT_SCRIPTSTATE:
    case DTT_SCRIPTLATENT:
    case DTT_UNKNOWN: return FALSE;
  }
  return FALSE;
}

BOOL IsDerivedFromKnown(CDataType *pdt, CDataType *pdtBase) {
  return pdtBase != nullptr && CDataType::IsDerivedFrom(pdt, pdtBase);
}

// The object is made and deleted by its registered type, but its value is read
// by the file's description: the two must be of one kind, and agree on the
// bases by which the loader and the release treat an object as counted or as
// a resource.
BOOL AgreesWithRegisteredType(CDataType *pdtStored) {
  CDataType *pdtCurrent = pdtStored->dt_pdtTwin;
  if (pdtCurrent == pdtStored) return TRUE;
  if (pdtCurrent == nullptr || pdtCurrent->dt_slKind != pdtStored->dt_slKind) return FALSE;
  if (pdtStored->dt_slKind != DTT_STRUCT) return TRUE;
  // A stored base without a registered type counts as no base at all.
  for (CDataType *pdtBase : {mdGetType<CSmartObject>(), md_lktKnownTypes.lkt_pdtResource}) {
    if (IsDerivedFromKnown(pdtStored, pdtBase) != IsDerivedFromKnown(pdtCurrent, pdtBase)) return FALSE;
  }
  return TRUE;
}

// What each stored type of the read allows, decided at its first object:
// whether objects can be made of it, and whether it agrees with its
// registered type.
enum : UBYTE {
  TA_ASKED = 1,
  TA_CREATABLE = 2,
  TA_AGREES = 4,
};
struct TypeAgreement {
  UBYTE ta_ubFlags = 0;
  // A structure's own operation that makes its objects, which mdCreateObject
  // would choose for every one of them; null for any other kind.
  MetaNewFunction ta_pfNew = nullptr;
};
using TypeAgreements = std::vector<TypeAgreement>;

TypeAgreement AskType(CDataType *pdt) {
  TypeAgreement ta;
  ta.ta_ubFlags =
      UBYTE(TA_ASKED | (IsCreatable(pdt, 0) ? TA_CREATABLE : 0) | (AgreesWithRegisteredType(pdt) ? TA_AGREES : 0));
  CDataType *pdtCurrent = pdt->dt_pdtTwin;
  if (pdtCurrent != nullptr && pdtCurrent->dt_slKind == DTT_STRUCT && pdtCurrent->dt_pdtfFunctions != nullptr) {
    ta.ta_pfNew = pdtCurrent->dt_pdtfFunctions->Get<MDS_NEW>();
  }
  return ta;
}

// Step 13 and 14: an internal object made from its type entry.
void CreateInternalObject(SLONG slObject, SLONG slType, TypeAgreements &ataAgreements) {
  // The entries are checked before anything is made for them.
  CDataType *pdt = mdGetLoaderTypeToCreate(slObject, slType);
  TypeAgreement &ta = ataAgreements[size_t(slType)];
  if (ta.ta_ubFlags == 0) ta = AskType(pdt);
  if ((ta.ta_ubFlags & TA_CREATABLE) == 0) excThrowF("Cannot create objects of type %1.", pdt->dt_idName.GetText());
  if ((ta.ta_ubFlags & TA_AGREES) == 0) {
    mdGetCurrentMetaReader().ErrorF("Object %1: the file describes type %2 otherwise than it is", slObject,
                                    pdt->dt_idName.GetText());
  }
  const CMetaPointer mp = ta.ta_pfNew != nullptr ? mdCreateObjectByNew(pdt->dt_pdtTwin, ta.ta_pfNew)
                                                 : mdCreateObject(pdt->dt_pdtTwin);
  mdSetInternalLoaderObject(slObject, pdt, mp.mp_pvObject);
}

// The entries that make the objects, counted against the objects of the
// file before any is made.
void ReadObjectTypes(const char *strLabel, const char *strTag, SLONG &ctEntries, SQUAD ctBefore, SLONG ctObjects,
                     const char *strCountError, BOOL bCreate) {
  CMetaReader &mr = mdGetCurrentMetaReader();
  mr.BeginList(strLabel, strTag, ctEntries);
  if (ctBefore + ctEntries > ctObjects) mr.Error(strCountError);
  TypeAgreements ataAgreements = TypeAgreements(size_t(mdGetLoaderTypeCount()));
  for (SLONG i = 0; i < ctEntries; i++) {
    const SLONG slObject = mr.TakeInt("Object");
    const SLONG slType = mr.TakeInt("Type");
    if (bCreate) CreateInternalObject(slObject, slType, ataAgreements);
  }
  mr.EndList();
}

void ReadObjectValues(const char *strLabel, const char *strTag, SLONG ctExpected, const char *strCountError,
                      std::vector<bool> &abRead) {
  CMetaReader &mr = mdGetCurrentMetaReader();
  SLONG ct = 0;
  mr.BeginList(strLabel, strTag, ct);
  if (ct != ctExpected) mr.Error(strCountError);
  // The binary form stores nothing for the block around each value.
  const BOOL bMarks = mr.MarksUntaggedBlocks();
  for (SLONG i = 0; i < ct; i++) {
    const SLONG slObject = mr.TakeInt("Object");
    const SLONG slType = mr.TakeInt("Type");
    const CMetaPointer mp = mdGetLoaderObjectToRead(slObject, slType);
    // A value read twice would delete what the first reading made owned.
    if (abRead[size_t(slObject)]) mr.ErrorF("Object %1 is read twice", slObject);
    abRead[size_t(slObject)] = true;
    md_iLoaderObjectBeingRead = slObject;
    if (bMarks) mr.BeginBlock("", "");
    mdReadStoredObject(mp.mp_pdtType, mp.mp_pvObject);
    if (bMarks) mr.EndBlock();
    md_iLoaderObjectBeingRead = -1;
  }
  mr.EndList();
}

// The counts that the file's sections are checked against.
struct FileCounts {
  SLONG fc_slStripped;
  SLONG fc_ctFiles;
  SLONG fc_ctIdents;
  SLONG fc_ctTypes;
  SLONG fc_ctObjects;
};

FileCounts ReadInfo(CMetaReader &mr) {
  FileCounts fc;
  mr.BeginBlock("Info", "INFO");
  fc.fc_slStripped = mr.GetVersion() > 7 ? mdReadInteger("EditDataStripped") : 0;
  fc.fc_ctFiles = mdReadInteger("ResourceFiles");
  fc.fc_ctIdents = mdReadInteger("Idents");
  fc.fc_ctTypes = mdReadInteger("Types");
  fc.fc_ctObjects = mdReadInteger("Objects");
  mr.EndBlock();
  return fc;
}

std::vector<CMetaDependency> ReadResourceFiles(CMetaReader &mr, SLONG ctFiles) {
  SLONG ct = 0;
  mr.BeginList("ResourceFiles", "RFIL", ct);
  if (ct != ctFiles) mr.Error("Inconsistent number of files");
  std::vector<CMetaDependency> admDependencies = std::vector<CMetaDependency>(size_t(ctFiles));
  for (SLONG i = 0; i < ctFiles; i++) {
    if (mdReadInteger("File") != i) mr.Error("Inconsistent numbering of dependent resource files.");
    admDependencies[size_t(i)].md_slFlags = mr.GetVersion() > 6 ? mdReadInteger("Flags") : 0;
    admDependencies[size_t(i)].md_strFileName = mdReadStringValue("FileName");
  }
  mr.EndList();
  return admDependencies;
}

// Dependencies load with their own readers; ours is set aside meanwhile.
// Returns whether any dependency is left to a proxy.
BOOL LoadDependencies(CMetaReader &mr, CStream &strm, std::vector<CMetaDependency> &admDependencies) {
  BOOL bProxied = FALSE;
  md_pmrCurrentReader = nullptr;
  for (CMetaDependency &md : admDependencies) {
    if (md.md_slFlags & RFF_PROXIED) {
      bProxied = TRUE;
      continue;
    }
    CheckAbort();
    md.md_prf = mdObtainDependencyFile(filApplyReplacements(md.md_strFileName));
  }
  md_pmrCurrentReader = &mr;
  SetCurrentStream(&strm);
  CheckAbort();
  return bProxied;
}

// Identifiers: each entry names its own position.
void ReadIdents(CMetaReader &mr, SLONG ctIdents) {
  SLONG ct = 0;
  mr.BeginList("Idents", "IDNT", ct);
  if (ct != ctIdents) mr.Error("Inconsistent number of idents");
  for (SLONG i = 0; i < ctIdents;) {
    const SLONG slPosition = mdReadInteger("Ident");
    const CString strName = mdReadStringValue("Name");
    mdSetLoaderIdent(slPosition, IDENT::FromText(strName));
    i = slPosition + 1;
  }
  mr.EndList();
}

// External types are known by name only; internal ones are described in
// full, then resolved and matched with the program's.
void ReadTypes(CMetaReader &mr, const FileCounts &fc) {
  SLONG ctExternalTypes = 0;
  mr.BeginList("ExternalTypes", "EXTY", ctExternalTypes);
  if (ctExternalTypes > fc.fc_ctTypes) mr.Error("Inconsistent number of datatypes");
  for (SLONG i = 0; i < ctExternalTypes; i++) {
    const SLONG slType = mdReadInteger("Type");
    const CString strName = mdReadStringValue("Name");
    CDataType *pdt = mdFindStoredDataType(strName, FALSE);
    if (pdt == nullptr && md_bKeepEditData) conWarning("Unknown type %1.\n", strName);
    if (mdGetLoaderType(slType) != nullptr) mr.ErrorF("Data type %1 is described twice", slType);
    mdSetLoaderType(slType, pdt);
  }
  mr.EndList();

  SLONG ct = 0;
  mr.BeginList("InternalTypes", "INTY", ct);
  if (ctExternalTypes + SQUAD(ct) != fc.fc_ctTypes) mr.Error("Inconsistent number of datatypes");
  for (SLONG i = 0; i < ct; i++) mdReadTypeRecord();
  mr.EndList();

  mdResolveStoredTypes();
  md_bMatchingStrippedFile = fc.fc_slStripped != 0;
  mdMatchStoredTypes();
  md_bMatchingStrippedFile = FALSE;
}

// External objects: resources of other files. Returns their count.
SLONG ReadExternalObjects(CMetaReader &mr, std::vector<CMetaDependency> &admDependencies, SLONG ctObjects) {
  SLONG ctExternal = 0;
  mr.BeginList("ExternalObjects", "EXOB", ctExternal);
  if (ctExternal > ctObjects) mr.Error("Inconsistent number of objects");
  for (SLONG i = 0; i < ctExternal; i++) {
    const SLONG slObject = mdReadInteger("Object");
    const SLONG slFile = mdReadInteger("File");
    const SLONG slResID = mdReadInteger("ResID");
    const SLONG slType = mdReadInteger("Type");
    mdBindExternalObject(admDependencies, slObject, slFile, slResID, slType);
  }
  mr.EndList();
  return ctExternal;
}

// Internal objects are all made before any value is read, so that values may
// refer to objects that come later.
void ReadInternalObjects(CMetaReader &mr, SLONG ctExternal, SLONG ctObjects) {
  const SLONG slVersion = mr.GetVersion();
  SLONG ctInternal = 0;
  ReadObjectTypes("InternalObjectTypes", "OBTY", ctInternal, ctExternal, ctObjects,
                  "Invalid number of internal objects", TRUE);
  SLONG ctEdit = 0;
  if (slVersion > 3) {
    ReadObjectTypes("EditObjectTypes", "EDTY", ctEdit, SQUAD(ctExternal) + ctInternal, ctObjects,
                    "Invalid number of edit objects", md_bKeepEditData);
  }
  CheckAbort();

  std::vector<bool> abRead(size_t(ctObjects), false);
  ReadObjectValues("InternalObjects", "OBJS", ctInternal, "Inconsistent number of internal objects", abRead);
  CheckAbort();
  // Without edit data the rest of the stream is of no use and is not read.
  if (md_bKeepEditData) {
    if (slVersion > 3) {
      ReadObjectValues("EditObjects", "EDOB", ctEdit, "Inconsistent number of edit objects", abRead);
    }
    mr.Finish();
  }
}

// The root object, checked, and every object told it was read; resources
// learn the file that owns them.
CMetaPointer FinishObjects(CMetaReader &mr, SLONG ctObjects, BOOL bProxied) {
  if (ctObjects < 1) mr.Error("File with no objects");
  const CMetaPointer mpRoot = mdGetLoaderObject(0);
  if (mpRoot.mp_pvObject == nullptr) mr.Error("File with no objects");
  // The caller gets the program's type of the root; a stored type ends with
  // the read.
  CDataType *pdtRoot = mdGetCurrentType(mpRoot.mp_pdtType);
  if (pdtRoot == nullptr || (pdtRoot->dt_ulFlags & DTF_STORED)) {
    mr.ErrorF("Cannot create objects of type %1.",
              mpRoot.mp_pdtType != nullptr ? mpRoot.mp_pdtType->dt_idName.GetText() : "");
  }
  mdMarkLoaderObjectUsed(0);
  // What an object is comes from its registered type, never from the file's
  // description of it.
  CDataType *pdtResourceFile = md_lktKnownTypes.lkt_pdtResourceFile;
  CResourceFile *prfRoot = pdtResourceFile != nullptr && CDataType::IsDerivedFrom(pdtRoot, pdtResourceFile)
                               ? static_cast<CResourceFile *>(mpRoot.mp_pvObject)
                               : nullptr;
  mdCheckLoaderResourceFile(prfRoot, mdGetCurrentReadStreamDescription());
  mdCheckLoaderObjectsOwned();
  if (prfRoot != nullptr && bProxied) mdMarkProxiedDependencies(prfRoot);

  // Nothing to do for any object when no type of the read's objects has a
  // hook and none is a resource: the objects are all of the table's stored
  // types, so those are asked instead.
  BOOL bAnyToDo = md_bLoaderMarkedInternal || (md_ulLoaderInternalClasses & TC_RESOURCE) != 0;
  for (size_t i = 0; !bAnyToDo && i < md_ctLoaderTypes; i++) {
    const LoaderTypeEntry &te = md_ateLoaderTypes[i];
    if (te.te_pdt != nullptr && !te.te_bCurrent) {
      bAnyToDo = mdSubobjectsMayHaveHooks(mdGetCurrentType(te.te_pdt), MDS_AFTERREAD);
    }
  }
  if (!bAnyToDo) return CMetaPointer(pdtRoot, mpRoot.mp_pvObject);
  CSubobjectHooks sh(MDS_AFTERREAD);
  for (INDEX i = 0; i < ctObjects; i++) {
    // The table answers from the object's registered type, as asked once
    // per type of the read.
    BOOL bResource = FALSE;
    const CMetaPointer mp = mdGetInternalLoaderObject(i, bResource);
    if (mp.mp_pdtType == nullptr || mp.mp_pvObject == nullptr) continue;
    sh.Apply(mdGetCurrentType(mp.mp_pdtType), mp.mp_pvObject);
    if (bResource) mdSetResourceOwnerFile(mp.mp_pvObject, prfRoot);
  }
  return CMetaPointer(pdtRoot, mpRoot.mp_pvObject);
}

// The file's sections in their order.
CMetaPointer ReadFileBody(CMetaReader &mr, CStream &strm) {
  const FileCounts fc = ReadInfo(mr);
  std::vector<CMetaDependency> admDependencies = ReadResourceFiles(mr, fc.fc_ctFiles);
  const BOOL bProxied = LoadDependencies(mr, strm, admDependencies);

  mdClearLoaderTables();
  mdSizeLoaderTypes(fc.fc_ctTypes);
  mdSizeLoaderObjects(fc.fc_ctObjects);
  mdSizeLoaderIdents(fc.fc_ctIdents);

  ReadIdents(mr, fc.fc_ctIdents);
  ReadTypes(mr, fc);
  const SLONG ctExternal = ReadExternalObjects(mr, admDependencies, fc.fc_ctObjects);
  ReadInternalObjects(mr, ctExternal, fc.fc_ctObjects);
  return FinishObjects(mr, fc.fc_ctObjects, bProxied);
}
}  // namespace

void mdAbortMetaFileReads(void) { _bAbort.store(true); }

BOOL mdAreMetaFileReadsAborted(void) { return _bAbort.load() ? TRUE : FALSE; }

CStream *mdGetCurrentReadStream(void) {
  CMutexLocker ml(&mdGetTypeRegistryMutex(), TRUE);
  return _pstrmCurrent;
}

INDEX mdGetMetaFileReadDepth(void) {
  CMutexLocker ml(&mdGetTypeRegistryMutex(), TRUE);
  return INDEX(_alrLoadStack.size());
}

SLONG mdGetMetaFileReadSize(INDEX iDepth) {
  CMutexLocker ml(&mdGetTypeRegistryMutex(), TRUE);
  if (iDepth < 0 || size_t(iDepth) >= _alrLoadStack.size()) return 0;
  return _alrLoadStack[size_t(iDepth)].lr_slSize;
}

CString mdGetCurrentReadStreamDescription(void) {
  CMutexLocker ml(&mdGetTypeRegistryMutex(), TRUE);
  return _pstrmCurrent != nullptr ? _pstrmCurrent->GetDescription() : CString();
}

CMetaPointer mdReadMetaFile(CStream &strm) {
  mdInstallBuiltInReadOperations();
  mdRefreshLoaderKnownTypes();
  {
    CMutexLocker ml(&mdGetTypeRegistryMutex(), TRUE);
    if (_alrLoadStack.empty()) _bAbort.store(false);
    _alrLoadStack.push_back(LoadRecord{strm.GetSize(), strm.GetDescription()});
  }
  const BOOL bOutermost = mdGetMetaFileReadDepth() == 1;
  const CMetaLoadStatistics mls = mdStartLoadStatistics();
  std::unique_ptr<CMetaReader> pmr;
  CMetaPointer mpRoot;
  // A read started while another's reader is current gives it back after.
  CMetaReader *pmrOuter = md_pmrCurrentReader;
  try {
    SetCurrentStream(&strm);
    pmr.reset(mdOpenMetaReader(strm));
    md_pmrCurrentReader = pmr.get();
    mpRoot = ReadFileBody(*pmr, strm);
    mdEndLoaderTables(FALSE);
  } catch (...) {
    md_bMatchingStrippedFile = FALSE;
    // The tables may hold nothing yet, or another read's: ending them is
    // harmless either way, since reads run one at a time.
    mdEndLoaderTables(TRUE);
    md_pmrCurrentReader = pmrOuter;
    pmr.reset();
    CMutexLocker ml(&mdGetTypeRegistryMutex(), TRUE);
    _pstrmCurrent = nullptr;
    _alrLoadStack.pop_back();
    throw;
  }
  md_pmrCurrentReader = pmrOuter;
  pmr.reset();
  {
    CMutexLocker ml(&mdGetTypeRegistryMutex(), TRUE);
    _pstrmCurrent = nullptr;
    _alrLoadStack.pop_back();
  }
  if (md_bReportReadStats && bOutermost) {
    const CString strStatistics = mdDescribeReadStatistics(mls);
    if (mdGetLoadStatisticsElapsed(mls).value > (SQUAD(1) << 32)) {
      conInfo("%1: %2\n", strm.GetDescription(), strStatistics);
    } else {
      conTrace("%1: %2\n", strm.GetDescription(), strStatistics);
    }
  }
  return mpRoot;
}
