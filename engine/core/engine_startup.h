#pragma once
// The engine's wrap around the application's main function: the executable's
// entry hands its main function to engRunApplication, which starts the core
// with the engine's own main function. That starts the engine, runs the
// application's main function and takes the engine down again before the
// core shuts down.

#include "core/modules/app_run.h"
#include "core/types.h"

// Keeps the application's main function and returns the core's run of the
// engine's main function (corStartCore) with the command line, the show flag
// and the core options; the process exit code.
SLONG engRunApplication(CoreMainFunction *pfApplicationMain, const CHAR *strCommandLine, SLONG slShowFlag,
                        const CHAR *strOptions);
// Engine start-up, the application's main function, then the engine's
// shut-down: "Group.Application" down to level 10, the handle count, force
// feedback off.
void engApplicationMain(void);
// Registers the engine module and the metadata of "Core" and "Engine",
// raises "Group.Application" to 20, starts the built-in graphics and sound
// back ends and logs the machine's report.
void engStartup(void);
// Starts force feedback and loads the attached device's project, falling
// back once to "Data/Default.ifr"; the last step of start-up.
void engStartForceFeedback(void);

// The run level to which start-up raises "Group.Application", and the one to
// which shut-down lowers it.
constexpr SLONG ENG_APPLICATION_TOP_LEVEL = 20;
constexpr SLONG ENG_APPLICATION_SHUTDOWN_LEVEL = 10;
// The engine's own module file, never loaded from disk.
constexpr const CHAR *ENG_MODULE_FILE_NAME = "Bin/Engine.module";
