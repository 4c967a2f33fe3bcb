#pragma once
// Script module files ("*.scm" definitions with ".scb" compiled modules) as
// resource files.

// Registers the "CScriptModuleFile" data type and creates its file handler.
// Engine start-up calls it first among the engine's file types.
void scrRegisterScriptModuleFile(void);
