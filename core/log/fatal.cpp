#include "core/log/fatal.h"

#include "core/log/console.h"
#include "core/log/line_writer.h"
#include "os/os_message_box.h"

#include <cstdlib>

namespace {
void ShowSystemErrorBox(const char *strText) { osShowErrorMessageBox("Message", strText); }
}  // namespace

ConMessageBoxFunction con_pfFatalMessageBox = ShowSystemErrorBox;

[[noreturn]] void conExitProcess(SLONG slExitCode) { std::exit(slExitCode); }

[[noreturn]] void conFatalErrorText(const char *strMessage) {
  if (strMessage == nullptr) strMessage = "";
  conWriteText(CMT_FTL, strMessage);
  if (con_pfFatalMessageBox != nullptr) con_pfFatalMessageBox(strMessage);
  conExitProcess(1);
}

[[noreturn]] void conFatalErrorV(const char *strFormat, const FormatArgList &fal) {
  conPrintV(CMT_FTL, strFormat, fal);
  const CString strMessage = strPrintFV(strFormat, fal);
  if (con_pfFatalMessageBox != nullptr) con_pfFatalMessageBox(strMessage.Text());
  conExitProcess(1);
}
