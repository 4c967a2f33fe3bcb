#include "engine/script/script_module_file.h"

// Neutral until script module files exist.
void scrRegisterScriptModuleFile(void) {}
