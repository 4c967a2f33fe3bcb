/*
 * Sends a fatal message to the log, then to a message box, then ends the process with code 1. Held
 * output is released first, so texts written earlier come before the fatal line.
 */
#include "core/log/fatal.h"

#include "core/log/console.h"
#include "core/log/console_hold.h"
#include "core/log/line_writer.h"
#include "core/system/message_box.h"

#include <cstdlib>

[[noreturn]] void conExitProcess(SLONG slExitCode) { std::exit(slExitCode); }

[[noreturn]] void conFatalErrorText(const char *strMessage) {
  if (strMessage == nullptr) strMessage = "";
  conReleaseHeld();
  conWriteText(CMT_FATAL, strMessage);
  sysShowMessageBox(strMessage);
  conExitProcess(1);
}

[[noreturn]] void conFatalErrorV(const char *strFormat, const FormatArgList &fal) {
  conReleaseHeld();
  conPrintV(CMT_FATAL, strFormat, fal);
  const CString strMessage = strPrintFV(strFormat, fal);
  sysShowMessageBox(strMessage.Text());
  conExitProcess(1);
}
