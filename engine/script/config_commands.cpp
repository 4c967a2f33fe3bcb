/*
 * Connects the core's configuration reader to the script machine through two function pointers,
 * which hold the functions here from install until removal sets them back to null.
 */
#include "engine/script/config_commands.h"

#include "core/hooks.h"
#include "engine/script/script_vm.h"

void scrExecuteConfigurationCommand(const CString &strCommand) {
  vmGetScriptVM()->ExecuteCommand(strCommand, FALSE);
}

void scrResetConfigurationModule(void) { vmGetScriptVM()->ResetConsoleModule(); }

void scrInstallConfigurationHooks(void) {
  cfg_pfExecuteConsoleCommand = &scrExecuteConfigurationCommand;
  cfg_pfResetConsoleModule = &scrResetConfigurationModule;
}

void scrRemoveConfigurationHooks(void) {
  cfg_pfExecuteConsoleCommand = nullptr;
  cfg_pfResetConsoleModule = nullptr;
}
