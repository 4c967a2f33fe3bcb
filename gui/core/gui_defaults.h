#pragma once
// The default skin's resources: borders, cursors, colours, sizes, icons,
// control types and the controls that edit each data type.

// The last registration step of GUI start-up.
void guiRegisterGuiDefaults(void);
