#pragma once
// What the installer module fills in the core's hooks when it starts.

// The console's and scripts' "insCreateCopyActionsFromFileList" reaches the
// media-list reader.
void insFillActionHooks(void);
