#pragma once
// Compiling script code into a module: every source file of a module, or one
// console command as the whole source of a module. Both read the sources,
// parse them into trees, declare and compile what stands at module level
// (pass 1) and then the bodies pass 1 recorded (pass 2).

#include "core/strings/string.h"

class CScriptModule;

// The outcome, also stored in the module; FALSE at once for a null module.
// The module that was current before stays current (or, with none before,
// the compiled module is). A source that cannot be opened is a compile
// error thrown to the caller.
BOOL sccCompileModule(CScriptModule *pscm);
// The text (ending in ";") as the module's only source; the module stays
// current on return, so the caller can run it from its entry offset.
BOOL sccCompileCommand(CScriptModule *pscm, const CString &strCommand);
// Pass 1 over the parsed units into the current module.
void sccCompileUnits(void);
