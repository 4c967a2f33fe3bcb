#pragma once
// Fatal errors end the process: an FTL log line, a message box, exit code 1.

// Raises a fatal error with an already formatted message. Allocates nothing
// before the message is out, so running out of memory can still report.
[[noreturn]] void conFatalErrorText(const char *strMessage);
