#pragma once
// The default skin's resources: borders, cursors, colours, sizes, icons,
// control types and the controls that edit each data type. The images lie
// under "Content/QuorvelEditor2/Gui/Default/"; a missing one skips what it
// holds (with the registries' warnings) and everything else registers.

// The last registration step of GUI start-up: the groups below in this
// order (derived colours read the colours registered before them).
void guiRegisterGuiDefaults(void);
void guiRegisterDefaultBorders(void);
void guiRegisterDefaultCursors(void);
void guiRegisterDefaultColors(void);
void guiRegisterDefaultValues(void);
void guiRegisterDefaultIcons(void);
