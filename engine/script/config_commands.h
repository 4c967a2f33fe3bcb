#pragma once
// Configuration files through the script machine: the core's configuration
// reader runs its sections as console commands once the script interface's
// service has started, and assigns constants directly before that.

#include "core/strings/string.h"

// Runs a section's command block in the console module, without adding it
// to the history.
void scrExecuteConfigurationCommand(const CString &strCommand);
// Starts the next section in a fresh console module.
void scrResetConfigurationModule(void);

// Fill and empty the configuration reader's hooks (core/hooks.h).
void scrInstallConfigurationHooks(void);
void scrRemoveConfigurationHooks(void);
