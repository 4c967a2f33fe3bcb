#pragma once
// The system's message box for errors that end the program.

// Shows the text in an error message box and returns when it is closed.
// Without a display, and in tests, the text goes to standard error instead.
void osShowErrorMessageBox(const char *strCaption, const char *strText);

// When set, called instead of showing anything: tests answer message boxes
// with it, so no test ever blocks.
typedef void (*OsMessageBoxHook)(const char *strCaption, const char *strText);
extern OsMessageBoxHook os_pfMessageBoxHook;
