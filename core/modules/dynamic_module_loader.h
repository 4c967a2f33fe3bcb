#pragma once
// The code behind a module file: entry points either linked into the
// executable (found in the static symbol registry) or exported by a library
// that the system loads from "Bin/" + name + ".module".

#include "core/types.h"

// One way of holding a module's code; the handle below owns one.
class CDynamicLoaderImp {
public:
  void *dli_pvLibrary = nullptr;  // null while static or not loaded

  CDynamicLoaderImp(void) = default;
  CDynamicLoaderImp(const CDynamicLoaderImp &) = delete;
  CDynamicLoaderImp &operator=(const CDynamicLoaderImp &) = delete;
  // Frees the library.
  virtual ~CDynamicLoaderImp(void);
  virtual void Load(const char *strVirtualPath);
  // Frees the library if one is loaded.
  virtual void Unload(void);
  virtual void *GetSymbol(const char *strName);
  virtual BOOL IsLoaded(void);
};

class CDynamicLoader {
public:
  CDynamicLoader(void);
  ~CDynamicLoader(void);
  CDynamicLoader(const CDynamicLoader &) = delete;
  CDynamicLoader &operator=(const CDynamicLoader &) = delete;

  // Takes a module that registers its start-up entry in the static symbol
  // registry as it is; otherwise loads its library. Only module files
  // ("Bin/" + name + ".module") are accepted. Throws when the module cannot
  // be found.
  void Load(const char *strVirtualPath) { dl_pimp->Load(strVirtualPath); }
  void Unload(void) { dl_pimp->Unload(); }
  // A library's export (throws when it has none), or the static registry's
  // record (null when there is none).
  void *GetSymbol(const char *strName) { return dl_pimp->GetSymbol(strName); }
  BOOL IsLoaded(void) { return dl_pimp->IsLoaded(); }

private:
  CDynamicLoaderImp *dl_pimp;
};

// The name of a module file's start-up entry: its file name without folder
// and extension, followed by "_Startup_t"; its clean-up entry's: followed by
// "_Cleanup".
constexpr const char *MOD_STARTUP_SUFFIX = "_Startup_t";
constexpr const char *MOD_CLEANUP_SUFFIX = "_Cleanup";
