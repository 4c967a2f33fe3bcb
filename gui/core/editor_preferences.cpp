#include "gui/core/editor_preferences.h"

// Neutral until the editor preference records exist.
void guiRegisterMacroCompileLogPreferences(void) {}

// Neutral until the editor preference records exist.
void guiRegisterLightConfigPreferences(void) {}

// Neutral until the memory-tracker commands exist.
void guiRegisterMemoryTrackerCommands(void) {}
