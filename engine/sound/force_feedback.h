#pragma once
// The force-feedback mouse.

#include "core/strings/string.h"
#include "core/types.h"

// Starts the device with the application instance; the caller sets the out
// word to 0. FALSE when the device is not available.
BOOL ifeStartup(void *&pvInstance, ULONG &ulOut);
// The project file for the attached device; empty when none is found.
CString ifeLoadProjectForDevice(void);
// Loads a project; FALSE on failure.
BOOL ifeLoadProject(const CString &strProject);
// Stops the device and unloads its module; harmless when it never started.
void ifeShutdown(void);
