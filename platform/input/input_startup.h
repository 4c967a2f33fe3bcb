#pragma once
// Input start-up: the default input devices and the control-block table.

// Makes and registers the null device "None" and the keyboard-and-mouse
// device, and makes the control-block table. Called once by engine start-up.
void inpStartup(void);
