#pragma once
// The optional script-language interface: an object that the module
// "Bin/ScriptLua.module" creates, initialised when the "ScriptInterface"
// service starts, ticked once per frame and shut down when it stops. The
// module exports "scrInitializeModule" (no arguments) and
// "scrCreateInterface" (returns the object).

#include <cstdint>

#include "core/types.h"

class IScriptInterface {
public:
  virtual ~IScriptInterface(void) {}
  virtual void Initialize(void) = 0;
  virtual void Shutdown(void) = 0;
  // Kept for the table's order; the system never calls it.
  virtual void Reserved(void) {}
  // The arguments are pointer-sized, so that callers can pass a text.
  virtual INDEX Call(intptr_t iArgument0, intptr_t iArgument1) = 0;
  virtual void Tick(void) = 0;
};

typedef void ScrInitializeModuleFunction(void);
typedef IScriptInterface *ScrCreateInterfaceFunction(void);

constexpr const char *SCR_LANGUAGE_MODULE = "Bin/ScriptLua.module";

// The loaded interface, or null.
IScriptInterface *scrGetLuaInterface(void);
// Loads the module and initialises its interface unless one is loaded. A
// module that cannot be loaded is logged as an error and leaves no
// interface.
void scrLoadLuaInterface(void);
// The interface's Call; without an interface a code guard and 0.
INDEX scrCallLuaInterface(intptr_t iArgument0, intptr_t iArgument1);
// The service's start and stop.
void scrStartScriptInterface(void);
void scrStopScriptInterface(void);
