#pragma once
// Metadata registration of the modules "Core" and "Engine": each creates its
// module, reads the module's declaration blocks in their fixed order, ends
// the registration and runs the configuration sections that waited for it.

void mdRegisterCoreMetadata(void);
void mdRegisterEngineMetadata(void);

// The text documents' file type, which engine start-up registers among the
// engine's file types.
void engRegisterTextFileType(void);
