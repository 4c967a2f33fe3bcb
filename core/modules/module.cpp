#include "core/modules/module.h"

#include "core/containers/static_stack_array.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/meta_global.h"

namespace {
CModule *mod_pmodRegistration = nullptr;

// Modules live until the process ends; the list frees them at exit.
struct ModuleStore {
  CStaticStackArray<CModule *> ms_apmod;
  ~ModuleStore(void) {
    for (INDEX i = 0; i < ms_apmod.Count(); i++) delete ms_apmod[i];
  }
};

CStaticStackArray<CModule *> &ModuleList(void) {
  static ModuleStore ms;
  return ms.ms_apmod;
}

}  // namespace

CModule::~CModule() {}

CModule *modCreateModule(const char *strName) {
  // The first modules are made before the core's types are declared; their
  // blocks are then charged to no type.
  CModule *pmod = new (mdGetType<CModule>()) CModule(IDENT::FromText(strName != nullptr ? strName : ""));
  mod_pmodRegistration = pmod;
  ModuleList().Push(pmod);
  return pmod;
}

void modEndRegistration(void) { mod_pmodRegistration = nullptr; }

CModule *modGetRegistrationModule(void) { return mod_pmodRegistration; }

CModule *modFindModule(const char *strName) {
  if (strName == nullptr || strName[0] == 0) return nullptr;
  const IDENT idName = IDENT::FromText(strName);
  CStaticStackArray<CModule *> &sapmod = ModuleList();
  for (INDEX i = 0; i < sapmod.Count(); i++) {
    if (sapmod[i]->mod_idName == idName) return sapmod[i];
  }
  return nullptr;
}

INDEX modGetModuleCount(void) { return ModuleList().Count(); }

CModule *modGetModule(INDEX iModule) {
  if (iModule < 0 || iModule >= ModuleList().Count()) return nullptr;
  return ModuleList()[iModule];
}

// Module records are runtime state: the metadata only creates, constructs,
// destroys and deletes them, and shows their names.
MD_DECLARATIONS(Core) {
  MD_CLASS(CModule, CResource, 1)
    MD_MEMBER(IDENT, mod_idName, 1, 0)
  MD_END_CLASS()
}
