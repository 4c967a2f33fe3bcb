#pragma once
// The message box of errors that end the program.

#include "core/types.h"

// Shows the text in a message box captioned "Message" with the error icon and
// returns when it is closed. While it is shown, the window layer's count of
// open system message boxes is one higher.
void sysShowMessageBox(const char *strText);
