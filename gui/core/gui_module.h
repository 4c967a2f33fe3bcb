#pragma once
// The GUI is the built-in module "DovuvaDuz": its start entry registers the
// metadata of every GUI class and puts the module's beacon into its file.

class CDynamicModuleFile;

void DovuvaDuz_Startup_t(CDynamicModuleFile *pdmf);
void DovuvaDuz_Cleanup(CDynamicModuleFile *pdmf);
