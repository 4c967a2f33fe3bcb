#pragma once
// The installer application's start: the module of its classes, the restart
// from a copy in the temporary folder, the source folder, custom ini file,
// log and locale, the GUI module, and then the installer's run.

#include "core/strings/string.h"

// Registers the installer's classes in the module "Installer".
void insRegisterModule(void);
// Copies the executable into the temporary folder and starts the copy with
// the source folder and the custom ini file; throws when no copy could be
// made or started (nothing of the copy is left then).
void insRestartFromTempFolder(const CHAR *strCustomIniFile);
// Loads the GUI module and links the types it and the installer registered.
void insLoadGuiModule(void);
// The installer's main function, from the restart check to the end of its run.
void insMain(void);
// Run by the application run once the engine is up: insMain, then every
// module unloaded, last first.
void insApplicationCallback(void);
// After the run: a restarted copy in the temporary folder removes itself.
void insRemoveRestartedCopy(void);
// The Setup executable's whole life, from its arguments to its exit code:
// the application run with the installer, then the log file closed and a
// restarted copy removed.
SLONG insRunSetup(int argc, char **argv);
