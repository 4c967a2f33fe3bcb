#pragma once
// Module files by their beacon: a module file ("Bin/" + name + ".module")
// holds a marker resource named "Beacon" with the ID 1000; whoever holds a
// reference to it keeps the module file, and so the module, loaded. The
// module loader keeps such references for the modules an application loads.

#include "core/containers/static_stack_array.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/ptr.h"
#include "core/resources/resource.h"
#include "core/strings/string.h"

// The beacon's name and ID within its module file.
constexpr const CHAR *MOD_BEACON_NAME = "Beacon";
constexpr INDEX MOD_BEACON_ID = 1000;

class CModuleBeacon : public CResource {
public:
  MD_DECLARE_TYPE()
};

// A new beacon, charged to its data type.
CModuleBeacon *modCreateModuleBeacon(void);

class CModuleLoader {
public:
  struct Entry {
    CString ml_strFileName;
    Ptr<CModuleBeacon> ml_pBeacon;
  };

  CModuleLoader(void);
  ~CModuleLoader(void);
  CModuleLoader(const CModuleLoader &) = delete;
  CModuleLoader &operator=(const CModuleLoader &) = delete;

  // Obtains the module file's beacon, which loads the module file and starts
  // its services, and keeps it. On failure: with bFatal a fatal error, else
  // an ERR line and FALSE.
  BOOL LoadModule(const CHAR *strFileName, BOOL bFatal);
  // Releases the beacons from the last loaded to the first.
  void UnloadAll(void);
  // The same, and frees the list's storage.
  void Clear(void);

  INDEX Count(void) const { return ml_aeModules.Count(); }
  const Entry &GetEntry(INDEX i) const { return ml_aeModules[i]; }

private:
  CStaticStackArray<Entry> ml_aeModules;
};
