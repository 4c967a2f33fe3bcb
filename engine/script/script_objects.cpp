#include "engine/script/script_objects.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>

#include "core/errors/exception.h"
#include "core/memory/memory.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/data_type_functions.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/script/script_stack.h"
#include "core/meta/types/type_operations.h"
#include "engine/script/class_functions.h"
#include "engine/script/script_lookup.h"
#include "engine/script/script_module.h"
#include "engine/script/script_vm.h"

namespace {
// The scripted function of that name of the class, or null.
CMetaGlobal *ScriptedFunction(CDataType *pdt, const char *strName) {
  if (pdt == nullptr || pdt->dt_slKind != DTT_STRUCT) return nullptr;
  const INDEX iSlot = scrFindFunctionIndex(strName, pdt);
  if (iSlot < 0) return nullptr;
  CMetaGlobal *pmg = scrGetClassFunction(pdt, iSlot);
  return pmg != nullptr && (pmg->mg_ulFlags & MGF_SCRIPT) != 0 ? pmg : nullptr;
}

// The operations' slots: a class without a scripted function of its own
// leaves the object as it is (the engine's construction would come back
// here).
void ConstructSlot(CDataType *pdt, void *pvObject) {
  if (CMetaGlobal *pmg = ScriptedFunction(pdt, "Constructor")) scrRunScriptFunction(pmg, pvObject);
}
void DestructSlot(CDataType *pdt, void *pvObject) {
  if (CMetaGlobal *pmg = ScriptedFunction(pdt, "Destructor")) scrRunScriptFunction(pmg, pvObject);
}

// The class the object's adapter data names, when it names one.
CMetaPointer AdapterDynamicPointer(CDataType *pdt, void *pvObject) {
  if (pvObject == nullptr) return CMetaPointer(pdt, pvObject);
  try {
    const SLONG slOffset = scrGetAdapterDataOffset(pdt);
    CDataType *pdtStored = nullptr;
    memcpy(&pdtStored, static_cast<UBYTE *>(pvObject) + slOffset, sizeof(pdtStored));
    if (pdtStored != nullptr && CDataType::IsDerivedFrom(pdtStored, pdt)) return CMetaPointer(pdtStored, pvObject);
  } catch (const QuorvelEngine::CException &) {
    // A class without adapter data is its objects' own type.
  }
  return CMetaPointer(pdt, pvObject);
}

void FillScriptSlots(CDataTypeFunctions &dtf) {
  dtf.Set<MDS_NEW>(&scrNewScriptObject);
  dtf.Set<MDS_DELETE>(&scrDeleteScriptObject);
  dtf.Set<MDS_DYNAMICPOINTER>(&AdapterDynamicPointer);
  dtf.Set<MDS_CONSTRUCT>(&ConstructSlot);
  dtf.Set<MDS_DESTRUCT>(&DestructSlot);
}

size_t ObjectSize(CDataType *pdt) {
  if (pdt == nullptr || pdt->dt_slSize <= 0) excThrowF("Cannot create objects of type %1.", "");
  return size_t(pdt->dt_slSize);
}
}  // namespace

CDataTypeFunctions *scrMakeScriptClassFunctions(CDataType *pdtBase) {
  // A table differs only by the base's dynamic-pointer operation, and tables
  // live as long as the process: one per such operation serves every class,
  // however often classes are declared, compiled and read.
  // Built in place and never destroyed, as the tables are: a class may be
  // deleted while global objects are destroyed.
  static std::mutex &_mxTables = *new (std::malloc(sizeof(std::mutex))) std::mutex;
  static std::map<MetaCode, CDataTypeFunctions *> &_mapTables =
      *new (std::malloc(sizeof(std::map<MetaCode, CDataTypeFunctions *>))) std::map<MetaCode, CDataTypeFunctions *>;
  const MetaCode pfDynamic = pdtBase != nullptr && pdtBase->dt_pdtfFunctions != nullptr
                                 ? pdtBase->dt_pdtfFunctions->dtfs_apfSlots[MDS_DYNAMICPOINTER]
                                 : nullptr;
  std::lock_guard<std::mutex> lock(_mxTables);
  CDataTypeFunctions *&pdtf = _mapTables[pfDynamic];
  if (pdtf == nullptr) {
    pdtf = mdNewFunctions();
    FillScriptSlots(*pdtf);
    if (pfDynamic != nullptr) pdtf->dtfs_apfSlots[MDS_DYNAMICPOINTER] = pfDynamic;
  }
  return pdtf;
}

void scrRunScriptFunction(CMetaGlobal *pmg, void *pvObject) {
  // The caller may be a run of another module, in the middle of a frame: it
  // gets every register back, also when the function fails or throws past us.
  struct CSaved {
    SLONG s_slSP = _vm_slSP;
    SLONG s_slFP = _vm_slFP;
    SLONG s_slIP = _vm_slIP;
    CScriptModule *s_pscm = _vm_pscmCurrent;
    ~CSaved(void) {
      _vm_slIP = s_slIP;
      _vm_slSP = s_slSP;
      _vm_slFP = s_slFP;
      _vm_pscmCurrent = s_pscm;
      _vm_bEnd = FALSE;
    }
  } saved;
  vmPushPointer(pvObject);
  vmPushZeros(VM_SLOT_SIZE);
  _vm_pscmCurrent = reinterpret_cast<CScriptModule *>(pmg->mg_pmodModule);
  _vm_slIP = pmg->mg_slScriptCodePos;
  vmGetScriptVM()->Run();
}

void scrConstructScriptObject(CDataType *pdt, void *pvObject) {
  CMetaGlobal *pmg = ScriptedFunction(pdt, "Constructor");
  if (pmg == nullptr) return mdConstructInPlace(pdt, pvObject);
  scrRunScriptFunction(pmg, pvObject);
}

void scrDestructScriptObject(CDataType *pdt, void *pvObject) {
  CMetaGlobal *pmg = ScriptedFunction(pdt, "Destructor");
  if (pmg == nullptr) return mdDestructInPlace(pdt, pvObject);
  scrRunScriptFunction(pmg, pvObject);
}

CMetaPointer scrNewScriptObject(CDataType *pdt, INDEX ctObjects) {
  const size_t size = ObjectSize(pdt);
  if (ctObjects < 0) {
    void *pv = memAllocate(size, pdt);
    scrConstructScriptObject(pdt, pv);
    return CMetaPointer(pdt, pv);
  }
  UBYTE *pub = static_cast<UBYTE *>(memAllocateArray(size * size_t(ctObjects), ctObjects, pdt));
  for (INDEX i = 0; i < ctObjects; i++) scrConstructScriptObject(pdt, pub + size * size_t(i));
  return CMetaPointer(pdt, pub);
}

void scrDeleteScriptObject(CDataType *pdt, void *pvObject, INDEX ctObjects) {
  if (pvObject == nullptr) return;
  const size_t size = ObjectSize(pdt);
  if (ctObjects < 0) {
    scrDestructScriptObject(pdt, pvObject);
    memAccountFree(pvObject, pdt);
    memFree(pvObject);
    return;
  }
  UBYTE *pub = static_cast<UBYTE *>(pvObject);
  for (INDEX i = 0; i < ctObjects; i++) scrDestructScriptObject(pdt, pub + size * size_t(i));
  memAccountFreeArray(pvObject, pdt);
  memFreeArray(pvObject);
}
