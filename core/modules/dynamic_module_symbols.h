#pragma once
// The registry of static symbols: entry points of modules that are linked
// into the executable, found by name where a module kept in a library would
// be asked for its exports. Records are made by static initialisers beside
// their functions and only read once the application runs.
//
//   static CStaticSymbol _ssStartup("DovuvaDuz_Startup_t", &DovuvaDuz_Startup_t);

#include "core/strings/string.h"

class CStaticSymbol {
public:
  CString ss_strName;
  void *ss_pvAddress;

  // Appends the record to the registry; for static initialisation.
  template <class T>
  CStaticSymbol(const char *strName, T *pAddress) : CStaticSymbol(strName, reinterpret_cast<void *>(pAddress)) {}
  CStaticSymbol(const char *strName, void *pvAddress);
  CStaticSymbol(const CStaticSymbol &) = delete;
  CStaticSymbol &operator=(const CStaticSymbol &) = delete;

  // The address of the first record whose name equals the name, ignoring
  // ASCII case; null when none does.
  static void *Find(const char *strName);
};
