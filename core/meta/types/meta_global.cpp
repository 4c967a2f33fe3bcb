#include "core/meta/types/meta_global.h"

#include <cstring>

#include "core/containers/counted_container.h"
#include "core/errors/code_guard.h"
#include "core/meta/types/ident_hash_table.h"
#include "core/meta/types/lasting_object.h"
#include "core/modules/module.h"

namespace {
IDENT NameOf(const void *pv) { return static_cast<const CMetaGlobal *>(pv)->mg_idName; }

struct MetaGlobalRegistry {
  // Counted: a script module unregisters its thousands of functions newest
  // first, each found at once from the end.
  CCountedContainer<CMetaGlobal> mgr_cmgGlobals;
  CIdentHashTable mgr_ihtByName;

  MetaGlobalRegistry(void) {
    mgr_cmgGlobals.cc_cList.SetGrowStep(16);
    mgr_ihtByName.Init(1000, 10, 10, &NameOf);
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

CDynamicContainer<CMetaGlobal> &mdGetMetaGlobals(void) { return Registry().mgr_cmgGlobals.cc_cList; }

void mdRegisterMetaGlobal(CMetaGlobal *pmg) {
  if (pmg == nullptr) return;
  MetaGlobalRegistry &mgr = Registry();
  mgr.mgr_cmgGlobals.Add(pmg);
  mgr.mgr_ihtByName.Add(pmg);
}

void mdUnregisterMetaGlobal(CMetaGlobal *pmg) {
  MetaGlobalRegistry &mgr = Registry();
  if (pmg == nullptr || !mgr.mgr_cmgGlobals.Remove(pmg)) return;
  mgr.mgr_ihtByName.Remove(pmg);
}

void mdUnregisterModuleGlobals(CModule *pmod) {
  if (CODEGUARD_FAILS(pmod != nullptr)) return;
  MetaGlobalRegistry &mgr = Registry();
  CDynamicContainer<CMetaGlobal> &cmg = mgr.mgr_cmgGlobals.cc_cList;
  for (INDEX i = cmg.Count() - 1; i >= 0; i--) {
    // A removal moves the last record into the slot, which was already seen.
    if (i >= cmg.Count() || cmg[i]->mg_pmodModule != pmod) continue;
    CMetaGlobal *pmg = cmg[i];
    mgr.mgr_cmgGlobals.Remove(pmg, i);
    mgr.mgr_ihtByName.Remove(pmg);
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
  CDynamicContainer<CMetaGlobal> &cmg = Registry().mgr_cmgGlobals.cc_cList;
  for (INDEX i = 0; i < cmg.Count(); i++) {
    const char *strOwn = cmg[i]->mg_idAlias.GetText();
    if (strOwn != nullptr && std::strcmp(strOwn, strAlias) == 0) return cmg[i];
  }
  return nullptr;
}
