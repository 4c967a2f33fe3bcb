#pragma once
// Modules: named units ("Core", "Engine", the GUI, every loaded module file)
// that own the metadata declarations registered while they are current. A
// module is created once and lives for the whole process.

#include "core/ident/ident.h"
#include "core/strings/string.h"

class CModule {
public:
  IDENT mod_idName;
  void *mod_pvExtra = nullptr;  // free for the module's owner; nothing here reads it

  CModule(void) {}
  explicit CModule(IDENT idName) : mod_idName(idName) {}
  CModule(const CModule &) = delete;
  CModule &operator=(const CModule &) = delete;
};

// Creates the module, makes it the current registration module and appends it
// to the module list.
CModule *modCreateModule(const char *strName);
// No module receives registrations until the next one is created.
void modEndRegistration(void);
// The module that receives metadata registrations, or null.
CModule *modGetRegistrationModule(void);
// The first module of that name in creation order, or null.
CModule *modFindModule(const char *strName);
// Every module created, in creation order.
INDEX modGetModuleCount(void);
CModule *modGetModule(INDEX iModule);
