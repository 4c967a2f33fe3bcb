#pragma once
// Meta globals: every named global that declarations make visible (console
// variables, services, meta-functions) and the globals that scripts declare,
// in one registry found by name. The registry only points to the records;
// whoever declared a record owns it.

#include "core/containers/dynamic_container.h"
#include "core/containers/static_array.h"
#include "core/meta/types/data_type_kinds.h"

class CModule;

// Meta-global flags.
enum : ULONG {
  MGF_COMPLETION = 0x2,  // the console's completion offers the global
  MGF_FLAG4 = 0x4,       // declared on some console variables; carried, not interpreted
  MGF_SCRIPT = 0x8,      // declared by a script: run from its code position
};

class CMetaGlobal {
public:
  IDENT mg_idName;                // for example "fil_bPreferZips"
  IDENT mg_idAlias;               // a second name, or a short description
  void *mg_pvAddress = nullptr;   // variable, service record or call stub
  SLONG mg_slScriptCodePos = -1;  // for a function that a script declared
  CDataTypeRef mg_dtrType;        // value type, "CService", or a function signature
  CModule *mg_pmodModule = nullptr;
  ULONG mg_ulFlags = 0;  // MGF_ values
  SLONG mg_slSecondIndex = -1;
  CStaticArray<CDataType_Hint> mg_ahntHints;

  CMetaGlobal(void) = default;
  // A null module takes the current registration module; a null alias gives
  // the empty alias.
  CMetaGlobal(const char *strName, void *pvAddress, SLONG slScriptCodePos, const CDataTypeRef &dtrType, CModule *pmod,
              ULONG ulFlags, const char *strAlias);
};

// The module whose declarations are being registered, or null.
CModule *mdGetRegistrationModule(void);

// All registered meta globals, in registration order; creates the registry on
// first use. The registry takes no lock: globals are registered and found on
// the main thread.
CDynamicContainer<CMetaGlobal> &mdGetMetaGlobals(void);
// Appends the record; duplicates are not checked (the newest is found first).
void mdRegisterMetaGlobal(CMetaGlobal *pmg);
// Removes a registered record (the last one in the list takes its place) and
// its name; a record that is not registered is left alone.
void mdUnregisterMetaGlobal(CMetaGlobal *pmg);
// Removes every global of the module, scanning from the end of the list.
void mdUnregisterModuleGlobals(CModule *pmod);
// Null for a null or empty name, without interning it.
CMetaGlobal *mdFindMetaGlobal(const char *strName);
CMetaGlobal *mdFindMetaGlobal(IDENT idName);
// The first record in registration order whose alias is the text; null for a
// null or empty text.
CMetaGlobal *mdFindMetaGlobalByAlias(const char *strAlias);
