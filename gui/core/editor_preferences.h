#pragma once
// The editing tools' preference sections ("Gui/MacroCompileLog",
// "Edit/Light config") and the memory-tracker commands.

// Each registers at GUI start-up.
void guiRegisterMacroCompileLogPreferences(void);
void guiRegisterLightConfigPreferences(void);
void guiRegisterMemoryTrackerCommands(void);
