/*
 * Points the core's copy-action hook at the installer's own function.
 */
#include "installer/actions/action_hooks.h"

#include "core/hooks.h"
#include "installer/actions/copy_file_action.h"

void insFillActionHooks(void) { stb_pfCreateCopyActionsFromFileList = &insCreateCopyActionsFromFileList; }
