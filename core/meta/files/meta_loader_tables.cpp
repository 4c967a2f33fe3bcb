#include <algorithm>
#include <utility>
#include <vector>

#include "core/errors/exception.h"
#include "core/format/translate.h"
#include "core/handles/handles.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/data_type.h"
#include "core/meta/files/meta_loader.h"
#include "core/meta/files/meta_loader_entries.h"
#include "core/meta/files/meta_loader_file.h"
#include "core/meta/files/meta_reader.h"
#include "core/meta/files/stored_type_values.h"
#include "core/meta/types/type_registry.h"
#include "core/objects/smart_object.h"
#include "core/resources/load_tasks.h"
#include "core/resources/resource_file.h"


CLoaderKnownTypes md_lktKnownTypes;

void mdRefreshLoaderKnownTypes(void) {
  md_lktKnownTypes.lkt_pdtResource = mdFindDataTypeByName("CResource");
  md_lktKnownTypes.lkt_pdtResourceFile = mdFindDataTypeByName("CResourceFile");
  md_lktKnownTypes.lkt_pdtResourceProxy = mdFindDataTypeByName("CResourceProxy");
  md_lktKnownTypes.lkt_pdtBool = mdFindDataTypeByName("BOOL");
}
INDEX md_iLoaderObjectBeingRead = -1;

std::vector<LoaderTypeEntry> md_ateLoaderTypes;
std::vector<LoaderObjectEntry> md_aoeLoaderObjects;
size_t md_ctLoaderTypes = 0;
size_t md_ctLoaderObjects = 0;
ULONG md_ulLoaderInternalClasses = 0;
INDEX md_ctLoaderInternalNonRoot = 0;
INDEX md_ctLoaderOwned = 0;
BOOL md_bLoaderMarkedInternal = FALSE;

void mdLoaderError(const CString &strMessage) {
  if (md_pmrCurrentReader != nullptr) md_pmrCurrentReader->Error(strMessage);
  throw QuorvelEngine::CSimpleException(strMessage);
}

void mdLoaderIndexError(INDEX i, size_t ctSize, const char *strMessage) {
  mdLoaderError(strPrintF(strTranslate(strMessage), i, INDEX(ctSize)));
}

namespace {
constexpr const char *IDENT_INDEX_ERROR = "ZODUMetaRead.IdentIndexError=Ident index out of bounds. (%1/%2)";
using TypeEntry = LoaderTypeEntry;
using ObjectEntry = LoaderObjectEntry;
std::vector<TypeEntry> &_ateTypes = md_ateLoaderTypes;
std::vector<ObjectEntry> &_aoeObjects = md_aoeLoaderObjects;
// The identifiers live in the standard library's memory too.
std::vector<IDENT> _aidIdents;

[[noreturn]] void LoaderError(const CString &strMessage) { mdLoaderError(strMessage); }
inline void CheckIndex(INDEX i, size_t ctSize, const char *strMessage) { mdCheckLoaderIndex(i, ctSize, strMessage); }

void CheckGrowth(INDEX ct) {
  if (ct < 0) LoaderError(strPrintF("Invalid count %1", ct));
  if (md_pmrCurrentReader != nullptr) md_pmrCurrentReader->CheckCount(ct, 0);
}

BOOL IsResourceType(CDataType *pdt) {
  CDataType *pdtResource = md_lktKnownTypes.lkt_pdtResource;
  return pdtResource != nullptr && CDataType::IsDerivedFrom(pdt, pdtResource);
}

BOOL IsResourceFileType(CDataType *pdt) {
  CDataType *pdtFile = md_lktKnownTypes.lkt_pdtResourceFile;
  return pdtFile != nullptr && CDataType::IsDerivedFrom(pdt, pdtFile);
}

// Lowers a count without running the object's unreferenced operation: the
// read's reference goes, the object stays for whoever takes it next.
class CReferenceLowering : public CSmartObject {
public:
  static void Lower(CSmartObject *pso) {
    std::atomic<SLONG> CSmartObject::*pmCount = &CReferenceLowering::so_slRefCount;
    (pso->*pmCount).fetch_sub(1, std::memory_order_acq_rel);
  }
};

// The type under which an object of the table is deleted: the current type
// of its stored type.
CDataType *DeletionType(CDataType *pdt) { return pdt != nullptr ? pdt->dt_pdtTwin : nullptr; }

ULONG ComputeClass(CDataType *pdtStored) {
  CDataType *pdt = DeletionType(pdtStored);
  CDataType *pdtSmart = mdGetType<CSmartObject>();
  ULONG ulClass = TC_KNOWN;
  if (IsResourceType(pdt)) ulClass |= TC_RESOURCE;
  if (IsResourceFileType(pdt)) ulClass |= TC_RESOURCE_FILE;
  if (pdtSmart != nullptr && CDataType::IsDerivedFrom(pdt, pdtSmart)) ulClass |= TC_SMART;
  return ulClass;
}

// A type of this read's table keeps its answer there; any other (an external
// object bound to another file's type) is asked each time.
ULONG ClassOf(CDataType *pdtStored) {
  if (pdtStored == nullptr) return TC_KNOWN;
  const INDEX i = pdtStored->dt_slFileReadIndex;
  if (i < 0 || size_t(i) >= _ateTypes.size() || _ateTypes[size_t(i)].te_pdt != pdtStored) {
    return ComputeClass(pdtStored);
  }
  TypeEntry &te = _ateTypes[size_t(i)];
  if ((te.te_ulClass & TC_KNOWN) == 0) te.te_ulClass = ComputeClass(pdtStored);
  return te.te_ulClass;
}

// Deletes the objects of a failed read. Smart objects that others still
// reference are left to the releases that deleting those others makes; what
// only a ring of references keeps is left alone rather than freed twice. An
// object that another of the read owns waits for its owner, whose destructor
// may delete it with what it holds: owners go first, and what they leave is
// deleted after them.
void DeleteEveryInternalObject(void) {
  struct Doomed {
    ULONG d_ulHandle;
    CDataType *d_pdt;
    void *d_pv;
    BOOL d_bSmart;
    INDEX d_iOwner;  // in the list below; -1 when no object of the list owns it
  };
  std::vector<Doomed> adDoomed;
  CDataType *pdtSmart = mdGetType<CSmartObject>();
  // What a file made of this read lists is among the objects below, each
  // deleted once there; the file's own release would delete it a second time,
  // or a resource that the lists hold twice. Nor may a resource whose last
  // reference goes turn to a file deleted before it.
  for (const ObjectEntry &oe : _aoeObjects) {
    if (oe.oe_bExternal || oe.oe_mp.mp_pvObject == nullptr) continue;
    CDataType *pdt = DeletionType(oe.oe_mp.mp_pdtType);
    if (IsResourceFileType(pdt)) {
      CResourceFile *prf = static_cast<CResourceFile *>(oe.oe_mp.mp_pvObject);
      prf->rf_crsShared.Clear();
      prf->rf_crsExposed.Clear();
    } else if (IsResourceType(pdt)) {
      CResource *pres = static_cast<CResource *>(oe.oe_mp.mp_pvObject);
      pres->rs_iExposeID = -1;
      pres->rs_prfOwner = nullptr;
    }
  }
  std::vector<INDEX> aiDoomed(_aoeObjects.size(), -1);
  for (size_t i = 0; i < _aoeObjects.size(); i++) {
    const ObjectEntry &oe = _aoeObjects[i];
    if (oe.oe_bExternal || oe.oe_mp.mp_pvObject == nullptr) continue;
    CDataType *pdt = DeletionType(oe.oe_mp.mp_pdtType);
    const BOOL bSmart = pdtSmart != nullptr && CDataType::IsDerivedFrom(pdt, pdtSmart);
    aiDoomed[i] = INDEX(adDoomed.size());
    adDoomed.push_back(Doomed{hdlPointerToHandle(oe.oe_mp.mp_pvObject), pdt, oe.oe_mp.mp_pvObject, bSmart, -1});
  }
  for (size_t i = 0; i < _aoeObjects.size(); i++) {
    const INDEX iOwner = _aoeObjects[i].oe_iOwner;
    if (aiDoomed[i] >= 0 && iOwner >= 0 && size_t(iOwner) < aiDoomed.size()) {
      adDoomed[size_t(aiDoomed[i])].d_iOwner = aiDoomed[size_t(iOwner)];
    }
  }
  // Whether the object is still there; forgets it once it has gone.
  const auto IsAlive = [&](Doomed &d) {
    if (d.d_pv != nullptr && hdlHandleToPointer(d.d_ulHandle) != d.d_pv) d.d_pv = nullptr;
    return d.d_pv != nullptr;
  };
  BOOL bProgress = TRUE;
  while (bProgress) {
    bProgress = FALSE;
    for (Doomed &d : adDoomed) {
      if (!IsAlive(d)) continue;
      if (d.d_iOwner >= 0 && IsAlive(adDoomed[size_t(d.d_iOwner)])) continue;
      if (d.d_bSmart && static_cast<CSmartObject *>(d.d_pv)->GetRefCount() > 0) continue;
      void *pv = d.d_pv;
      d.d_pv = nullptr;
      mdDeleteObject(d.d_pdt, pv);
      bProgress = TRUE;
    }
  }
}
}  // namespace

void mdClearLoaderTables(void) {
  mdForgetStoredValuePlans();
  std::vector<TypeEntry>().swap(_ateTypes);
  std::vector<ObjectEntry>().swap(_aoeObjects);
  md_ctLoaderTypes = 0;
  md_ctLoaderObjects = 0;
  md_ulLoaderInternalClasses = 0;
  md_ctLoaderInternalNonRoot = 0;
  md_ctLoaderOwned = 0;
  md_bLoaderMarkedInternal = FALSE;
  std::vector<IDENT>().swap(_aidIdents);
}

void mdSizeLoaderTypes(INDEX ct) {
  CheckGrowth(ct);
  _ateTypes.resize(_ateTypes.size() + size_t(ct));
  md_ctLoaderTypes = _ateTypes.size();
}

void mdSizeLoaderObjects(INDEX ct) {
  CheckGrowth(ct);
  _aoeObjects.resize(_aoeObjects.size() + size_t(ct));
  md_ctLoaderObjects = _aoeObjects.size();
}

void mdSizeLoaderIdents(INDEX ct) {
  CheckGrowth(ct);
  _aidIdents.resize(_aidIdents.size() + size_t(ct));
}

void mdSetLoaderType(INDEX i, CDataType *pdt) {
  CheckIndex(i, _ateTypes.size(), MD_TYPE_INDEX_ERROR);
  _ateTypes[size_t(i)].te_pdt = pdt;
  _ateTypes[size_t(i)].te_bCurrent = TRUE;
  _ateTypes[size_t(i)].te_ulClass = 0;
  if (pdt != nullptr) pdt->dt_slFileReadIndex = i;
}

void mdMarkStoredLoaderType(CDataType *pdt) {
  const INDEX i = pdt->dt_slFileReadIndex;
  CheckIndex(i, _ateTypes.size(), MD_TYPE_INDEX_ERROR);
  _ateTypes[size_t(i)].te_bCurrent = FALSE;
}

BOOL mdIsCurrentLoaderType(INDEX i) {
  CheckIndex(i, _ateTypes.size(), MD_TYPE_INDEX_ERROR);
  return _ateTypes[size_t(i)].te_bCurrent;
}

CDataType *mdGetLoaderType(INDEX i) {
  CheckIndex(i, _ateTypes.size(), MD_TYPE_INDEX_ERROR);
  return _ateTypes[size_t(i)].te_pdt;
}

INDEX mdGetLoaderTypeCount(void) { return INDEX(_ateTypes.size()); }

void mdSetLoaderTypeLink(INDEX i, SLONG slLinkedIndex) {
  CheckIndex(i, _ateTypes.size(), MD_TYPE_INDEX_ERROR);
  _ateTypes[size_t(i)].te_slLink = slLinkedIndex;
}

SLONG mdGetLoaderTypeLink(INDEX i) {
  CheckIndex(i, _ateTypes.size(), MD_TYPE_INDEX_ERROR);
  return _ateTypes[size_t(i)].te_slLink;
}

void mdSetLoaderObject(INDEX i, CDataType *pdt, void *pvObject) {
  CheckIndex(i, _aoeObjects.size(), MD_OBJECT_INDEX_ERROR);
  ObjectEntry &oe = _aoeObjects[size_t(i)];
  if (oe.oe_mp.mp_pvObject != nullptr) LoaderError(strPrintF("Object %1 is defined twice", i));
  oe.oe_mp = CMetaPointer(pdt, pvObject);
  oe.oe_bExternal = TRUE;
  oe.oe_bUsed = FALSE;
  oe.oe_bReferenceTaken = FALSE;
  oe.oe_ubClass = UBYTE(ClassOf(pdt));
  // The object's registered type decides, not what the file says of it.
  if (pvObject != nullptr && (oe.oe_ubClass & TC_RESOURCE) != 0) {
    CSmartObject::AddRef(static_cast<CSmartObject *>(pvObject));
    oe.oe_bReferenceTaken = TRUE;
  }
}

void mdMarkLoaderObjectInternal(INDEX i) {
  CheckIndex(i, _aoeObjects.size(), MD_OBJECT_INDEX_ERROR);
  _aoeObjects[size_t(i)].oe_bExternal = FALSE;
  md_ulLoaderInternalClasses |= _aoeObjects[size_t(i)].oe_ubClass;
  md_bLoaderMarkedInternal = TRUE;
}

BOOL mdIsLoaderObjectExternal(INDEX i) {
  CheckIndex(i, _aoeObjects.size(), MD_OBJECT_INDEX_ERROR);
  return _aoeObjects[size_t(i)].oe_bExternal;
}

CMetaPointer mdGetLoaderObject(INDEX i) {
  if (i == -1) return CMetaPointer();
  CheckIndex(i, _aoeObjects.size(), MD_OBJECT_INDEX_ERROR);
  return _aoeObjects[size_t(i)].oe_mp;
}

void mdMarkLoaderObjectUsed(INDEX i) {
  if (i < 0) return;
  CheckIndex(i, _aoeObjects.size(), MD_OBJECT_INDEX_ERROR);
  _aoeObjects[size_t(i)].oe_bUsed = TRUE;
}

BOOL mdIsLoaderObjectUsed(INDEX i) {
  CheckIndex(i, _aoeObjects.size(), MD_OBJECT_INDEX_ERROR);
  return _aoeObjects[size_t(i)].oe_bUsed;
}

INDEX mdGetLoaderObjectCount(void) { return INDEX(_aoeObjects.size()); }

void mdLoaderOwnerError(INDEX iOwned, INDEX iOwner) {
  LoaderError(strPrintF("Object %1 cannot be owned by object %2", iOwned, iOwner));
}

void mdCheckLoaderObjectsOwned(void) {
  // Every internal object but the root has an owner: there is nothing to
  // look for.
  if (!md_bLoaderMarkedInternal && md_ctLoaderOwned == md_ctLoaderInternalNonRoot) return;
  for (size_t i = 1; i < _aoeObjects.size(); i++) {
    const ObjectEntry &oe = _aoeObjects[i];
    if (oe.oe_bExternal || !oe.oe_bUsed || oe.oe_iOwner >= 0 || oe.oe_mp.mp_pvObject == nullptr) continue;
    CDataType *pdt = DeletionType(oe.oe_mp.mp_pdtType);
    if (oe.oe_ubClass & TC_RESOURCE) continue;
    if ((oe.oe_ubClass & TC_SMART) != 0 && static_cast<CSmartObject *>(oe.oe_mp.mp_pvObject)->GetRefCount() > 0) {
      continue;
    }
    LoaderError(strPrintF("Object %1 of type '%2' is referenced, but no object owns it", INDEX(i),
                          pdt != nullptr ? pdt->dt_idName.GetText() : ""));
  }
}

namespace {
// The table's objects by address, for the lists of a resource file: each
// address answers the first entry that holds it.
class CObjectsByAddress {
public:
  CObjectsByAddress(void) {
    oba_aEntries.reserve(_aoeObjects.size());
    for (size_t i = 0; i < _aoeObjects.size(); i++) {
      const void *pv = _aoeObjects[i].oe_mp.mp_pvObject;
      if (pv != nullptr) oba_aEntries.emplace_back(pv, INDEX(i));
    }
    std::sort(oba_aEntries.begin(), oba_aEntries.end());
  }
  INDEX Find(const void *pv) const {
    const auto it = std::lower_bound(oba_aEntries.begin(), oba_aEntries.end(), std::pair<const void *, INDEX>(pv, -1));
    return it != oba_aEntries.end() && it->first == pv ? it->second : -1;
  }

private:
  std::vector<std::pair<const void *, INDEX>> oba_aEntries;
};

void CheckListedResources(CResourceFile *prfRoot, const CString &strFile, std::vector<bool> &abListed) {
  // The release deletes each listed resource, and a resource that thinks
  // itself outside the file deletes itself when its last reference goes: a
  // listed resource must be one of this file's own objects, listed once, owned
  // by no other object, and know the list it is in.
  if (prfRoot->rf_crsShared.Count() == 0 && prfRoot->rf_crsExposed.Count() == 0) return;
  const CObjectsByAddress oba;
  const auto CheckList = [&](const CDynamicContainer<CResource> &crs, BOOL bShared) {
    for (INDEX i = 0; i < crs.Count(); i++) {
      CResource *pres = crs[i];
      if (pres == nullptr) continue;
      const INDEX iObject = oba.Find(pres);
      const char *strFault = nullptr;
      if (iObject < 0 || _aoeObjects[size_t(iObject)].oe_bExternal) {
        strFault = "is not an object of the file";
      } else if (abListed[size_t(iObject)]) {
        strFault = "is listed twice";
      } else if (_aoeObjects[size_t(iObject)].oe_iOwner >= 0) {
        strFault = "is owned by another object";
      } else if (bShared && (pres->rs_iID == -1 || pres->rs_prf != prfRoot)) {
        strFault = "does not name the file as its own";
      } else if (!bShared && (pres->rs_iExposeID == -1 || pres->IsInFile())) {
        strFault = "is not exposed by the file";
      }
      if (strFault != nullptr) {
        throw QuorvelEngine::CFileException(
            strPrintF("Resource %1 listed by the file %2.", iObject, strFault).Text(), strFile);
      }
      abListed[size_t(iObject)] = true;
    }
  };
  CheckList(prfRoot->rf_crsShared, TRUE);
  CheckList(prfRoot->rf_crsExposed, FALSE);
}
}  // namespace

void mdCheckLoaderResourceFile(CResourceFile *prfRoot, const CString &strFile) {
  const size_t ctObjects = _aoeObjects.size();
  // Only a resource or a resource file has anything to check; a read that
  // made neither need not look for one.
  BOOL bAnyResource = FALSE;
  const BOOL bMadeResources = (md_ulLoaderInternalClasses & (TC_RESOURCE | TC_RESOURCE_FILE)) != 0;
  for (size_t i = 1; bMadeResources && i < ctObjects; i++) {
    const ObjectEntry &oe = _aoeObjects[i];
    if ((oe.oe_ubClass & (TC_RESOURCE | TC_RESOURCE_FILE)) == 0 || oe.oe_mp.mp_pvObject == nullptr || oe.oe_bExternal) {
      continue;
    }
    bAnyResource = TRUE;
    // Another file made by the read would delete what it lists when the read
    // frees it as unused, or with the file that owns it.
    if ((oe.oe_ubClass & TC_RESOURCE_FILE) != 0) {
      throw QuorvelEngine::CFileException(
          strPrintF("Object %1 is a resource file, but not the file's root.", INDEX(i)).Text(), strFile);
    }
  }
  if (!bAnyResource && (prfRoot == nullptr || (prfRoot->rf_crsShared.Count() == 0 && prfRoot->rf_crsExposed.Count() == 0))) {
    return;
  }
  std::vector<bool> abListed(ctObjects, false);
  if (prfRoot != nullptr) CheckListedResources(prfRoot, strFile, abListed);
  // A resource that the file does not list must not think itself in a list:
  // as one of a file it would never delete itself when its last reference
  // goes, and as an exposed one it would take itself out of a list that does
  // not hold it.
  for (size_t i = 1; i < _aoeObjects.size(); i++) {
    const ObjectEntry &oe = _aoeObjects[i];
    if (oe.oe_bExternal || oe.oe_mp.mp_pvObject == nullptr) continue;
    if ((oe.oe_ubClass & TC_RESOURCE) == 0 || abListed[i]) continue;
    const CResource *pres = static_cast<const CResource *>(oe.oe_mp.mp_pvObject);
    if (pres->IsInFile() || (prfRoot != nullptr && pres->rs_iExposeID != -1)) {
      throw QuorvelEngine::CFileException(
          strPrintF("Resource %1 is not listed by the file, but names a list as its own.", INDEX(i)).Text(), strFile);
    }
  }
}

void mdSetLoaderIdent(INDEX i, IDENT id) {
  CheckIndex(i, _aidIdents.size(), IDENT_INDEX_ERROR);
  _aidIdents[size_t(i)] = id;
}

IDENT mdGetLoaderIdent(INDEX i) {
  CheckIndex(i, _aidIdents.size(), IDENT_INDEX_ERROR);
  return _aidIdents[size_t(i)];
}

void mdRunDeferredDeletion(ULONG ulHandle, CDataType *pdt) {
  void *pv = hdlHandleToPointer(ulHandle);
  if (pv != nullptr) mdDeleteObject(pdt, pv);
}

void mdEndLoaderTables(BOOL bFailed) {
  // The references that setting the objects took.
  INDEX ctUnused = 0;
  for (ObjectEntry &oe : _aoeObjects) {
    if (oe.oe_bReferenceTaken) {
      CSmartObject *pso = static_cast<CSmartObject *>(oe.oe_mp.mp_pvObject);
      CSmartObject::AddRef(pso);
      CSmartObject::Release(pso);
      CReferenceLowering::Lower(pso);
      oe.oe_bReferenceTaken = FALSE;
    }
    if (!oe.oe_bExternal && !oe.oe_bUsed && oe.oe_mp.mp_pvObject != nullptr) ctUnused++;
  }

  if (bFailed) {
    DeleteEveryInternalObject();
  } else if (ctUnused > 0) {
    const CString strFile = mdGetCurrentReadStreamDescription();
    for (size_t i = 0; i < _aoeObjects.size(); i++) {
      const ObjectEntry &oe = _aoeObjects[i];
      if (oe.oe_bExternal || oe.oe_bUsed || oe.oe_mp.mp_pvObject == nullptr) continue;
      CDataType *pdt = DeletionType(oe.oe_mp.mp_pdtType);
      if (md_iReportUnusedObjects == 2) {
        conInfo("Object %1 type '%2' from '%3' will be deleted because it isn't used.\n", INDEX(i),
                pdt != nullptr ? pdt->dt_idName.GetText() : "", strFile);
      }
      const ULONG ulHandle = hdlPointerToHandle(oe.oe_mp.mp_pvObject);
      resPostDeferredDeletion(ulHandle, pdt);
    }
    if (md_iReportUnusedObjects > 0) {
      conTrace("Meta loader deleted %1 unused objects from '%2' file.\n", ctUnused, strFile);
    }
  }

  // Stored types belong to the read; current types only forget the index.
  for (TypeEntry &te : _ateTypes) {
    if (te.te_pdt == nullptr) continue;
    te.te_pdt->dt_slFileReadIndex = -1;
    if (te.te_pdt->dt_ulFlags & DTF_STORED) {
      memDeleteObject(te.te_pdt);
      te.te_pdt = nullptr;
    }
  }
  md_iLoaderObjectBeingRead = -1;
  mdClearLoaderTables();
}
