/*
 * Keeps each registered type in three places that must agree: a list in registration order, a
 * table by name and a table by former name, all inside one registry object made on first use.
 * Registration and removal change the three under one mutex and then raise the generation counter,
 * which tells holders of remembered lookups to ask again. The lookups take the same mutex, and the
 * text versions turn the text into an identifier first.
 */
#include "core/meta/types/type_registry.h"

#include <atomic>

#include "core/containers/counted_container.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/ident_hash_table.h"
#include "core/meta/types/lasting_object.h"
#include "core/text/compare.h"
#include "core/threads/mutex.h"

namespace {
IDENT NameOf(const void *pv) { return static_cast<const CDataType *>(pv)->dt_idName; }
// The table holds addresses passed in as CDataType pointers, so this cast needs CDataType to sit
// at the start of CDataType_Struct.
IDENT FormerNameOf(const void *pv) { return static_cast<const CDataType_Struct *>(pv)->dts_idFormerName; }

struct TypeRegistry {
  // Counted: a script module unregisters its types newest first, each found
  // at once from the end.
  CCountedContainer<CDataType> tr_cdtTypes;
  CIdentHashTable tr_ihtByName;
  CIdentHashTable tr_ihtByFormerName;

  TypeRegistry(void) {
    tr_cdtTypes.cc_cList.SetGrowStep(16);
    // Room at first for the types of the engine and a module or two (two
    // nodes a bucket), since room asked for is populated at once; growth as
    // before. Few classes have former names.
    tr_ihtByName.Init(1000, 2, 10, &NameOf);
    tr_ihtByFormerName.Init(1000, 1, 10, &FormerNameOf);
    // Matches the table sizes above: 1000 buckets of 2 nodes make 2000 records, and 1000 of 1 make
    // 1000.
    tr_ihtByName.iht_stRecords.st_aSlots.Reserve(2000);
    tr_ihtByFormerName.iht_stRecords.st_aSlots.Reserve(1000);
  }
};

TypeRegistry &Registry(void) { return mdLastingObject<TypeRegistry>(); }

// The kind is tested before the cast because only struct records have the former-name field.
BOOL HasFormerName(const CDataType *pdt) {
  return pdt->dt_slKind == DTT_STRUCT && static_cast<const CDataType_Struct *>(pdt)->dts_idFormerName != IDENT();
}
}  // namespace

CMutex &mdGetTypeRegistryMutex(void) { return mdLastingObject<CMutex>(); }

CDynamicContainer<CDataType> &mdGetDataTypeList(void) { return Registry().tr_cdtTypes.cc_cList; }

void mdRegisterDataType(CDataType *pdt) {
  if (pdt == nullptr) return;
  CMutexLocker ml(&mdGetTypeRegistryMutex(), TRUE);
  TypeRegistry &tr = Registry();
  tr.tr_cdtTypes.Add(pdt);
  tr.tr_ihtByName.Add(pdt);
  if (HasFormerName(pdt)) tr.tr_ihtByFormerName.Add(pdt);
  // Raised after the tables are changed; the release pairs with the acquire in
  // mdGetTypeRegistryGeneration.
  _md_ulTypeRegistryGeneration.fetch_add(1, std::memory_order_release);
}

void mdUnregisterDataType(CDataType *pdt) {
  CMutexLocker ml(&mdGetTypeRegistryMutex(), TRUE);
  TypeRegistry &tr = Registry();
  // The list decides whether the type is registered; if it is not, the tables and the generation
  // stay untouched.
  if (pdt == nullptr || !tr.tr_cdtTypes.Remove(pdt)) return;
  tr.tr_ihtByName.Remove(pdt);
  // The former name must be the same as at registration: if it had been cleared since, the entry
  // would stay behind in the table.
  if (HasFormerName(pdt)) tr.tr_ihtByFormerName.Remove(pdt);
  _md_ulTypeRegistryGeneration.fetch_add(1, std::memory_order_release);
}

CDataType *mdFindDataType(IDENT idName) {
  CMutexLocker ml(&mdGetTypeRegistryMutex(), TRUE);
  return static_cast<CDataType *>(Registry().tr_ihtByName.Find(idName));
}

CDataType *mdFindDataTypeByName(const char *strName) {
  if (strName == nullptr || strName[0] == 0) return nullptr;
  IDENT idName;
  // A text that has no identifier cannot be the name of a registered type, so the answer is null
  // without taking the registry mutex.
  return IDENT::FindText(strName, idName) ? mdFindDataType(idName) : nullptr;
}

CDataType *mdFindDataTypeByFormerName(IDENT idFormerName) {
  CMutexLocker ml(&mdGetTypeRegistryMutex(), TRUE);
  return static_cast<CDataType *>(Registry().tr_ihtByFormerName.Find(idFormerName));
}

CDataType *mdFindDataTypeByFormerName(const char *strFormerName) {
  if (strFormerName == nullptr || strFormerName[0] == 0) return nullptr;
  IDENT idFormerName;
  return IDENT::FindText(strFormerName, idFormerName) ? mdFindDataTypeByFormerName(idFormerName) : nullptr;
}

CDataType *mdFindStoredDataType(const char *strName, BOOL bIgnoreCase) {
  if (strName == nullptr || strName[0] == 0) return nullptr;
  // Held across all three attempts so that they see the same registry. The two finders called
  // below lock it again on this thread, so the mutex must allow nested locking.
  CMutexLocker ml(&mdGetTypeRegistryMutex(), TRUE);
  const IDENT idName = IDENT::FromText(strName);
  CDataType *pdt = mdFindDataType(idName);
  if (pdt == nullptr) pdt = mdFindDataTypeByFormerName(idName);
  if (pdt != nullptr || !bIgnoreCase) return pdt;
  CDynamicContainer<CDataType> &cdt = Registry().tr_cdtTypes.cc_cList;
  for (INDEX i = 0; i < cdt.Count(); i++) {
    if (strCompareNoCase(cdt[i]->dt_idName.GetText(), strName) == 0) return cdt[i];
  }
  return nullptr;
}
