#include "core/meta/types/meta_global.h"

#include <cstring>

#include "core/containers/dynamic_container.h"
#include "core/errors/code_guard.h"
#include "core/meta/types/ident_hash_table.h"
#include "core/meta/types/lasting_object.h"
#include "core/modules/module.h"

namespace {
IDENT NameOf(const void *pv) { return static_cast<const CMetaGlobal *>(pv)->mg_idName; }

// Every global is in the list and, by its name, in the table. A script
// module unregisters its thousands of functions newest first: the table
// tells whether a global is held more than once, so a global held once is
// found at once from the end of the list.
struct MetaGlobalRegistry {
  CDynamicContainer<CMetaGlobal> mgr_cmgGlobals;
  CIdentHashTable mgr_ihtByName;

  MetaGlobalRegistry(void) {
    mgr_cmgGlobals.SetGrowStep(16);
    // Room at first for the engine's globals and more (two nodes a
    // bucket), as for the types; growth as before.
    mgr_ihtByName.Init(1000, 2, 10, &NameOf);
    mgr_ihtByName.iht_stRecords.st_aSlots.Reserve(2000);
  }

  // Takes the global out of the table; FALSE when it was not held.
  BOOL Remove(CMetaGlobal *pmg, INDEX iSlot) {
    if (!mgr_ihtByName.Remove(pmg)) return FALSE;
    // The first slot holding it goes, the last global moving into it.
    if (mgr_ihtByName.CountRecord(pmg) > 0) {
      iSlot = mgr_cmgGlobals.Find(pmg);
    } else if (iSlot < 0) {
      iSlot = mgr_cmgGlobals.FindLast(pmg);
    }
    mgr_cmgGlobals.RemoveSlot(iSlot);
    return TRUE;
  }
};

MetaGlobalRegistry &Registry(void) { return mdLastingObject<MetaGlobalRegistry>(); }
}  // namespace

CMetaGlobal::CMetaGlobal(const char *strName, void *pvAddress, SLONG slScriptCodePos, const CDataTypeRef &dtrType,
                         CModule *pmod, ULONG ulFlags, const char *strAlias)
    : mg_idName(IDENT::FromText(strName)),
      mg_pvAddress(pvAddress),
      mg_slScriptCodePos(slScriptCodePos),
      mg_dtrType(dtrType),
      mg_pmodModule(pmod != nullptr ? pmod : mdGetRegistrationModule()),
      mg_ulFlags(ulFlags) {
  if (strAlias != nullptr && strAlias[0] != 0) mg_idAlias = IDENT::FromText(strAlias);
}

CModule *mdGetRegistrationModule(void) { return modGetRegistrationModule(); }

CDynamicContainer<CMetaGlobal> &mdGetMetaGlobals(void) { return Registry().mgr_cmgGlobals; }

void mdRegisterMetaGlobal(CMetaGlobal *pmg) {
  if (pmg == nullptr) return;
  MetaGlobalRegistry &mgr = Registry();
  mgr.mgr_cmgGlobals.PushGrowing(pmg);
  mgr.mgr_ihtByName.Add(pmg);
}

void mdUnregisterMetaGlobal(CMetaGlobal *pmg) {
  MetaGlobalRegistry &mgr = Registry();
  if (pmg != nullptr) mgr.Remove(pmg, -1);
}

void mdUnregisterModuleGlobals(CModule *pmod) {
  if (CODEGUARD_FAILS(pmod != nullptr)) return;
  MetaGlobalRegistry &mgr = Registry();
  CDynamicContainer<CMetaGlobal> &cmg = mgr.mgr_cmgGlobals;
  for (INDEX i = cmg.Count() - 1; i >= 0; i--) {
    // A removal moves the last record into the slot, which was already seen.
    if (i >= cmg.Count() || cmg[i]->mg_pmodModule != pmod) continue;
    CMetaGlobal *pmg = cmg[i];
    mgr.Remove(pmg, i);
  }
}

CMetaGlobal *mdFindMetaGlobal(const char *strName) {
  if (strName == nullptr || strName[0] == 0) return nullptr;
  IDENT idName;
  return IDENT::FindText(strName, idName) ? mdFindMetaGlobal(idName) : nullptr;
}

CMetaGlobal *mdFindMetaGlobal(IDENT idName) {
  return static_cast<CMetaGlobal *>(Registry().mgr_ihtByName.Find(idName));
}

CMetaGlobal *mdFindMetaGlobalByAlias(const char *strAlias) {
  if (strAlias == nullptr || strAlias[0] == 0) return nullptr;
  CDynamicContainer<CMetaGlobal> &cmg = Registry().mgr_cmgGlobals;
  for (INDEX i = 0; i < cmg.Count(); i++) {
    const char *strOwn = cmg[i]->mg_idAlias.GetText();
    if (strOwn != nullptr && std::strcmp(strOwn, strAlias) == 0) return cmg[i];
  }
  return nullptr;
}
