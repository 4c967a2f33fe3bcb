#pragma once
// Module files: a loadable resource file ("Bin/" + name + ".module") that
// stands for a code module. Loading it runs the module's start-up entry,
// which registers the module's metadata and puts the module's beacon into
// the file; the module's services then catch up with the run levels already
// reached. Freeing the file runs the module's clean-up entry and stops its
// services.

#include "core/meta/types/type_variable.h"
#include "core/modules/dynamic_module_loader.h"
#include "core/resources/resource_file.h"

class CModule;
class CStream;
class CDynamicModuleFile;

// A module's start-up and clean-up entries.
typedef void (*ModuleEntryFunction)(CDynamicModuleFile *pdmf);

class CDynamicModuleFile : public CResourceFile {
public:
  CDynamicLoader dmf_dlLoader;
  CModule *dmf_pmodModule = nullptr;  // null until found
  ModuleEntryFunction dmf_pfStartup = nullptr;
  ModuleEntryFunction dmf_pfCleanup = nullptr;  // null when the module has none

  CDynamicModuleFile(void) = default;
  // Unloads the module: clean-up entry, services stopped and the module's
  // globals removed, the file out of the stock, the library freed.
  ~CDynamicModuleFile() override;
  MD_DECLARE_TYPE()
};

// Loads the module file that the stream stands for (its description is the
// virtual path) on the main thread; throws otherwise, and when the module's
// code or its start-up entry cannot be found.
CDynamicModuleFile *modLoadModuleFile(CStream &strm);

// Registers the data types of module files and beacons, creates the module
// files' file type and makes it load through modLoadModuleFile; the core main
// calls it once, after the built-in data types.
void modCreateModuleFileType(void);
