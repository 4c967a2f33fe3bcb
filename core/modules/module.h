#pragma once
// Modules: named units ("Core", "Engine", the GUI, every loaded module file)
// that own the metadata declarations registered while they are current. A
// module is created once and lives for the whole process.

#include "core/ident/ident.h"
#include "core/meta/types/type_variable.h"
#include "core/resources/resource.h"
#include "core/strings/string.h"

// A resource so that the metadata can create, show and delete module records
// like any other object; a module record is held by no file.
class CModule : public CResource {
public:
  MD_DECLARE_TYPE()

  IDENT mod_idName;
  void *mod_pvExtra = nullptr;  // free for the module's owner; nothing here reads it

  CModule(void) {}
  explicit CModule(IDENT idName) : mod_idName(idName) {}
  ~CModule() override;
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
