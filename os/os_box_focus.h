#pragma once
// The keyboard for the system's message box on an X server without a window
// manager. There nobody gives a new window the input focus: the server
// hands the keys to the window under the pointer, and the box never asks
// for the focus itself, so Enter and Escape would reach it only while the
// pointer happens to lie over it. While the box is up, a watcher on an X
// connection of its own gives the box the focus as it appears; where a
// window manager runs, the watcher leaves the focus to it.

struct OsBoxFocus;

// Starts watching for the box with the title, when the box will be drawn
// on an X server; null (nothing started) otherwise, and when no X library
// or server answers.
OsBoxFocus *osStartBoxFocus(const char *strTitle);
// Stops the watcher once the box is closed; null is ignored.
void osStopBoxFocus(OsBoxFocus *pbf);
