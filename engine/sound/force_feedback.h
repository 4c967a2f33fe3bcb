#pragma once
// The force-feedback mouse: an outside module, "Bin/ImmWrapper.module",
// wraps the device maker's effect library. Start-up opens the mouse through
// it, picks the effect project for the mouse by its product name from
// "Data/IFeel.txt" and loads it into the device. Main thread only.

#include "core/strings/string.h"
#include "core/types.h"

constexpr const CHAR *IFE_MODULE = "Bin/ImmWrapper.module";
constexpr const CHAR *IFE_DEVICE_LIST = "Data/IFeel.txt";
constexpr const CHAR *IFE_DEFAULT_PROJECT = "Data/Default.ifr";
// Lines of the device list that are read at most.
constexpr INDEX IFE_MAX_LIST_LINES = 1000;
// Characters of the product-name buffer the module fills.
constexpr INDEX IFE_PRODUCT_NAME_SIZE = 260;

// Loads the module when needed and opens the mouse with the two platform
// handles; TRUE when a mouse was found. Every failure is logged.
BOOL ifeStartup(void *pvModuleHandle, void *pvPlatformHandle);
// Closes the device and unloads the module; harmless when never started.
void ifeShutdown(void);
// The project file named for the open mouse in the device list, else the
// list's "Default" line, else IFE_DEFAULT_PROJECT; empty when the list cannot
// be read.
CString ifeLoadProjectForDevice(void);
// Loads the project (a virtual path) into the device; FALSE on failure and,
// silently, without the module.
BOOL ifeLoadProject(const CString &strFileName);

// The mouse is open.
BOOL ifeIsMouseInitialized(void);
