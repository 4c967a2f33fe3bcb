#pragma once
// The graphics state in which the GUI paints.

// Alpha blending by source alpha, no alpha or depth test, no depth writes,
// back faces culled, counter-clockwise fronts. The window augment sets it
// before painting.
void guiSetPaintState(void);
