#pragma once
// Finishing the data types a module declares once pass 1 has seen them all.

void sccFinishModuleTypes(void);
